#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/text/font_file.h"
#include "platform/text/glyph_quad.h"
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
    LineBreaker breaker;
    breaker.opportunities(c.text, breaks);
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
    LineBreaker breaker;
    breaker.opportunities("สวัสดีครับ", out);
    ASSERT_GE(out.size(), 2u) << "a break between the two Thai words";
    EXPECT_EQ(out.front().offset, std::string("สวัสดี").size());
    breaker.opportunities("你好世界", out);
    EXPECT_EQ(out.size(), 4u) << "one per Han character";
    breaker.opportunities("one two\nthree", out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FALSE(out[0].hard);
    EXPECT_TRUE(out[1].hard);
    breaker.opportunities("", out);
    EXPECT_TRUE(out.empty());
}

TEST(Paragraph, AWordWiderThanTheLineIsCut) {
    auto font = FontFile::load(test_fonts(), LATIN_TTF);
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
    auto font = FontFile::load(test_fonts(), LATIN_TTF);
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

// Text that does not wrap never opens the break iterator; once it wraps, the breaks follow the text
// shaped last, not the text the breaks were first found for.
TEST(Paragraph, BreaksAreFoundOnlyForTextThatWraps) {
    auto font = FontFile::load(test_fonts(), LATIN_TTF);
    TextParagraph p;
    p.set_font(font.get());
    p.set_font_size(20.0f);
    p.set_width(120.0f);
    for (const char* counter : {"1 234 567", "1 234 568", "first\nsecond line"}) {
        p.set_text(counter);
        EXPECT_FALSE(p.lines().empty());
    }
    EXPECT_EQ(p.lines().size(), 2u) << "hard breaks still split the lines";
    EXPECT_FALSE(p.holds_break_iterator()) << "no wrap, no iterator";

    p.set_autowrap(true);
    for (const std::string text : {"aaaa bbbb cccc dddd", "a bbbbbbbb c dddddddd e"}) {
        p.set_text(text);
        ASSERT_GT(p.lines().size(), 1u) << text;
        for (size_t i = 1; i < p.lines().size(); ++i) {
            const uint32_t at = p.lines()[i].byte_begin;
            ASSERT_GT(at, 0u);
            EXPECT_EQ(text[at - 1], ' ') << text << ": line " << i << " starts inside a word";
        }
    }
    EXPECT_TRUE(p.holds_break_iterator());
}

TEST(Paragraph, FallbackChangeReshapes) {
    auto latin = latin_only();
    TextParagraph p;
    p.set_font(latin.get());
    p.set_text("节奏");
    EXPECT_EQ(p.missing_glyphs(), 2);
    latin->add_fallback(FontFile::load(test_fonts(), CJK_TTC, 2));
    EXPECT_EQ(p.missing_glyphs(), 0) << "the paragraph notices the font's new version";
}

// The game's interface font is a Latin-only file over the system chain. A Latin word inside a line
// whose letters come from a fallback (Chinese, Russian, Thai) is drawn with the fallback's capital
// height, not a size smaller; a line the file draws alone, symbols included, keeps its size.
TEST(Paragraph, LatinInsideAFallbackScriptTakesTheFallbacksCapitalHeight) {
    auto file =
        FontFile::load(test_fonts(), std::string(QV_SOURCE_DIR) + "/assets/fonts/Rajdhani-Regular.ttf");
    ASSERT_TRUE(file);
    file->add_fallback(ui_font());
    const float own_cap = file->primary_face()->cap_height_ratio();
    ASSERT_GT(own_cap, 0.0f);
    struct Case {
        const char* text;
        char32_t script_letter;  // a letter of the line's other script, 0 for none
    };
    // The drawn height of a line's first glyph, from the quads a label would draw.
    GlyphAtlas atlas(512);
    auto first_height = [&](std::string_view text, float size) {
        TextParagraph p;
        p.set_font(file.get());
        p.set_font_size(size);
        p.set_text(text);
        std::vector<GlyphQuad> quads;
        build_glyph_quads(p, {0, 0}, atlas, quads);
        return quads.empty() ? 0.0f : quads.front().rect.size.y;
    };
    for (const Case& c : {Case{"SDL2（zlib）、游戏使用的第三方库", U'游'}, Case{"HOLD 按住直到尾端", U'按'},
                          Case{"HUD: правая дорожка", U'п'}, Case{"HARD ภาษาไทย", U'ภ'},
                          Case{"HOLD ◆ ±40 ms → A–L", 0}, Case{"HOLD the note", 0}}) {
        SCOPED_TRACE(c.text);
        const std::string lead(1, c.text[0]);
        const float ratio = first_height(c.text, 40.0f) / first_height(lead, 40.0f);
        float want = 1.0f;
        if (c.script_letter) {
            const FontFace* other = file->face_for_char(c.script_letter);
            ASSERT_NE(other, file->primary_face());
            want = std::clamp(other->cap_height_ratio() / own_cap, 1.0f, 1.25f);
            EXPECT_GT(want, 1.05f) << "the case shows a difference";
        }
        EXPECT_NEAR(ratio, want, 0.04f);
        // The pen moves on by the drawn glyph's advance.
        TextParagraph line, alone;
        for (TextParagraph* q : {&line, &alone}) {
            q->set_font(file.get());
            q->set_font_size(20.0f);
        }
        line.set_text(c.text);
        alone.set_font_size(20.0f * want);
        alone.set_text(lead);
        EXPECT_NEAR(line.glyphs()[1].x, alone.glyphs().front().advance, 0.05f);
    }
}

// What a laid-out paragraph shows: every glyph where it stands and every line's range.
struct Layout {
    std::vector<std::tuple<uint32_t, uint32_t, float, uint16_t>> glyphs;  // glyph, cluster, x, span
    std::vector<std::pair<uint32_t, uint32_t>> lines;
    bool operator==(const Layout&) const = default;
};

Layout lay_out(const Font& font, const std::string& text, float width) {
    TextParagraph p;
    p.set_font(&font);
    p.set_font_size(18.0f);
    p.set_text(text);
    p.set_autowrap(true);
    p.set_width(width);
    Layout out;
    for (const ShapedGlyph& g : p.glyphs()) out.glyphs.emplace_back(g.glyph, g.cluster, g.x, g.span);
    for (const auto& l : p.lines()) out.lines.emplace_back(l.byte_begin, l.byte_end);
    return out;
}

// Paragraphs keep their working buffers to themselves: layouts running at the same time (here on
// threads, the plainest way to interleave them) come out as they do one after another. Buffers
// shared by every paragraph mix the runs and line breaks of one into another.
TEST(Paragraph, LayoutsRunningAtOnceMatchOnesRunOneAfterAnother) {
    auto latin = latin_only();
    auto cjk = FontFile::load(test_fonts(), CJK_TTC, 2);
    ASSERT_TRUE(latin && cjk);
    cjk->set_system_fallback(false);
    latin->add_fallback(cjk);  // mixed lines: fallback runs, own faces scaled to the fallback's capitals
    const std::vector<std::string> texts = {
        "Tap the notes when they reach the line of light, and keep the combo going",
        "在音符到达光线时点击它们，保持连击获得更高的分数 HOLD 按住直到尾端",
        "ノーツが光のラインに届いたらタップしてください Perfect Great Good",
        "Score 98.76% — 节奏 rhythm, line\nsecond line of the same paragraph",
        "Supercalifragilisticexpialidocious words wider than the line are cut",
    };
    std::vector<Layout> expected;
    for (size_t i = 0; i < texts.size(); ++i)
        expected.push_back(lay_out(*latin, texts[i], 90.0f + 10.0f * i));

    constexpr int THREADS = 4, ROUNDS = 60;
    std::vector<int> mismatches(THREADS, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < THREADS; ++t) {
        workers.emplace_back([&, t] {
            for (int r = 0; r < ROUNDS; ++r) {
                const size_t i = static_cast<size_t>(t + r) % texts.size();
                if (!(lay_out(*latin, texts[i], 90.0f + 10.0f * i) == expected[i])) ++mismatches[t];
            }
        });
    }
    for (auto& w : workers) w.join();
    for (int t = 0; t < THREADS; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace qv
