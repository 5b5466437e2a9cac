/*
 * Follows text from font bytes to shaped glyphs: a FontLibrary loads and shares faces, fonts put
 * faces and fallbacks in order, and a TextShaper picks a face for each character and reports the
 * ones without a glyph as missing. Most cases use one shared library from the fixture; the
 * lifetime case makes its own, so that it can watch it die. Many expectations name installed
 * fonts, so they depend on the machine as well as on the code.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/text/font_bytes.h"
#include "platform/text/text_shaper.h"
#include "text_fixture.h"

namespace qv {
namespace {

using namespace testing_fonts;

TEST(FontFile, CollectionFaceIndexPicksTheFace) {
    // Index 2 is loaded below, so the collection needs at least three faces.
    ASSERT_GT(test_fonts()->face_count(CJK_TTC), 2);
    auto jp = FontFile::load(test_fonts(), CJK_TTC, 0);
    auto sc = FontFile::load(test_fonts(), CJK_TTC, 2);
    ASSERT_TRUE(jp && sc);
    EXPECT_NE(jp->primary_face(), sc->primary_face());
    EXPECT_EQ(sc->primary_face()->family_name(), "Noto Sans CJK SC");
    EXPECT_EQ(test_fonts()->load_face(CJK_TTC, 2).get(), sc->primary_face())
        << "a second load shares the face";
}

// Faces are shared within a library, never across two; the fonts of a library keep it, so they
// still find the system's faces after its owner let it go; a font without one has none.
TEST(FontLibrary, SharesFacesWithinItselfAndLivesAsLongAsItsFonts) {
    auto other = std::make_shared<FontLibrary>();
    auto mine = FontFile::load(test_fonts(), LATIN_TTF);
    auto theirs = FontFile::load(other, LATIN_TTF);
    ASSERT_TRUE(mine && theirs);
    EXPECT_NE(mine->primary_face(), theirs->primary_face());
    EXPECT_EQ(theirs->library(), other);

    // Observes the library without holding it, so that the font is the only owner left after the
    // reset.
    std::weak_ptr<FontLibrary> watch = other;
    other.reset();
    ASSERT_FALSE(watch.expired()) << "the font keeps its library";
    EXPECT_NE(theirs->face_for_char(U'节'), nullptr) << "system faces still come from it";
    theirs.reset();
    EXPECT_TRUE(watch.expired()) << "and lets it go with the last font";

    // Made without a library: lookups must return null rather than reach for one.
    Font bare;
    EXPECT_EQ(bare.primary_face(), nullptr);
    EXPECT_EQ(bare.face_for_char('a'), nullptr);
}

TEST(FontFile, UnreadableInputGivesNothingAndWarns) {
    // Collects the warnings of the four failed loads: a missing path, bytes that are no font, no
    // bytes, and a face index past the end. The count is a lower bound, as one load may warn more
    // than once.
    LogCapture log;
    EXPECT_EQ(FontFile::load(test_fonts(), "/nonexistent/font.ttf"), nullptr);
    EXPECT_EQ(test_fonts()->face_from_memory("not a font at all", 0), nullptr);
    EXPECT_EQ(test_fonts()->face_from_memory("", 0), nullptr);
    EXPECT_EQ(FontFile::load(test_fonts(), CJK_TTC, 999), nullptr);
    EXPECT_GE(log.warnings(), 4);
}

TEST(FontBytes, MapsARegularFileWholeAndRefusesEverythingElse) {
    // Reads the file by ordinary means first, to have an independent copy to compare the mapping
    // with.
    std::ifstream in(LATIN_TTF, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(file.empty());
    // The limit equals the file's size and is still accepted, while one byte less is refused
    // below: max_bytes is inclusive.
    auto mapped = FontBytes::map_file(LATIN_TTF, file.size());
    ASSERT_TRUE(mapped);
    EXPECT_TRUE(mapped->is_mapped());
    ASSERT_EQ(mapped->size(), file.size());
    EXPECT_EQ(std::memcmp(mapped->data(), file.data(), file.size()), 0);

    const std::string empty = ::testing::TempDir() + "qv_empty_font.ttf";
    // Opening the stream creates the file and closing it leaves it at zero length.
    std::ofstream(empty).close();
    // The 1 GiB limit in the first four cases keeps size from being the reason for refusal; only
    // the last one tests the limit.
    struct Refused {
        const char* what;
        std::string path;
        size_t max_bytes;
    };
    for (const Refused& r :
         {Refused{"missing", "/nonexistent/font.ttf", size_t{1} << 30},
          Refused{"a folder", "/usr/share/fonts", size_t{1} << 30},
          Refused{"a device", "/dev/zero", size_t{1} << 30}, Refused{"empty", empty, size_t{1} << 30},
          Refused{"too large", LATIN_TTF, file.size() - 1}})
        EXPECT_EQ(FontBytes::map_file(r.path, r.max_bytes), nullptr) << r.what;
    std::remove(empty.c_str());

    auto copied = FontBytes::copy_of("abc");
    EXPECT_FALSE(copied->is_mapped());
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(copied->data()), copied->size()), "abc");
}

TEST(SystemFont, SkipsMissingFamiliesAndKeepsOrder) {
    auto f = ui_font();
    ASSERT_FALSE(f->found_names().empty());
    EXPECT_EQ(f->found_names().front(), "Noto Sans CJK SC");
    for (const auto& n : f->found_names()) EXPECT_NE(n, "Segoe UI") << "not installed here";
    // One face for each family found, so the two lists stay in step and a missing family leaves no
    // gap.
    EXPECT_EQ(f->faces().size(), f->found_names().size());
    EXPECT_EQ(f->primary_face()->family_name(), "Noto Sans CJK SC");
}

struct CoverageCase {
    const char* what;
    const char* text;
};

class Coverage : public ::testing::TestWithParam<CoverageCase> {};

// Runs once per script below. A non-zero count means that neither the family list nor the system
// fallback had a glyph for some character.
TEST_P(Coverage, EveryCharacterHasAGlyph) {
    ShapedText out;
    TextShaper shaper;
    shaper.shape(*ui_font(), GetParam().text, 24.0f, out);
    EXPECT_EQ(out.missing, 0) << GetParam().what;
    EXPECT_GT(out.width, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Coverage,
                         ::testing::Values(CoverageCase{"vi", "Tiếng Việt: Chọn ngôn ngữ, độ khó"},
                                           CoverageCase{"ru", "Русский язык: Выбор сложности"},
                                           CoverageCase{"th", "ภาษาไทย: เลือกความยาก น้ำ ที่"},
                                           CoverageCase{"zh", "节奏游戏 你好，世界！"},
                                           CoverageCase{"ja", "リズムゲーム「難易度」"},
                                           CoverageCase{"ko", "리듬 게임 난이도 선택"},
                                           CoverageCase{"symbols", "★ ☆ ◆ Λ · × ← → – — … ↑ ↓ ‹ › ° ≈ ⚠ ● ✓"},
                                           CoverageCase{"emoji", "🔒 📄 📋"}));

TEST(Font, FallbackChainOrderAndMissingGlyphs) {
    // Unlike a plain FontFile::load(), this font does not ask the system for faces; otherwise the
    // two Han characters would be found and nothing would be missing.
    auto latin = latin_only();
    ASSERT_TRUE(latin);
    ShapedText out;
    TextShaper shaper;
    shaper.shape(*latin, "abc 节奏", 20.0f, out);
    EXPECT_EQ(out.missing, 2) << "no fallback: the two Han characters are boxes (glyph 0)";

    auto cjk = FontFile::load(test_fonts(), CJK_TTC, 2);
    latin->add_fallback(cjk);
    // The font's own face comes before its fallbacks, even though the CJK font has Latin letters
    // too.
    EXPECT_EQ(latin->face_for_char('a'), latin->primary_face());
    EXPECT_EQ(latin->face_for_char(U'节'), cjk->primary_face());
    shaper.shape(*latin, "abc 节奏", 20.0f, out);
    EXPECT_EQ(out.missing, 0) << "the fallback font has them";
    EXPECT_EQ(out.glyphs.front().face, latin->primary_face());
    EXPECT_EQ(out.glyphs.back().face, cjk->primary_face());

    latin->add_fallback(latin);  // a self-loop is refused
    cjk->add_fallback(latin);    // a longer loop ends at the depth limit
    // Neither font has this character, so the search goes round latin, cjk, latin and must end
    // with null instead of recursing on.
    EXPECT_EQ(latin->face_for_char(U'\U0001F512'), nullptr) << "no system fallback asked";
    cjk->set_fallbacks({});  // fallbacks are owned: a loop would keep both fonts alive
}

// The game's arrangement: a packaged display font first, the system family list behind it.
TEST(Font, PackagedFontsFallBackToTheSystemChain) {
    for (const char* file : {"Rajdhani-Regular.ttf", "Audiowide-Regular.ttf", "Exo2.ttf",
                             "ChakraPetch-Regular.ttf", "Michroma-Regular.ttf"}) {
        // The packaged files are read from the source tree, not from the system's fonts.
        auto f = FontFile::load(test_fonts(), std::string(QV_SOURCE_DIR) + "/assets/fonts/" + file);
        ASSERT_TRUE(f) << file;
        f->add_fallback(ui_font());
        ShapedText out;
        TextShaper shaper;
        // Mixes Latin, Han, a symbol, Thai and Vietnamese, so one line has to draw on both the
        // packaged font and the chain behind it.
        shaper.shape(*f, "Score 节奏 ★ ภาษา Việt", 22.0f, out);
        EXPECT_EQ(out.missing, 0) << file;
        EXPECT_EQ(out.glyphs.front().face, f->primary_face()) << file << ": Latin from the packaged font";
    }
}

TEST(Font, SystemFallbackCoversWhatTheChainLacks) {
    // No fallback is added, so the Thai and emoji faces can come only from the system lookup.
    auto latin = FontFile::load(test_fonts(), LATIN_TTF);
    ASSERT_TRUE(latin);
    FontFace* thai = latin->face_for_char(U'ภ');
    ASSERT_NE(thai, nullptr);
    EXPECT_NE(thai, latin->primary_face());
    FontFace* emoji = latin->face_for_char(U'\U0001F512');
    ASSERT_NE(emoji, nullptr);
    EXPECT_TRUE(emoji->is_color()) << "emoji presentation prefers the colour face";
}

TEST(Font, MeasurementScalesWithSizeAndRepeats) {
    auto f = FontFile::load(test_fonts(), LATIN_TTF);
    // A run of one repeated letter makes width a plain multiple: four letters are four times as
    // wide, and twice the size doubles that. The tolerances leave room for rounding.
    const Vec2 one = f->get_string_size("H", 20.0f);
    const Vec2 four = f->get_string_size("HHHH", 20.0f);
    const Vec2 big = f->get_string_size("HHHH", 40.0f);
    EXPECT_NEAR(four.x, one.x * 4.0f, 0.01f);
    EXPECT_NEAR(big.x, four.x * 2.0f, 0.05f);
    EXPECT_NEAR(four.y, f->height(20.0f), 0.01f);
    // Two line breaks make three lines, each one font height tall.
    EXPECT_NEAR(f->get_string_size("a\nb\nc", 20.0f).y, f->height(20.0f) * 3.0f, 0.01f);
    EXPECT_EQ(f->get_string_size("", 20.0f).x, 0.0f);
}

TEST(Shaping, BadUtf8IsReplacedNotFatal) {
    ShapedText out;
    TextShaper shaper;
    // The length of 6 covers five bytes and the literal's closing zero. The last lead byte, \xc3,
    // is thus followed by a byte that cannot continue it.
    shaper.shape(*ui_font(), std::string_view("\xff\xfe a\xc3", 6), 16.0f, out);
    EXPECT_FALSE(out.glyphs.empty());
    size_t pos = 0;
    // \xe2 announces three bytes but two are there. The decoder returns the replacement character
    // and moves on by one byte, not two, so decoding always advances and picks up again at \x82.
    EXPECT_EQ(decode_utf8("\xe2\x82", pos), U'\uFFFD');
    EXPECT_EQ(pos, 1u);
}

TEST(Shaping, SpacesAfterAnEmojiLeaveTheColourFace) {
    ShapedText out;
    TextShaper shaper;
    shaper.shape(*ui_font(), "🔒 a", 20.0f, out);
    // One glyph each for the emoji, the space and the letter, which the indexes below rely on.
    ASSERT_EQ(out.glyphs.size(), 3u);
    EXPECT_TRUE(out.glyphs[0].face->is_color());
    EXPECT_FALSE(out.glyphs[1].face->is_color()) << "the colour face's space is an em wide";
    // An em at this size is 20 pixels, so a limit of 10 rules out the colour face's wide space.
    EXPECT_LT(out.glyphs[1].advance, 10.0f);
}

TEST(Shaping, ThaiMarksStayInTheirCluster) {
    ShapedText out;
    TextShaper shaper;
    shaper.shape(*ui_font(), "น้ำ", 24.0f, out);
    EXPECT_EQ(out.missing, 0);
    ASSERT_FALSE(out.glyphs.empty());
    // A mark is placed relative to its base by the tables of one face, so a cluster split over two
    // faces could not be positioned properly.
    for (const auto& g : out.glyphs) EXPECT_EQ(g.face, out.glyphs.front().face) << "marks never split off";
}

}  // namespace
}  // namespace qv
