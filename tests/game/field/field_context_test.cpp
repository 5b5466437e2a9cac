// The field context's texture caches: a picture handed over already decoded makes the same texture
// as one the context decodes itself, without calling the decoder.
#include "game/field/field_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "field_env.h"
#include "game/field/judgment_line.h"

namespace qv {
namespace {

// Rows and columns of different colours and alphas, so a flipped, shifted or silhouetted copy differs.
Image picture() {
    Image img(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            img.set_pixel(x, y, Color{x / 15.0f, y / 7.0f, 0.3f, 0.25f + 0.75f * ((x + y) % 4) / 3.0f});
    return img;
}

bool same_pixels(const Image& a, const Image& b) {
    return a.width() == b.width() && a.height() == b.height() && a.format() == b.format() &&
           std::ranges::equal(a.data(), b.data());
}

TEST(FieldContextTextures, AHandedOverPictureMakesTheDecodedTextureWithoutTheDecoder) {
    struct Row {
        const char* name;
        bool silhouette;
    };
    for (const Row& r : {Row{"smooth", false}, Row{"silhouette", true}}) {
        SCOPED_TRACE(r.name);
        const std::string path = "assets/sprites/judgment/line_cyan.png";
        test::FieldEnv decoded, handed;
        int decodes_decoded = 0, decodes_handed = 0, takes = 0;
        decoded.field.env.load_image = [&](std::string_view) { return ++decodes_decoded, picture(); };
        handed.field.env.load_image = [&](std::string_view) { return ++decodes_handed, picture(); };
        handed.field.env.take_decoded = [&](std::string_view p) {
            ++takes;
            return p == path ? picture() : Image{};
        };
        const auto get = [&](FieldContext& f) {
            return r.silhouette ? f.mask_tex(path) : f.smooth_tex(path);
        };
        const auto a = get(decoded.field), b = get(handed.field);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(decodes_decoded, 1);
        EXPECT_EQ(decodes_handed, 0);
        EXPECT_EQ(takes, 1);
        EXPECT_EQ(b->size(), a->size());
        ASSERT_TRUE(b->has_mipmaps());
        ASSERT_GT(b->pixels().mipmap_count(), 0);
        EXPECT_TRUE(same_pixels(b->pixels(), a->pixels()));
        EXPECT_EQ(b->pixels().mipmap_count(), a->pixels().mipmap_count());
        for (int level = 1; level <= a->pixels().mipmap_count(); ++level)
            EXPECT_TRUE(same_pixels(b->pixels().mipmap(level), a->pixels().mipmap(level))) << level;
        // Cached: asked again, neither hook runs.
        EXPECT_EQ(get(handed.field), b);
        EXPECT_EQ(takes, 1);
        // Once dropped, the pixels come again from the file, alike.
        const Image before = b->pixels();
        b->release_pixels();
        EXPECT_TRUE(same_pixels(b->pixels(), before));
        EXPECT_EQ(decodes_handed, 1);
        // A picture not at hand is decoded as before.
        EXPECT_NE(r.silhouette ? handed.field.mask_tex("assets/other.png")
                               : handed.field.smooth_tex("assets/other.png"),
                  nullptr);
        EXPECT_EQ(decodes_handed, 2);
    }
}

// What a play's start decodes on the main thread: the line's four palette steps with their halos, then
// every note texture. The line and halo pictures the streamer decoded ahead are not decoded again.
TEST(FieldContextTextures, APlayDecodesOnlyThePicturesNotStreamedAhead) {
    const auto decodes = [](bool streamed) {
        test::FieldEnv env;
        if (streamed) {
            env.field.env.take_decoded = [](std::string_view p) {
                const bool ahead =
                    std::ranges::find(JudgmentLine::LINE_TEX, p) != JudgmentLine::LINE_TEX.end() ||
                    std::ranges::find(JudgmentLine::HALO_TEX, p) != JudgmentLine::HALO_TEX.end();
                return ahead ? picture() : Image{};
            };
        }
        {
            JudgmentLine line(env.field);
            for (int step = 0; step < 4; ++step) {
                line.update_visual(1.0 / 60.0, 0.8);
                line.advance_palette();
            }
        }
        env.field.prebake();
        int n = 0;
        for (const auto& [path, count] : env.loads) n += count;
        return n;
    };
    EXPECT_EQ(decodes(false), 17);  // 4 lines, 4 halos, 9 note textures
    EXPECT_EQ(decodes(true), 9);    // the note textures only
}

}  // namespace
}  // namespace qv
