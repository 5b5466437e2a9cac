/*
 * Checks how Label and RichTextLabel turn text into sizes, aligned lines, styled runs and draw
 * commands. The tests create controls through the fixture, change a property and read back layout
 * results or a recorded draw list. Sizes that a container decides are read after settle(), while
 * alignment, trimming and uppercase are read straight from the control. Drawing text also needs a
 * GlyphCache lent to update_draw_list().
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/render/glyph_cache.h"
#include "platform/text/font_file.h"
#include "platform/ui/box_container.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_text_label.h"
#include "ui_fixture.h"

namespace qv {
namespace {

TEST_F(UiTest, LabelMinimumSizeWrapAndClip) {
    auto* column = add<VBoxContainer>();
    column->set_rect({0, 0, 400, 10});
    auto* one = add<Label>("Tap the notes when they reach the line");
    auto* wrap = column->make_child<Label>("Tap the notes when they reach the line");
    wrap->set_autowrap_mode(AutowrapMode::WordSmart);
    settle();
    const Vec2 single = one->get_combined_minimum_size();
    EXPECT_GT(single.x, 200.0f);
    EXPECT_EQ(one->size(), single);
    EXPECT_EQ(wrap->get_line_count(), 1);
    // The text needs more than 200 on one line, so a width of 120 forces a wrap. settle() then
    // lets the column lay the label out at the new width.
    column->set_size({120, 10});
    settle();
    EXPECT_GT(wrap->get_line_count(), 2) << "narrow: more lines";
    EXPECT_EQ(wrap->size().x, 120.0f) << "a wrapping label does not hold its column wide";
    EXPECT_GT(wrap->size().y, single.y * 2.0f) << "the wrapped label grew taller in its column";
    EXPECT_EQ(column->size().y, wrap->size().y);

    one->set_clip_text(true);
    EXPECT_EQ(one->get_combined_minimum_size().x, 0.0f) << "clipped text asks for no width";
    one->add_theme_font_size_override("font_size", 40);
    EXPECT_GT(one->get_combined_minimum_size().y, single.y * 1.8f) << "the size override applies";
}

TEST_F(UiTest, LabelAlignmentAndEllipsis) {
    auto* l = add<Label>("Right");
    l->set_rect({0, 0, 300, 100});
    l->set_horizontal_alignment(HorizontalAlignment::Right);
    l->set_vertical_alignment(VerticalAlignment::Bottom);
    const auto& line = l->paragraph().lines().front();
    EXPECT_NEAR(line.x + line.width, 300.0f, 0.5f);
    const Rect2 tr = l->text_rect();
    EXPECT_NEAR(tr.end().y, 100.0f, 0.5f);

    auto* trim = add<Label>("A rather long title that does not fit");
    trim->set_text_overrun_behavior(OverrunBehavior::TrimEllipsis);
    trim->set_rect({0, 0, 90, 30});
    GlyphCache glyphs;
    const DrawList& drawn = trim->update_draw_list(1.0f, true, {}, nullptr, &glyphs);
    ASSERT_FALSE(drawn.is_empty());
    float right = 0.0f;
    for (const Vertex& v : drawn.vertices()) right = std::max(right, v.position.x);
    // The limit is the box width of 90 plus one pixel of slack for the glyph quads.
    EXPECT_LE(right, 91.0f) << "the trimmed line ends inside the box";
    EXPECT_TRUE(trim->clip_rect().has_value());
}

// Text takes its glyph images from the recorder: a list recorded without them draws no text (and
// says so) rather than growing an atlas of its own; the lent atlas receives the images.
TEST_F(UiTest, TextDrawsOnlyWithTheRecordersGlyphImages) {
    auto* l = add<Label>("Lent");
    l->set_rect({0, 0, 200, 40});
    // Counts the draw commands that carry a texture, which is how this test tells drawn glyphs
    // from an empty or plain list.
    const auto textured = [](const DrawList& list) {
        size_t n = 0;
        for (const DrawList::Command& c : list.commands()) n += c.texture != nullptr;
        return n;
    };
    {
        LogCapture log;
        EXPECT_EQ(textured(l->update_draw_list()), 0u);
        EXPECT_GE(log.errors(), 1);
    }
    // The label itself has not changed since the first recording, so it is marked for redraw
    // before the glyph cache is lent.
    l->queue_redraw();
    GlyphCache glyphs;
    EXPECT_GT(textured(l->update_draw_list(1.0f, true, {}, nullptr, &glyphs)), 0u);
    EXPECT_GT(glyphs.atlas().glyph_count(), 0u);
}

TEST_F(UiTest, LabelUppercaseIsUnicodeAware) {
    auto* l = add<Label>("tiếng việt · straße · привет");
    l->set_uppercase(true);
    // Uppercasing can lengthen the text: the single ß becomes SS, so offsets into the source
    // string do not carry over.
    EXPECT_EQ(l->paragraph().text(), "TIẾNG VIỆT · STRASSE · ПРИВЕТ");
}

TEST_F(UiTest, RichTextTagsAndBareHexColours) {
    auto* r = add<RichTextLabel>();
    r->set_text("[b]Hi[/b] [color=ff0000]red[/color] [color=#FFD166]gold[/color] [u]x[/u] [b");
    EXPECT_EQ(r->get_parsed_text(), "Hi red gold [u]x[/u] [b") << "unknown and broken tags stay as text";
    // The six runs are "Hi", a space, "red", a space, "gold" and the plain remainder. The end of a
    // run is exclusive and counts parsed text, so "Hi" ends at 2 although its tags make the source
    // longer.
    const auto& runs = r->runs();
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_TRUE(runs[0].bold);
    EXPECT_EQ(runs[0].end, 2u);
    EXPECT_FALSE(runs[1].bold);
    EXPECT_TRUE(runs[2].has_color);
    EXPECT_EQ(runs[2].color, Color(1, 0, 0));
    EXPECT_EQ(runs[4].color, *Color::from_html("FFD166"));
    EXPECT_FALSE(runs[5].has_color);

    auto bold =
        FontFile::load(std::make_shared<FontLibrary>(), "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf");
    ASSERT_TRUE(bold);
    r->add_theme_font_override("bold_font", bold);
    r->add_theme_font_size_override("bold_font_size", 17);
    r->add_theme_font_size_override("normal_font_size", 15);
    r->set_rect({0, 0, 400, 50});
    const auto& glyphs = r->paragraph().glyphs();
    ASSERT_FALSE(glyphs.empty());
    // The first glyph belongs to the bold "Hi" and the last to the plain tail, so the two ends of
    // the list show both fonts. The span size of 17 likewise tells the bold override from the
    // normal 15.
    EXPECT_EQ(glyphs.front().face, bold->primary_face()) << "bold text uses the bold font";
    EXPECT_NE(glyphs.back().face, bold->primary_face());
    EXPECT_EQ(r->paragraph().span_size(glyphs.front().span), 17.0f);

    r->set_fit_content(true);
    r->set_text("[color=ffffff]" + std::string(200, 'a') + " " + std::string(200, 'b') + "[/color]");
    settle();
    EXPECT_GT(r->get_combined_minimum_size().y, 40.0f) << "fit content: as tall as its wrapped text";
}

}  // namespace
}  // namespace qv
