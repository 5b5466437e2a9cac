#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/text/text_paragraph.h"
#include "text_fixture.h"

namespace qv {
namespace {

using namespace testing_fonts;

std::string line_text(const TextParagraph& p, const std::string& text, const TextParagraph::Line& l) {
    return text.substr(l.byte_begin, l.byte_end - l.byte_begin);
}

struct WrapCase {
    const char* what;
    const char* text;
    float width;
};

class Wrap : public ::testing::TestWithParam<WrapCase> {};

// Wrapped text breaks inside the width, loses no character, and breaks only where ICU allows.
TEST_P(Wrap, LinesFitAndBreakAtOpportunities) {
    const auto& c = GetParam();
    auto font = ui_font();
    TextParagraph p;
    p.set_font(font.get());
    p.set_font_size(22.0f);
    p.set_text(c.text);
    p.set_autowrap(true);
    p.set_width(c.width);
    const auto& lines = p.lines();
    ASSERT_GT(lines.size(), 1u) << c.what;
    std::vector<LineBreak> breaks;
    LineBreaker::opportunities(c.text, breaks);
    std::set<uint32_t> allowed;
    for (const auto& b : breaks) allowed.insert(b.offset);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(lines[i].width, c.width + 0.01f) << c.what << " line " << i;
        EXPECT_GT(lines[i].width, 0.0f) << c.what << " line " << i;
        if (i > 0) {
            EXPECT_TRUE(allowed.count(lines[i].byte_begin)) << c.what << " broke at " << lines[i].byte_begin;
        }
        joined += line_text(p, c.text, lines[i]);
    }
    EXPECT_EQ(joined, c.text);
    EXPECT_LE(p.size().x, c.width + 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, Wrap,
    ::testing::Values(WrapCase{"en", "Tap the notes when they reach the line of light", 160.0f},
                      WrapCase{"zh", "在音符到达光线时点击它们，保持连击获得更高的分数", 150.0f},
                      WrapCase{"ja", "ノーツが光のラインに届いたらタップしてください", 150.0f},
                      WrapCase{"th", "แตะโน้ตเมื่อมาถึงเส้นแสงเพื่อรักษาคอมโบให้ต่อเนื่อง", 150.0f},
                      WrapCase{"vi", "Chạm vào nốt nhạc khi chúng chạm tới vạch sáng", 150.0f},
                      WrapCase{"ru", "Нажимайте на ноты, когда они достигают линии", 150.0f}));

TEST(LineBreaker, ThaiAndChineseBreakWithoutSpaces) {
    std::vector<LineBreak> out;
    LineBreaker::opportunities("สวัสดีครับ", out);
    ASSERT_GE(out.size(), 2u) << "a break between the two Thai words";
    EXPECT_EQ(out.front().offset, std::string("สวัสดี").size());
    LineBreaker::opportunities("你好世界", out);
    EXPECT_EQ(out.size(), 4u) << "one per Han character";
    LineBreaker::opportunities("one two\nthree", out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FALSE(out[0].hard);
    EXPECT_TRUE(out[1].hard);
    LineBreaker::opportunities("", out);
    EXPECT_TRUE(out.empty());
}

TEST(Paragraph, AWordWiderThanTheLineIsCut) {
    auto font = FontFile::load(LATIN_TTF);
    TextParagraph p;
    p.set_font(font.get());
    p.set_font_size(20.0f);
    p.set_text("Supercalifragilisticexpialidocious");
    p.set_autowrap(true);
    p.set_width(60.0f);
    ASSERT_GT(p.lines().size(), 3u);
    for (const auto& l : p.lines()) EXPECT_LE(l.width, 60.0f);
    p.set_width(2.0f);  // narrower than any letter: one per line, never an empty line or a hang
    for (const auto& l : p.lines()) EXPECT_EQ(l.glyph_end - l.glyph_begin, 1u);
}

TEST(Paragraph, HardBreaksAlignmentAndRewrap) {
    auto font = FontFile::load(LATIN_TTF);
    TextParagraph p;
    p.set_font(font.get());
    p.set_font_size(20.0f);
    p.set_text("ab\r\ncdef\n");
    ASSERT_EQ(p.lines().size(), 3u);
    EXPECT_EQ(p.lines()[2].glyph_end, p.lines()[2].glyph_begin) << "the trailing newline opens an empty line";
    EXPECT_LT(p.lines()[0].width, p.lines()[1].width);
    EXPECT_GT(p.lines()[1].baseline, p.lines()[0].baseline);

    p.set_text("ab");
    p.set_width(200.0f);
    p.set_alignment(HorizontalAlignment::Right);
    EXPECT_NEAR(p.lines()[0].x + p.lines()[0].width, 200.0f, 0.01f);
    p.set_alignment(HorizontalAlignment::Center);
    EXPECT_NEAR(p.lines()[0].x, std::floor((200.0f - p.lines()[0].width) / 2), 0.01f);

    p.set_text("one two three four five six");
    p.set_autowrap(true);
    const size_t wide = p.lines().size();
    p.set_width(60.0f);
    EXPECT_GT(p.lines().size(), wide) << "a narrower width rewraps";
    p.set_line_spacing(10.0f);
    const float spaced = p.size().y;
    p.set_line_spacing(0.0f);
    EXPECT_NEAR(spaced - p.size().y, 10.0f * (p.lines().size() - 1), 0.01f);
}

TEST(Paragraph, FallbackChangeReshapes) {
    auto latin = latin_only();
    TextParagraph p;
    p.set_font(latin.get());
    p.set_text("节奏");
    EXPECT_EQ(p.missing_glyphs(), 2);
    latin->add_fallback(FontFile::load(CJK_TTC, 2));
    EXPECT_EQ(p.missing_glyphs(), 0) << "the paragraph notices the font's new version";
}

}  // namespace
}  // namespace qv
