// The kit gallery rendered offscreen with GL at 1280 x 720: the looks carry their colours, the title
// shows both ends of its gradient, the pills' knobs sit at their ends, the tooltip shows its text and
// the backdrop is drawn.
#include <gtest/gtest.h>

#include "platform/render/canvas_renderer.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/gui.h"
#include "support/gl_test_context.h"
#include "support/shot_check.h"
#include "tools/kit_gallery/kit_gallery_scene.h"

namespace qv {
namespace {

using test::luma;

// The scene is built and rendered once for the whole suite, and each test only reads the shared
// capture and the controls' rectangles. A test that changed the scene would not see the change in
// shot, which is taken before the first test runs.
class KitGalleryTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ctx = new test::GlTestContext();
        // When the context can't open, everything after ctx stays null. SetUp then skips each
        // test, and the teardown's deletes do nothing on null pointers.
        if (!ctx->open(1280, 720)) return;
        ctx->window()->set_content_scale({1280, 720}, ContentAspect::Keep);
        tree = new SceneTree();
        renderer = new CanvasRenderer();
        ctx->window()->attach(*tree, *renderer, *ctx->backend());
        Gui* gui = Gui::install(*tree);
        gui->set_viewport_size({1280, 720});
        // The same config goes to the kit's options, the build and the settling, so it is filled
        // in before all three.
        config.chinese = false;
        config.tip = kit_gallery::TipEdge::Bottom;
        kit = tree->add_service_of(std::make_unique<UiKit>(kit_gallery::kit_options(config)));
        scene = new kit_gallery::Scene(kit_gallery::build(*kit, *tree->root(), config));
        // Settling comes before the capture, so that the pixels in shot match the state and
        // rectangles the tests read later.
        kit_gallery::settle(*tree, *kit, *scene, config);
        shot = new Image(ctx->backend()->capture());
    }
    static void TearDownTestSuite() {
        delete shot;
        delete scene;
        delete tree;  // the controls go before the renderer and the context
        delete renderer;
        if (ctx) ctx->close();
        delete ctx;
        // kit is not deleted here because the tree took it over as a service through a unique_ptr.
        shot = nullptr, scene = nullptr, tree = nullptr, renderer = nullptr, ctx = nullptr;
    }
    void SetUp() override {
        if (!ctx || !ctx->ready() || !shot) GTEST_SKIP() << "no GL 3.3 context";
    }
    // Coordinates are truncated, not rounded: x = 100.9 reads column 100.
    static Color at(Vec2 p) { return shot->get_pixel(static_cast<int>(p.x), static_cast<int>(p.y)); }
    static Rect2 rect(const Control* c) { return c->get_global_rect(); }

    static inline test::GlTestContext* ctx = nullptr;
    static inline SceneTree* tree = nullptr;
    static inline CanvasRenderer* renderer = nullptr;
    static inline UiKit* kit = nullptr;
    static inline kit_gallery::Scene* scene = nullptr;
    static inline Image* shot = nullptr;
    static inline kit_gallery::Config config;
};

TEST_F(KitGalleryTest, LooksCarryTheirColours) {
    // Inside each box, 6 px from its left edge on the middle row, away from the text.
    auto inside = [](const Control* c) {
        const Rect2 r = rect(c);
        return Vec2{r.position.x + 6, r.position.y + r.size.y / 2};
    };
    const Color primary = at(inside(scene->buttons[1][0]));
    EXPECT_GT(primary.g, 0.75f);
    EXPECT_GT(primary.b, 0.6f);
    EXPECT_LT(primary.r, 0.25f);
    const Color danger_hover = at(inside(scene->buttons[3][1]));
    // Only the lead of red over green is checked, so the exact shade of the hover look may change.
    EXPECT_GT(danger_hover.r, danger_hover.g + 0.1f);
    const Color disabled = at(inside(scene->buttons[0][3]));
    EXPECT_LT(luma(disabled), 0.2f);
}

TEST_F(KitGalleryTest, TheTitleRunsFromCyanTowardsMagenta) {
    const Rect2 r = rect(scene->title);
    bool cyan = false, magenta = false;
    for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.end().y); ++y) {
        for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.end().x); ++x) {
            const Color c = shot->get_pixel(x, y);
            // Dark pixels are passed over, so only bright ones can count as either end of the
            // gradient. One matching pixel is enough for each colour.
            if (luma(c) < 0.35f) continue;
            cyan = cyan || (c.g > 0.7f && c.r < 0.3f);
            magenta = magenta || (c.r > c.g + 0.2f && c.b > 0.45f);
        }
    }
    EXPECT_TRUE(cyan);
    EXPECT_TRUE(magenta);
}

TEST_F(KitGalleryTest, PillKnobsSitAtTheirEnds) {
    const Rect2 off = rect(scene->pills[0]);
    const Rect2 on = rect(scene->pills[2]);
    const float mid = off.position.y + off.size.y / 2;
    // The off knob covers 16 px from the left edge, while 50 px must show the dark track. The on
    // pill is probed at the same two offsets with the roles swapped.
    EXPECT_GT(luma(at({off.position.x + 16, mid})), 0.8f);
    EXPECT_LT(luma(at({off.position.x + 50, mid})), 0.35f);
    const Color knob_on = at({on.position.x + 50, on.position.y + on.size.y / 2});
    EXPECT_GT(luma(knob_on), 0.7f);
    EXPECT_GT(knob_on.g, knob_on.r);  // white blended towards the accent
    // The track is measured against the knob: with a knob luma of 0.85 it must stay below 0.65.
    EXPECT_LT(luma(at({on.position.x + 16, on.position.y + on.size.y / 2})), luma(knob_on) - 0.2f);
}

TEST_F(KitGalleryTest, TheTipShowsItsTextAboveTheBottomEdgeButton) {
    const PanelContainer* tip = kit->tip_panel();
    ASSERT_TRUE(tip->is_visible());
    const Rect2 t = rect(tip);
    const Rect2 b = rect(scene->edge_buttons[1]);
    // The tip's bottom edge lies 10 px above the button's top, give or take 1 px: a button at y =
    // 660 puts it between 649 and 651.
    EXPECT_NEAR(t.end().y, b.position.y - 10, 1.0f);
    int ink = 0;
    // The scan is inset by 4 px above and below and 8 px at the sides, so the panel's outer edge
    // can't count as text.
    for (int y = static_cast<int>(t.position.y) + 4; y < static_cast<int>(t.end().y) - 4; ++y)
        for (int x = static_cast<int>(t.position.x) + 8; x < static_cast<int>(t.end().x) - 8; ++x)
            ink += luma(shot->get_pixel(x, y)) > 0.3f;  // the panel itself is near black
    EXPECT_GT(ink, 20);
}

TEST_F(KitGalleryTest, TheBackdropIsDrawnInTheAccent) {
    // An empty stretch between the grid and the panels.
    double g = 0, r = 0;
    int n = 0;
    // Every third pixel both ways gives 34 rows of 100 samples, 3400 in all, so the averages don't
    // hang on single grid lines or specks.
    for (int y = 600; y < 700; y += 3)
        for (int x = 300; x < 600; x += 3) {
            const Color c = shot->get_pixel(x, y);
            g += c.g, r += c.r, ++n;
        }
    EXPECT_GT(g / n, 0.05);
    EXPECT_GT(g / n, r / n);
}

}  // namespace
}  // namespace qv
