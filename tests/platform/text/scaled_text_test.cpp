// Text drawn under content scaling must look like text laid out for the window itself: the twelve
// language lines of the gallery at a 1920x1080 design shown in a 1280x720 window, against the same
// lines at 1280x720 with sizes scaled by 2/3. Glyphs rasterised at design size and shrunk lose thin
// strokes (the bar of "đ", Thai marks, CJK strokes), which this comparison catches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/os/window.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/scene/scene_tree.h"
#include "platform/text/font_file.h"
#include "platform/text/glyph_atlas.h"
#include "platform/ui/gui.h"
#include "platform/ui/label.h"
#include "support/gl_test_context.h"
#include "tools/gallery/gallery_scene.h"

namespace qv {
namespace {

constexpr int W = gallery::WIDTH, H = gallery::HEIGHT;

struct Shot {
    Image image;
    std::vector<Rect2> lines;  // window pixels, in LANGUAGES order
};

class ScaledTextTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gl.open(W, H);
        window = gl.window();
        backend = gl.backend();
    }
    static void TearDownTestSuite() { gl.close(); }
    void SetUp() override {
        if (!gl.ready()) GTEST_SKIP() << "no GL 3.3 context";
    }

    // The language lines on a plain panel, laid out for a design `k` times the window's size.
    static Shot render_lines(float k, bool mipmaps) {
        const Vec2 design{W * k, H * k};
        window->set_content_scale(design, ContentAspect::Keep);
        SceneTree tree;
        CanvasRenderer renderer;
        renderer.set_clear_color(gallery::PANEL);
        window->attach(tree, renderer, *backend);
        Gui* gui = Gui::install(tree);
        gui->set_viewport_size(design);
        auto font = gallery::ui_font(std::make_shared<FontLibrary>());
        FontSettings fs = font->settings();
        fs.mipmaps = mipmaps;
        font->set_settings(fs);
        std::vector<Label*> labels;
        for (size_t i = 0; i < std::size(gallery::LANGUAGES); ++i) {
            const auto& line = gallery::LANGUAGES[i];
            auto* l = tree.root()->make_child<Label>();
            l->add_theme_font_override("font", font);
            l->add_theme_font_size_override("font_size", static_cast<int>(std::lround(18 * k)));
            l->add_theme_color_override("font_color", gallery::INK);
            l->set_language(line.code[0] == 'z' ? "zh" : line.code);
            l->set_text(line.text);
            l->set_position(Vec2{40.0f, 24.0f + 52.0f * static_cast<float>(i)} * k);
            labels.push_back(l);
        }
        for (int i = 0; i < 3; ++i) tree.step(1.0 / 60.0);
        Shot s;
        s.image = backend->capture();
        for (Label* l : labels)
            s.lines.push_back(l->get_global_transform_with_canvas().xform_rect(l->text_rect()));
        window->set_content_scale({W, H}, ContentAspect::Keep);
        return s;
    }

    // Ink coverage of a pixel: 0 on the panel, 1 on the text colour.
    static float coverage(Color c) {
        const auto luma = [](Color x) { return 0.3f * x.r + 0.59f * x.g + 0.11f * x.b; };
        const float bg = luma(gallery::PANEL), fg = luma(gallery::INK);
        return std::clamp((luma(c) - bg) / (fg - bg), 0.0f, 1.0f);
    }

    // 1 - (sum of coverage differences / sum of the larger coverage) over both lines' box.
    static float similarity(const Image& a, const Rect2& ra, const Image& b, const Rect2& rb) {
        const int x0 = std::max(0, static_cast<int>(std::min(ra.position.x, rb.position.x)) - 2);
        const int y0 = std::max(0, static_cast<int>(std::min(ra.position.y, rb.position.y)) - 2);
        const int x1 = std::min(W, static_cast<int>(std::max(ra.end().x, rb.end().x)) + 2);
        const int y1 = std::min(H, static_cast<int>(std::max(ra.end().y, rb.end().y)) + 2);
        double diff = 0.0, total = 0.0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const float ca = coverage(a.get_pixel(x, y)), cb = coverage(b.get_pixel(x, y));
                diff += std::fabs(ca - cb);
                total += std::max(ca, cb);
            }
        return total > 0.0 ? static_cast<float>(1.0 - diff / total) : 0.0f;
    }

    static inline test::GlTestContext gl;
    static inline Window* window = nullptr;
    static inline GlBackend* backend = nullptr;
};

TEST_F(ScaledTextTest, ScaledDesignMatchesNativeLayoutInEveryLanguage) {
    // Below this the scaled text has visibly lost strokes against the native one (glyphs
    // rasterised at design size and shrunk score 0.66 to 0.76 here).
    constexpr float MIN_SIMILARITY = 0.90f;
    Image plain;
    for (const bool mipmaps : {false, true}) {
        const Shot native = render_lines(1.0f, mipmaps);
        if (!mipmaps) plain = native.image;
        // The font's mipmap setting shows: oversampled glyphs minify through the smaller levels.
        if (mipmaps) {
            EXPECT_LT(similarity(plain, native.lines[1], native.image, native.lines[1]), 0.999f);
        }
        const Shot scaled = render_lines(1.5f, mipmaps);
        const std::string tag = mipmaps ? "_mip" : "";
        EXPECT_TRUE(native.image.save_png(::testing::TempDir() + "scaled_text_native" + tag + ".png"));
        EXPECT_TRUE(scaled.image.save_png(::testing::TempDir() + "scaled_text_design" + tag + ".png"));
        ASSERT_EQ(native.lines.size(), scaled.lines.size());
        for (size_t i = 0; i < native.lines.size(); ++i) {
            const char* code = gallery::LANGUAGES[i].code;
            EXPECT_NEAR(native.lines[i].position.x, scaled.lines[i].position.x, 1.0f) << code;
            const float sim = similarity(native.image, native.lines[i], scaled.image, scaled.lines[i]);
            std::printf("similarity %-6s mipmaps=%d  %.3f\n", code, mipmaps ? 1 : 0, sim);
            EXPECT_GE(sim, MIN_SIMILARITY) << code << (mipmaps ? " with mipmaps" : "");
        }
    }
}

TEST_F(ScaledTextTest, GlyphsRasteriseAtTheirOnScreenSize) {
    auto font = gallery::ui_font(std::make_shared<FontLibrary>());
    FontFace* face = font->face_for_char(U'A');
    ASSERT_NE(face, nullptr);
    GlyphAtlas atlas;
    const uint32_t gid = face->glyph_index(U'A');
    FontSettings fs = font->settings();
    fs.oversampling = 1.0f;
    fs.mipmaps = false;
    const GlyphSlot& design = atlas.glyph(*face, gid, 27.0f, fs, 0.0f, 0.0f, 1.0f);
    const GlyphSlot& shown = atlas.glyph(*face, gid, 27.0f, fs, 0.0f, 0.0f, 2.0f / 3.0f);
    const GlyphSlot& native = atlas.glyph(*face, gid, 18.0f, fs, 0.0f, 0.0f, 1.0f);
    // The shown strike has the native strike's pixels and covers the design glyph's local size.
    EXPECT_EQ(shown.source.size, native.source.size);
    EXPECT_LT(shown.source.size.y, design.source.size.y);
    EXPECT_NEAR(shown.size.y * 2.0f / 3.0f, native.size.y, 0.01f);
    // Strikes fall on a bounded set of pixel sizes however finely the scale moves.
    EXPECT_EQ(GlyphAtlas::raster_pixels(18.0f, 1.0f, 0.999f), 18.0f);
    EXPECT_EQ(GlyphAtlas::raster_pixels(100.0f, 1.0f, 1.01f), 100.0f);
    EXPECT_EQ(GlyphAtlas::raster_pixels(1000.0f, 2.0f, 4.0f), 512.0f);
    EXPECT_EQ(GlyphAtlas::raster_pixels(18.0f, 1.0f, std::nanf("")), 1.0f);
    // Mipmapped fonts get pages of their own, which carry mipmaps.
    fs.mipmaps = true;
    const GlyphSlot& mip = atlas.glyph(*face, gid, 18.0f, fs);
    ASSERT_GE(mip.page, 0);
    EXPECT_TRUE(atlas.pages()[mip.page].mipmaps);
    EXPECT_NE(mip.page, native.page);
    EXPECT_FALSE(atlas.pages()[native.page].mipmaps);
}

// A label whose origin falls between device pixels (any position in a design scaled to the
// window) draws its glyphs as crisply as one on a whole pixel: pens and baselines snap to the real
// pixel grid. Snapped to a grid shifted by the fraction, each narrow letter smeared over one pixel
// more and words broke apart ("Wertungsl in ie") in a 1194 x 672 window.
TEST_F(ScaledTextTest, TextBetweenDevicePixelsStaysAsCrispAsOnThem) {
    auto font = FontFile::load(std::make_shared<FontLibrary>(),
                               std::string(QV_SOURCE_DIR) + "/assets/fonts/Rajdhani-Regular.ttf");
    ASSERT_TRUE(font);
    const float k = 1.5f;  // a design 1.5 times the window: 2/3 device pixels per unit
    const Vec2 design{W * k, H * k};
    window->set_content_scale(design, ContentAspect::Keep);
    SceneTree tree;
    CanvasRenderer renderer;
    renderer.set_clear_color(gallery::PANEL);
    window->attach(tree, renderer, *backend);
    Gui::install(tree)->set_viewport_size(design);
    // Device x of each label's origin: whole, then a quarter, a half and three quarters beyond.
    const float fractions[] = {0.0f, 0.25f, 0.5f, 0.75f};
    std::vector<Label*> labels;
    for (size_t i = 0; i < std::size(fractions); ++i) {
        auto* l = tree.root()->make_child<Label>();
        l->add_theme_font_override("font", std::shared_ptr<Font>(font));
        l->add_theme_font_size_override("font_size", 27);
        l->add_theme_color_override("font_color", gallery::INK);
        l->set_text("Halte lange Noten, folge der Wertungslinie, fallen Hinweisen");
        l->set_position(Vec2{40.0f + fractions[i], 40.0f + 60.0f * static_cast<float>(i)} * k);
        labels.push_back(l);
    }
    for (int i = 0; i < 3; ++i) tree.step(1.0 / 60.0);
    const Image img = backend->capture();
    EXPECT_TRUE(img.save_png(::testing::TempDir() + "scaled_text_fractions.png"));
    // Sharpness of a line: the coverage-weighted mean coverage, sum(c^2) / sum(c); 1 for pure ink on
    // pure panel, lower as ink spreads into half-covered pixels.
    auto sharpness = [&](Label* l) {
        const Rect2 r = l->get_global_transform_with_canvas().xform_rect(l->text_rect());
        double sq = 0.0, sum = 0.0;
        for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.end().y); ++y)
            for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.end().x); ++x) {
                const float c = coverage(img.get_pixel(x, y));
                sq += c * c;
                sum += c;
            }
        return sum > 0.0 ? static_cast<float>(sq / sum) : 0.0f;
    };
    const float on_grid = sharpness(labels[0]);
    for (size_t i = 1; i < labels.size(); ++i) {
        EXPECT_GT(sharpness(labels[i]), on_grid * 0.95f) << "origin " << fractions[i] << " px past a pixel";
    }
    window->set_content_scale({W, H}, ContentAspect::Keep);
}

}  // namespace
}  // namespace qv
