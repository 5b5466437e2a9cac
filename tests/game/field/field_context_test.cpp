// The field context's texture caches: a picture handed over already decoded makes the same texture
// as one the context decodes itself, without calling the decoder; what a play's start decodes.
#include "game/field/field_context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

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
// every note texture its decoration level draws (the flame sheets only for the ornate one). What the
// streamer decoded ahead is not decoded again: at start-up the lines and halos, as a play is chosen
// the note textures too; what it has not finished is.
TEST(FieldContextTextures, APlayDecodesOnlyThePicturesNotStreamedAhead) {
    enum class Ahead { Nothing, LinesAndHalos, Everything, AllButTheSigil, AllButTheFireSheet };
    struct Row {
        Ahead ahead;
        NoteStyle style;
        int decodes;
    };
    for (const Row& r :
         {Row{Ahead::Nothing, NoteStyle::Standard, 15}, Row{Ahead::Nothing, NoteStyle::Ornate, 17},
          Row{Ahead::LinesAndHalos, NoteStyle::Minimal, 7}, Row{Ahead::LinesAndHalos, NoteStyle::Ornate, 9},
          Row{Ahead::Everything, NoteStyle::Ornate, 0}, Row{Ahead::AllButTheSigil, NoteStyle::Standard, 1},
          Row{Ahead::AllButTheFireSheet, NoteStyle::Standard, 0},
          Row{Ahead::AllButTheFireSheet, NoteStyle::Ornate, 1}}) {
        SCOPED_TRACE(static_cast<int>(r.ahead) * 10 + static_cast<int>(r.style));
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
                case Ahead::AllButTheSigil:
                    return p != NoteNode::TEX_SIGIL;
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
        env.field.prebake(r.style);
        int n = 0;
        for (const auto& [path, count] : env.loads) n += count;
        EXPECT_EQ(n, r.decodes);
        EXPECT_TRUE(env.field.prebaked(r.style));
    }
}

// The flame sheets are drawn by the ornate level alone: a prebake for another level decodes neither,
// and the atlas the views share holds none; a later ornate prebake adds them as mipmapped textures of
// their own, leaving the atlas as it was.
TEST(FieldContextTextures, OnlyTheOrnateLevelLoadsTheFlameSheets) {
    test::FieldEnv env;
    env.field.prebake(NoteStyle::Standard);
    for (std::string_view p : FieldContext::ORNATE_PATHS) EXPECT_EQ(env.loads.count(std::string(p)), 0u) << p;
    EXPECT_TRUE(env.field.prebaked(NoteStyle::Minimal));
    EXPECT_FALSE(env.field.prebaked(NoteStyle::Ornate));
    const auto orb = env.field.mask_tex(NoteNode::TEX_ORB);
    ASSERT_NE(orb, nullptr);
    ASSERT_NE(orb->view_parent(), nullptr) << "packed";
    const Texture* atlas = orb->view_parent();
    // 64 px pictures: what the atlas must hold is the sigil sheet and six more, a few hundred pixels a side.
    EXPECT_LE(static_cast<int64_t>(atlas->width()) * atlas->height(), 1024 * 1024);
    EXPECT_FALSE(atlas->pixels().is_empty());

    env.field.prebake(NoteStyle::Ornate);
    EXPECT_TRUE(env.field.prebaked(NoteStyle::Ornate));
    for (std::string_view p : FieldContext::ORNATE_PATHS) {
        EXPECT_EQ(env.loads[std::string(p)], 1) << p;
        const auto sheet = env.field.smooth_tex(p);
        ASSERT_NE(sheet, nullptr) << p;
        EXPECT_EQ(sheet->view_parent(), nullptr) << p;
        EXPECT_TRUE(sheet->has_mipmaps()) << p;
    }
    EXPECT_EQ(env.field.mask_tex(NoteNode::TEX_ORB)->view_parent(), atlas);
    // Asked again, nothing is decoded again.
    env.field.prebake(NoteStyle::Ornate);
    for (std::string_view p : FieldContext::ORNATE_PATHS) EXPECT_EQ(env.loads[std::string(p)], 1) << p;
}

// A build waits for the pictures still on their way, and only for those its prebake has yet to load. One
// it decodes itself while its copy is still on the way is given up, so that copy is not kept too.
TEST(FieldContextTextures, AwaitsOnlyPicturesStillDecodingThatThePrebakeNeeds) {
    test::FieldEnv env;
    EXPECT_FALSE(env.field.awaiting_decoded(NoteStyle::Ornate))
        << "nothing is decoded ahead without the hook";
    std::set<std::string, std::less<>> decoding{std::string(NoteNode::TEX_FIRE), "assets/elsewhere.png"};
    std::vector<std::string> forgone;
    env.field.env.decoding_ahead = [&](std::string_view p) { return decoding.count(p) > 0; };
    env.field.env.forgo_decoded = [&](std::string_view p) { forgone.emplace_back(p); };
    EXPECT_TRUE(env.field.awaiting_decoded(NoteStyle::Ornate));
    EXPECT_FALSE(env.field.awaiting_decoded(NoteStyle::Standard)) << "a standard play draws no fire sheet";
    (void)env.field.smooth_tex(NoteNode::TEX_FIRE);  // loaded already: no longer awaited
    EXPECT_FALSE(env.field.awaiting_decoded(NoteStyle::Ornate));
    EXPECT_EQ(forgone, std::vector<std::string>{std::string(NoteNode::TEX_FIRE)});
    decoding.insert(std::string(NoteNode::TEX_ORB));
    EXPECT_TRUE(env.field.awaiting_decoded(NoteStyle::Standard));
    env.field.prebake(NoteStyle::Standard);
    EXPECT_FALSE(env.field.awaiting_decoded(NoteStyle::Ornate)) << "a prebaked context waits for nothing";
    EXPECT_EQ(forgone.size(), 2u);
    EXPECT_EQ(forgone.back(), NoteNode::TEX_ORB);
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
        if (grown && p == NoteNode::TEX_SIGIL) img = Image(32, 8);
        return img;
    };
    env.field.prebake(NoteStyle::Standard);
    const auto orb = env.field.mask_tex(NoteNode::TEX_ORB);
    ASSERT_NE(orb, nullptr);
    ASSERT_NE(orb->view_parent(), nullptr);
    const Texture& atlas = *orb->view_parent();
    EXPECT_EQ(env.field.smooth_tex(NoteNode::TEX_SIGIL)->view_parent(), &atlas);
    const Image packed = atlas.pixels();
    ASSERT_FALSE(packed.is_empty());
    atlas.uploaded();  // a backend holds it now
    EXPECT_FALSE(atlas.has_pixels());
    loads = 0;
    EXPECT_TRUE(same_pixels(atlas.pixels(), packed));
    EXPECT_EQ(loads, 7);
    atlas.release_pixels();
    grown = true;
    EXPECT_TRUE(atlas.pixels().is_empty());
}

// Packed, the note textures are views of the mipmapped atlas; left apart because they do not fit (or,
// the flame sheets, because they are not packed), each is mipmapped itself, as the views draw every
// texture.
TEST(FieldContextTextures, NoteTexturesAreMipmappedPackedOrApart) {
    for (const bool fit : {true, false}) {
        SCOPED_TRACE(fit);
        test::FieldEnv env;
        env.field.env.load_image = [fit](std::string_view) {
            Image img = fit ? picture() : Image(1200, 900);
            if (!fit) img.fill(Color{0.5f, 0.5f, 0.5f, 1.0f});
            return img;
        };
        env.field.prebake(NoteStyle::Ornate);
        for (size_t i = 0; i < FieldContext::PREBAKE_PATHS.size(); ++i) {
            const std::string_view p = FieldContext::PREBAKE_PATHS[i];
            const auto tex =
                i < FieldContext::PREBAKE_MASKS ? env.field.mask_tex(p) : env.field.smooth_tex(p);
            ASSERT_NE(tex, nullptr) << p;
            EXPECT_TRUE(tex->has_mipmaps()) << p;
            const bool halo = std::ranges::find(NoteNode::HALO_PATHS, p) != NoteNode::HALO_PATHS.end();
            EXPECT_EQ(tex->view_parent() != nullptr, fit && !halo && !FieldContext::ornate_only(p)) << p;
            if (!tex->view_parent()) {
                EXPECT_GT(tex->pixels().mipmap_count(), 0) << p;
            }
        }
    }
}

}  // namespace
}  // namespace qv
