// The control gallery rendered offscreen with GL: every language line has ink and no missing-glyph
// box, the wrapped Chinese and Thai paragraphs break inside their width, and the controls show.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/os/window.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/scene/scene_tree.h"
#include "platform/text/font_file.h"
#include "platform/text/glyph_atlas.h"
#include "platform/ui/gui.h"
#include "support/gl_test_context.h"
#include "support/shot_check.h"
#include "tools/gallery/gallery_scene.h"

namespace qv {
namespace {

using test::luma;

// The window, backend and GL context are static, so one context opened before the first test
// serves the whole suite and is closed after the last. Each test then builds its own scene or
// paragraph on top. The static helpers turn a captured image or a shaped paragraph into a count
// that a test can compare.
class GalleryTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        gl.open(gallery::WIDTH, gallery::HEIGHT);
        window = gl.window();
        backend = gl.backend();
    }
    static void TearDownTestSuite() { gl.close(); }
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, so neither touches
        // the window when no context could be opened.
        if (!gl.ready()) GTEST_SKIP() << "no GL 3.3 context";
        // The content size equals the size the window was opened with, so design units and
        // captured pixels match one to one.
        window->set_content_scale({gallery::WIDTH, gallery::HEIGHT}, ContentAspect::Keep);
    }

    // Pixels clearly brighter than the panel behind the text.
    static int ink(const Image& img, const Rect2& r) {
        // A pixel counts only when its luma exceeds the panel's by more than 0.25, so faint
        // antialiased edges are left out. The rectangle's edges are truncated to whole pixels, and
        // its right and bottom edges are excluded.
        const float bg = luma(gallery::PANEL);
        int n = 0;
        for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.end().y); ++y)
            for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.end().x); ++x)
                n += luma(img.get_pixel(x, y)) > bg + 0.25f;
        return n;
    }
    // Each colour channel must lie within the tolerance on its own; alpha is not compared.
    static bool near(Color a, Color b, float tol = 0.12f) {
        return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
    }
    // How many glyphs of a paragraph have the same image as their face's missing-glyph box.
    static int box_images(TextParagraph& p) {
        GlyphAtlas atlas;
        int boxes = 0;
        // Each glyph is drawn next to glyph 0 of the same face, the missing-glyph box by font
        // convention, at the same size and settings so that equal shapes give equal pixels. A
        // glyph that is itself index 0 therefore matches.
        for (const ShapedGlyph& g : p.glyphs()) {
            const Font* f = p.span_font(g.span);
            const GlyphSlot& img = atlas.glyph(*g.face, g.glyph, p.span_size(g.span), f->settings());
            const GlyphSlot& box = atlas.glyph(*g.face, 0, p.span_size(g.span), f->settings());
            // A negative page leaves no atlas image to read, and images of different size cannot
            // be equal, so neither counts as a box.
            if (img.page < 0 || box.page < 0 || img.source.size != box.source.size) continue;
            const AtlasPage& a = atlas.pages()[img.page];
            const AtlasPage& b = atlas.pages()[box.page];
            bool same = true;
            for (int y = 0; same && y < static_cast<int>(img.source.size.y); ++y) {
                for (int x = 0; same && x < static_cast<int>(img.source.size.x); ++x) {
                    const int ax = static_cast<int>(img.source.position.x) + x,
                              ay = static_cast<int>(img.source.position.y) + y;
                    const int bx = static_cast<int>(box.source.position.x) + x,
                              by = static_cast<int>(box.source.position.y) + y;
                    // The first differing pixel clears the flag, which ends both loops.
                    same = a.coverage(ax, ay) == b.coverage(bx, by);
                }
            }
            boxes += same;
        }
        return boxes;
    }
    // Maps a rectangle in the control's own coordinates to the canvas, where it can index the
    // captured image.
    static Rect2 screen_rect(Control* c, const Rect2& local) {
        return c->get_global_transform_with_canvas().xform_rect(local);
    }

    static inline test::GlTestContext gl;
    static inline Window* window = nullptr;
    static inline GlBackend* backend = nullptr;
};

TEST_F(GalleryTest, EveryLanguageInkedWrappedAndShown) {
    SceneTree tree;
    CanvasRenderer renderer;
    window->attach(tree, renderer, *backend);
    Gui* gui = Gui::install(tree);
    gui->set_viewport_size({gallery::WIDTH, gallery::HEIGHT});
    const gallery::Scene scene = gallery::build(*tree.root());
    for (int i = 0; i < 3; ++i) tree.step(1.0 / 60.0);
    const Image shot = backend->capture();
    ASSERT_EQ(shot.width(), gallery::WIDTH);
    EXPECT_TRUE(shot.save_png(::testing::TempDir() + "gallery_test.png"));  // for a human look

    // The loop below uses one index for both the labels and the LANGUAGES table, so a wrong count
    // has to stop the test here.
    ASSERT_EQ(scene.languages.size(), 12u);
    for (size_t i = 0; i < scene.languages.size(); ++i) {
        Label* l = scene.languages[i];
        const char* code = gallery::LANGUAGES[i].code;
        EXPECT_EQ(l->paragraph().missing_glyphs(), 0) << code << ": a glyph is the missing-glyph box";
        // This compares pixels rather than glyph indices, so it also catches a font that draws its
        // box under an ordinary index.
        EXPECT_EQ(box_images(l->paragraph()), 0) << code << ": a glyph image looks like the box";
        EXPECT_EQ(l->get_line_count(), 1) << code;
        const Rect2 r = screen_rect(l, l->text_rect());
        EXPECT_GT(r.size.x, 100.0f) << code;
        EXPECT_GT(ink(shot, r), 150) << code << ": no ink where the line is drawn";
    }
    EXPECT_EQ(scene.symbols->paragraph().missing_glyphs(), 0) << "symbols and emoji";
    EXPECT_EQ(box_images(scene.symbols->paragraph()), 0);
    EXPECT_GT(ink(shot, screen_rect(scene.symbols, scene.symbols->text_rect())), 150);
    EXPECT_EQ(scene.rich->paragraph().missing_glyphs(), 0);

    for (Label* w : {scene.wrapped_zh, scene.wrapped_th}) {
        const char* what = w == scene.wrapped_zh ? "zh" : "th";
        EXPECT_EQ(w->paragraph().missing_glyphs(), 0) << what;
        EXPECT_EQ(box_images(w->paragraph()), 0) << what;
        const auto& lines = w->paragraph().lines();
        // Fatal because the line count divides the text height below, and a single line would show
        // no wrapping.
        ASSERT_GE(lines.size(), 2u) << what << " wraps without spaces";
        EXPECT_EQ(w->size().x, gallery::WRAP_WIDTH) << what;
        for (const auto& line : lines) EXPECT_LE(line.width, gallery::WRAP_WIDTH) << what;
        const Rect2 box = screen_rect(w, {{}, w->size()});
        // Ink on every line, none right of the width.
        const Rect2 text = screen_rect(w, w->text_rect());
        // The text height is shared equally among the lines: 60 px over three lines would give
        // bands of 20 px, each needing ink of its own.
        const float line_h = text.size.y / static_cast<float>(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            const Rect2 band(text.position.x, text.position.y + line_h * i, gallery::WRAP_WIDTH, line_h);
            EXPECT_GT(ink(shot, band), 80) << what << " line " << i;
        }
        // The strip is 8 px wide and starts 1 px beyond the label's right edge, so a glyph that
        // overhangs the edge by less than that is tolerated.
        EXPECT_EQ(ink(shot, Rect2(box.end().x + 1, box.position.y, 8, box.size.y)), 0)
            << what << ": ink past the wrap width";
    }

    // The controls: a pressed toggle, the slider's fill, the swatches, the nine-slice border.
    const Rect2 start = screen_rect(scene.start, {{}, scene.start->size()});
    EXPECT_GT(start.size.x, 80.0f);
    // Half the grabber's centre lies between the slider's left end and the grabber, on the filled
    // part: a centre at 100 is sampled at 50.
    const float fill_x = scene.slider->grabber_center_x() * 0.5f;
    // The 1×1 rectangle only carries a point through the transform; its size is ignored.
    const Vec2 fill = screen_rect(scene.slider, {{fill_x, scene.slider->size().y * 0.5f}, {1, 1}}).position;
    EXPECT_TRUE(near(shot.get_pixel(static_cast<int>(fill.x), static_cast<int>(fill.y)),
                     gallery::CYAN.darkened(0.2f)))
        << "slider fill";
    // Six pixels in from the right end is bare track only while the grabber stands well to the
    // left.
    const Vec2 track =
        screen_rect(scene.slider, {{scene.slider->size().x - 6, scene.slider->size().y * 0.5f}, {1, 1}})
            .position;
    EXPECT_TRUE(near(shot.get_pixel(static_cast<int>(track.x), static_cast<int>(track.y)),
                     Color::rgb8(0x2a, 0x33, 0x4d)))
        << "slider track past the grabber";
    const Rect2 sc = screen_rect(scene.scroll, {{}, scene.scroll->size()});
    EXPECT_GT(ink(shot, sc), 200) << "the scrolled list shows";
    EXPECT_EQ(scene.scroll->scroll_vertical(), 30);
    // Locals are destroyed in reverse order, so the renderer goes before the tree. Clearing the
    // hooks first leaves the tree none to call after that.
    tree.set_hooks({});
}

// Proves that the zero counts expected above mean something: two Han characters in a Latin font
// must be reported both by the paragraph's own counter and by the pixel comparison, while "ok"
// adds nothing.
TEST_F(GalleryTest, TheBoxCheckCatchesAMissingGlyph) {
    auto latin = FontFile::load(std::make_shared<FontLibrary>(),
                                "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
    ASSERT_TRUE(latin);
    // With the fallback on, another installed font could supply the two characters and nothing
    // would be missing.
    latin->set_system_fallback(false);
    TextParagraph p;
    // The paragraph is given a raw pointer; the font is declared first and so outlives it.
    p.set_font(latin.get());
    p.set_font_size(18.0f);
    p.set_text("ok 节奏");
    EXPECT_EQ(p.missing_glyphs(), 2);
    EXPECT_EQ(box_images(p), 2);
}

}  // namespace
}  // namespace qv
