// Images, textures, gradients and noise made at run time.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/core/log.h"
#include "platform/render/gradient.h"
#include "platform/render/noise_generator.h"
#include "platform/render/texture.h"

namespace qv {
namespace {

TEST(Image, PixelsRoundTripThroughPng) {
    Image img(5, 3);
    img.set_pixel(0, 0, {1, 0, 0, 1});
    img.set_pixel(4, 2, {0, 0, 1, 0.5f});
    img.set_pixel(9, 9, {1, 1, 1, 1});  // outside: ignored
    EXPECT_EQ(img.get_pixel(-1, 0), (Color{0, 0, 0, 0}));
    const std::string path = ::testing::TempDir() + "image_round_trip.png";
    ASSERT_TRUE(img.save_png(path));
    Image back = Image::load_png(path);
    ASSERT_EQ(back.width(), 5);
    ASSERT_EQ(back.height(), 3);
    EXPECT_EQ(back.get_pixel(0, 0), (Color{1, 0, 0, 1}));
    EXPECT_EQ(back.get_pixel(4, 2).to_rgba8(), Color(0, 0, 1, 0.5f).to_rgba8());
    EXPECT_EQ(back.get_pixel(2, 1), (Color{0, 0, 0, 0}));
}

TEST(Image, BadFilesGiveEmptyImagesAndAWarning) {
    LogCapture log;
    EXPECT_TRUE(Image::load_png("/nonexistent/x.png").is_empty());
    const std::string path = ::testing::TempDir() + "not_a.png";
    std::ofstream(path) << "\x89PNG garbage";
    EXPECT_TRUE(Image::load_png(path).is_empty());
    const uint8_t junk[4] = {1, 2, 3, 4};
    EXPECT_TRUE(Image::load_png_from_memory(junk).is_empty());
    EXPECT_TRUE(Image::from_data(4, 4, ImageFormat::Rgba8, junk).is_empty());
    EXPECT_GE(log.warnings(), 3);
    EXPECT_TRUE(Image(-3, 5).is_empty());
    EXPECT_TRUE(Image(100000, 100000).is_empty());  // absurd sizes are refused, not allocated
}

// The signature and header chunk of a PNG that claims the given size; no pixel data follows.
std::string png_header(uint32_t width, uint32_t height) {
    std::string h("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (const uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) h += static_cast<char>((v >> shift) & 0xff);
    h += std::string("\x08\x06\0\0\0\0\0\0\0", 9);  // 8-bit RGBA, then a CRC nobody checks
    return h + std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
}

// Headers that claim more than a picture may have are refused from the header alone, by both loaders:
// the decoder would otherwise take the claimed memory first (over a gigabyte for 25 bytes). Other
// formats the decoder knows are not taken at all: a cut pixmap came back with pixels never written.
// Nor is a chunk longer than the file.
TEST(Image, HeadersClaimingHugeSizesAreRefusedBeforeDecoding) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* warning;
    };
    const Case cases[] = {
        {"25-byte portable pixmap, 17000 x 17000", std::string("P6\n17000 17000\n255\n") + "abcdef", "无法"},
        {"cut portable pixmap, 7000 x 170", std::string("P6\n7000 170\n255\n") + "abcdef", "无法"},
        {"PNG wider than the side limit", png_header(Image::MAX_SIDE + 1, 16), "超出上限"},
        {"PNG within the sides, over the pixel budget", png_header(Image::MAX_SIDE, Image::MAX_SIDE),
         "超出上限"},
        // A 128 x 128 picture whose data chunk claims 2 GB: the decoder would take them before reading.
        {"PNG chunk claiming 2 GB",
         png_header(128, 128).substr(0, 33) + std::string("\x7d\0\0\0IDAT", 8) + "abcd", "无法"},
    };
    ASSERT_EQ(cases[0].bytes.size(), 25u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = ::testing::TempDir() + "huge_header.img";
        std::ofstream(path, std::ios::binary) << c.bytes;
        LogCapture log;
        EXPECT_TRUE(Image::load_png(path).is_empty());
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                             c.bytes.size());
        EXPECT_TRUE(Image::load_png_from_memory(bytes).is_empty());
        EXPECT_EQ(log.warnings(), 2);
        EXPECT_TRUE(log.contains(c.warning)) << log.entries().back().message;
    }
    EXPECT_TRUE(Image::size_allowed(Image::MAX_SIDE, Image::MAX_PIXELS / Image::MAX_SIDE));
    EXPECT_FALSE(Image::size_allowed(Image::MAX_SIDE, Image::MAX_PIXELS / Image::MAX_SIDE + 1));
}

TEST(Image, MipmapsHalveDownToOnePixelAndAverage) {
    Image img(8, 2);
    for (int x = 0; x < 8; ++x) img.set_pixel(x, 0, {1, 1, 1, 1}), img.set_pixel(x, 1, {0, 0, 0, 1});
    img.generate_mipmaps();
    ASSERT_EQ(img.mipmap_count(), 3);  // 4x1, 2x1, 1x1
    EXPECT_EQ(img.mipmap(1).width(), 4);
    EXPECT_EQ(img.mipmap(1).height(), 1);
    EXPECT_EQ(img.mipmap(3).width(), 1);
    EXPECT_NEAR(img.mipmap(1).get_pixel(0, 0).r, 0.5f, 0.01f);
}

TEST(Image, SilhouetteAndConversions) {
    Image img(2, 1);
    img.set_pixel(0, 0, {0.2f, 0.4f, 0.6f, 0.3f});
    img.make_silhouette();
    EXPECT_EQ(img.get_pixel(0, 0).to_rgba8(), Color(1, 1, 1, 0.3f).to_rgba8());
    Image l8(2, 1, ImageFormat::L8);
    l8.set_pixel(1, 0, {0, 0, 0, 0.8f});  // L8 stores coverage (alpha)
    l8.convert(ImageFormat::Rgba8);
    EXPECT_EQ(l8.format(), ImageFormat::Rgba8);
    EXPECT_EQ(l8.get_pixel(1, 0).to_rgba8(), Color(1, 1, 1, 0.8f).to_rgba8());
    Image big = img.resized(8, 4);
    EXPECT_EQ(big.width(), 8);
    EXPECT_EQ(big.height(), 4);
}

TEST(Texture, RegionUpdatesMergeIntoOneDirtyRectAndRejectOverflow) {
    auto t = Texture::create(32, 32, ImageFormat::L8);
    t->clear_dirty();
    const std::vector<uint8_t> px(16, 200);
    t->update_region(2, 3, 4, 4, px);
    t->update_region(10, 1, 2, 2, px);
    EXPECT_FALSE(t->dirty().full);
    EXPECT_EQ(t->dirty().x0, 2);
    EXPECT_EQ(t->dirty().y0, 1);
    EXPECT_EQ(t->dirty().x1, 12);
    EXPECT_EQ(t->dirty().y1, 7);
    EXPECT_NEAR(t->image().get_pixel(5, 6).a, 200 / 255.0f, 1e-3);
    LogCapture log;
    t->update_region(30, 30, 4, 4, px);  // runs off the edge
    t->update_region(0, 0, 8, 8, px);    // too few pixels
    EXPECT_EQ(log.warnings(), 2);
    EXPECT_EQ(t->dirty().x1, 12);
}

// What a backend does with a texture: takes the pixels of a whole upload, then reports it done.
void upload_whole(const Texture& t) {
    (void)t.pixels_for_upload();
    t.uploaded();
}

TEST(Texture, WithASourceItDropsItsPixelsOnceUploadedAndKeepsRegionUpdatesAsPatches) {
    Image owner(16, 8, ImageFormat::L8);  // the pixels' owner, as a glyph atlas keeps its pages
    int made = 0;
    auto t = std::make_shared<Texture>(owner);
    t->set_pixel_source([&] {
        ++made;
        return owner;
    });
    upload_whole(*t);
    EXPECT_FALSE(t->has_pixels());
    EXPECT_EQ(t->width(), 16);
    EXPECT_EQ(t->height(), 8);
    EXPECT_EQ(t->format(), ImageFormat::L8);
    EXPECT_FALSE(t->dirty().any());

    const std::vector<uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8};  // 3 x 2, rows 4 bytes apart
    t->update_region(5, 1, 3, 2, px, 4);
    ASSERT_EQ(t->patches().size(), 1u);
    EXPECT_EQ(t->patches()[0].pixels, (std::vector<uint8_t>{1, 2, 3, 5, 6, 7})) << "packed rows";
    EXPECT_EQ(t->dirty().x0, 5);
    EXPECT_EQ(t->dirty().y1, 3);
    EXPECT_FALSE(t->has_pixels()) << "a patch takes no whole copy";
    t->uploaded();
    EXPECT_TRUE(t->patches().empty());

    // Patches that would outgrow the picture give way to one whole upload from the source.
    const std::vector<uint8_t> all(16 * 8, 9);
    t->update_region(0, 0, 16, 8, all);
    t->update_region(0, 0, 1, 1, all);
    EXPECT_TRUE(t->patches().empty());
    EXPECT_TRUE(t->dirty().full);
    owner.fill({0, 0, 0, 1});
    EXPECT_EQ(t->pixels_for_upload().get_pixel(3, 3).a, 1.0f) << "made again from the source";
    EXPECT_EQ(made, 1);
    t->uploaded();
    EXPECT_FALSE(t->has_pixels());

    // Pixels given by update() are not the source's: they stay.
    t->update(Image(4, 4));
    upload_whole(*t);
    EXPECT_TRUE(t->has_pixels());
    EXPECT_EQ(t->width(), 4);
    EXPECT_EQ(made, 1);
}

TEST(Texture, WithoutASourceItKeepsItsPixelsAndViewsRefuseRegionUpdates) {
    auto t = Texture::create(8, 8);
    upload_whole(*t);
    EXPECT_TRUE(t->has_pixels());
    EXPECT_EQ(t->image().width(), 8);
    auto view = Texture::create_view(t, Rect2{2, 2, 4, 4});
    ASSERT_TRUE(view);
    LogCapture log;
    view->update_region(0, 0, 2, 2, std::vector<uint8_t>(16, 255));
    EXPECT_EQ(log.warnings(), 1);
    EXPECT_TRUE(view->patches().empty());
}

TEST(Gradient, SamplesStopsAndRendersStrips) {
    Gradient g{{0.0f, {1, 0, 0}}, {1.0f, {0, 0, 1}}, {0.5f, {0, 1, 0}}};  // stops given out of order
    EXPECT_EQ(g.sample(-1), (Color{1, 0, 0}));
    EXPECT_EQ(g.sample(0.5f), (Color{0, 1, 0}));
    EXPECT_NEAR(g.sample(0.75f).b, 0.5f, 1e-5);
    Image h = g.make_image_1d(Gradient::DEFAULT_WIDTH);
    EXPECT_EQ(h.get_pixel(0, 0).to_rgba8(), Color(1, 0, 0).to_rgba8());
    EXPECT_EQ(h.get_pixel(255, 0).to_rgba8(), Color(0, 0, 1).to_rgba8());
    Image v = Gradient{{0.0f, {0, 0, 0, 0}}, {1.0f, {1, 1, 1, 1}}}.make_image_1d(8, 256, true);
    EXPECT_EQ(v.get_pixel(3, 0).a, 0.0f);
    EXPECT_EQ(v.get_pixel(3, 255).a, 1.0f);
    Image r = Gradient{{0.0f, {1, 1, 1}}, {1.0f, {0, 0, 0}}}.make_image_2d(64, 64, {0.5f, 0.5f}, {1.0f, 0.5f},
                                                                           GradientFill::Radial);
    EXPECT_GT(r.get_pixel(32, 32).r, 0.95f);
    EXPECT_LT(r.get_pixel(0, 0).r, 0.05f);
}

TEST(NoiseGenerator, NormalisedSeamlessAndSeeded) {
    NoiseGenerator n(17);
    n.set_frequency(0.12f);
    n.set_fractal_octaves(2);
    n.set_fractal_gain(0.45f);
    Image img = n.make_image(256, 256, true, 0.15f, true);
    float lo = 1, hi = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            lo = std::min(lo, img.get_pixel(x, y).r), hi = std::max(hi, img.get_pixel(x, y).r);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 1.0f);
    // Tiling: the jump across the wrap edge is no larger than between ordinary neighbours.
    float seam = 0, inner = 0;
    for (int y = 0; y < 256; ++y) {
        seam += std::fabs(img.get_pixel(255, y).r - img.get_pixel(0, y).r);
        inner += std::fabs(img.get_pixel(128, y).r - img.get_pixel(129, y).r);
    }
    EXPECT_LT(seam, inner * 1.5f);
    float seam_y = 0;
    for (int x = 0; x < 256; ++x) seam_y += std::fabs(img.get_pixel(x, 255).r - img.get_pixel(x, 0).r);
    EXPECT_LT(seam_y, inner * 1.5f);
    // Same seed, same picture; another seed, another one.
    NoiseGenerator same(17), other(18);
    EXPECT_EQ(same.simplex(3.3f, 4.4f), n.simplex(3.3f, 4.4f));
    EXPECT_NE(other.simplex(3.3f, 4.4f), n.simplex(3.3f, 4.4f));
    // A plain image that is not seamless has a visible seam (the test above means something).
    Image plain = n.make_image(256, 256, false);
    float plain_seam = 0;
    for (int y = 0; y < 256; ++y)
        plain_seam += std::fabs(plain.get_pixel(255, y).r - plain.get_pixel(0, y).r);
    EXPECT_GT(plain_seam, inner * 1.8f);
}

}  // namespace
}  // namespace qv
