// The field context's texture caches: a picture handed over already decoded makes the same texture
// as one the context decodes itself, without calling the decoder; what a play's start decodes.
#include "game/field/field_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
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
// every note texture. What the streamer decoded ahead is not decoded again: at start-up the lines and
// halos, as a play is chosen the note textures too; what it has not finished is.
TEST(FieldContextTextures, APlayDecodesOnlyThePicturesNotStreamedAhead) {
    enum class Ahead { Nothing, LinesAndHalos, Everything, AllButTheFireSheet };
    struct Row {
        Ahead ahead;
        int decodes;
    };
    for (const Row& r : {Row{Ahead::Nothing, 17}, Row{Ahead::LinesAndHalos, 9}, Row{Ahead::Everything, 0},
                         Row{Ahead::AllButTheFireSheet, 1}}) {
        SCOPED_TRACE(static_cast<int>(r.ahead));
        test::FieldEnv env;
        const auto streamed = [&](std::string_view p) {
            const bool line = std::ranges::find(JudgmentLine::LINE_TEX, p) != JudgmentLine::LINE_TEX.end() ||
                              std::ranges::find(JudgmentLine::HALO_TEX, p) != JudgmentLine::HALO_TEX.end();
            switch (r.ahead) {
                case Ahead::Nothing:
                    return false;
                case Ahead::LinesAndHalos:
                    return line;
                case Ahead::Everything:
                    return true;
                case Ahead::AllButTheFireSheet:
                    return p != NoteNode::TEX_FIRE;
            }
            return false;
        };
        if (r.ahead != Ahead::Nothing)
            env.field.env.take_decoded = [&](std::string_view p) {
                return streamed(p) ? picture() : Image{};
            };
        {
            JudgmentLine line(env.field);
            for (int step = 0; step < 4; ++step) {
                line.update_visual(1.0 / 60.0, 0.8);
                (void)line.update_draw_list();
                line.advance_palette();
            }
        }
        env.field.prebake();
        int n = 0;
        for (const auto& [path, count] : env.loads) n += count;
        EXPECT_EQ(n, r.decodes);
        EXPECT_TRUE(env.field.prebaked());
    }
}

// A build waits for the pictures still on their way, and only for those its prebake has yet to load.
TEST(FieldContextTextures, AwaitsOnlyPicturesStillDecodingThatThePrebakeNeeds) {
    test::FieldEnv env;
    EXPECT_FALSE(env.field.awaiting_decoded()) << "nothing is decoded ahead without the hook";
    std::set<std::string, std::less<>> decoding{std::string(NoteNode::TEX_FIRE), "assets/elsewhere.png"};
    env.field.env.decoding_ahead = [&](std::string_view p) { return decoding.count(p) > 0; };
    EXPECT_TRUE(env.field.awaiting_decoded());
    (void)env.field.smooth_tex(NoteNode::TEX_FIRE);  // loaded already: no longer awaited
    EXPECT_FALSE(env.field.awaiting_decoded());
    decoding.insert(std::string(NoteNode::TEX_ORB));
    EXPECT_TRUE(env.field.awaiting_decoded());
    env.field.prebake();
    EXPECT_FALSE(env.field.awaiting_decoded()) << "a prebaked context waits for nothing";
}

// The packed note atlas drops its CPU copy once uploaded like any loaded picture: its members' files
// give the same pixels again, and a member whose file changed size since leaves it empty.
TEST(FieldContextTextures, TheNoteAtlasIsMadeAgainFromItsMembersFiles) {
    test::FieldEnv env;
    int loads = 0;
    bool grown = false;
    env.field.env.load_image = [&](std::string_view p) {
        ++loads;
        Image img = picture();
        if (grown && p == NoteNode::TEX_FIRE) img = Image(32, 8);
        return img;
    };
    env.field.prebake();
    const auto orb = env.field.mask_tex(NoteNode::TEX_ORB);
    ASSERT_NE(orb, nullptr);
    ASSERT_NE(orb->view_parent(), nullptr);
    const Texture& atlas = *orb->view_parent();
    EXPECT_EQ(env.field.smooth_tex(NoteNode::TEX_FIRE)->view_parent(), &atlas);
    const Image packed = atlas.pixels();
    ASSERT_FALSE(packed.is_empty());
    atlas.uploaded();  // a backend holds it now
    EXPECT_FALSE(atlas.has_pixels());
    loads = 0;
    EXPECT_TRUE(same_pixels(atlas.pixels(), packed));
    EXPECT_EQ(loads, 9);
    atlas.release_pixels();
    grown = true;
    EXPECT_TRUE(atlas.pixels().is_empty());
}

// Packed, the note textures are views of the mipmapped atlas; left apart because they do not fit,
// each is mipmapped itself, as the views draw every texture.
TEST(FieldContextTextures, NoteTexturesAreMipmappedPackedOrApart) {
    for (const bool fit : {true, false}) {
        SCOPED_TRACE(fit);
        test::FieldEnv env;
        env.field.env.load_image = [fit](std::string_view) {
            Image img = fit ? picture() : Image(1200, 900);
            if (!fit) img.fill(Color{0.5f, 0.5f, 0.5f, 1.0f});
            return img;
        };
        env.field.prebake();
        for (size_t i = 0; i < FieldContext::PREBAKE_PATHS.size(); ++i) {
            const std::string_view p = FieldContext::PREBAKE_PATHS[i];
            const auto tex =
                i < FieldContext::PREBAKE_MASKS ? env.field.mask_tex(p) : env.field.smooth_tex(p);
            ASSERT_NE(tex, nullptr) << p;
            EXPECT_TRUE(tex->has_mipmaps()) << p;
            const bool halo = std::ranges::find(NoteNode::HALO_PATHS, p) != NoteNode::HALO_PATHS.end();
            EXPECT_EQ(tex->view_parent() != nullptr, fit && !halo) << p;
            if (!tex->view_parent()) {
                EXPECT_GT(tex->pixels().mipmap_count(), 0) << p;
            }
        }
    }
}

}  // namespace
}  // namespace qv
