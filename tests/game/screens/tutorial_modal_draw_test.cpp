// The how-to-play guide drawn offscreen with GL at 1920 x 1080: the dimmer darkens what lies under it,
// the panel fits the window, the three timing windows are drawn in their grade colours and the key
// demo's held cap is filled with the accent.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/screens/guides/track_keys_demo.h"
#include "game/screens/guides/tutorial_modal.h"
#include "panel_fixture.h"
#include "platform/os/window.h"
#include "platform/render/canvas_renderer.h"
#include "platform/ui/label.h"
#include "support/gl_test_context.h"

namespace qv {
namespace {

class TutorialModalDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ctx = std::make_unique<test::GlTestContext>();
        if (!ctx->open(1920, 1080)) GTEST_SKIP() << "no GL 3.3 context";
        ctx->window()->set_content_scale({1920, 1080}, ContentAspect::Keep);
        renderer = std::make_unique<CanvasRenderer>();
        h = std::make_unique<test::PanelHarness>(test::PanelSetup{}, [this](SceneTree& tree) {
            ctx->window()->attach(tree, *renderer, *ctx->backend());
        });
        h->loc().set_language("en");
        guide = h->tree->root()->add(std::make_unique<TutorialModal>(h->s.data()));
        h->frames(40);
    }
    void TearDown() override {
        h.reset();  // the controls go before the renderer and the context
        renderer.reset();
        if (ctx) ctx->close();
    }
    Image shoot() {
        h->frames(2);
        return ctx->backend()->capture();
    }
    // The most a pixel of `r` stands out in one hue: `score` of its colour, at its best pixel.
    template <class F>
    static float best(const Image& img, Rect2 r, F score) {
        float out = -1.0f;
        for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.position.y + r.size.y); ++y)
            for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.position.x + r.size.x); ++x)
                out = std::max(out, score(img.get_pixel(x, y)));
        return out;
    }

    std::unique_ptr<test::GlTestContext> ctx;
    std::unique_ptr<CanvasRenderer> renderer;
    std::unique_ptr<test::PanelHarness> h;
    TutorialModal* guide = nullptr;
};

TEST_F(TutorialModalDrawTest, TimingWindowsInTheirColoursAndAHeldCapInTheAccent) {
    std::vector<Label*> windows;
    guide->walk([&](Node& n) {
        if (auto* l = n.as<Label>(); l && l->text().rfind("±", 0) == 0) windows.push_back(l);
    });
    ASSERT_EQ(windows.size(), 3u);
    h->key(Key::D);  // lane 3 held down
    const Image img = shoot();
    const Color corner = img.get_pixel(6, 6);
    EXPECT_LT(corner.r + corner.g + corner.b, 0.25f);
    const Rect2 panel = guide->panel_box()->get_global_rect();
    EXPECT_GE(panel.position.x, 15.0f);
    EXPECT_LE(panel.position.x + panel.size.x, 1905.0f);
    EXPECT_LE(panel.position.y + panel.size.y, 1065.0f);
    auto cyan = [](Color c) { return std::min(c.g, c.b) - c.r; };
    auto purple = [](Color c) { return std::min(c.r, c.b) - c.g; };
    auto gold = [](Color c) { return std::min(c.r, c.g) - c.b; };
    EXPECT_GT(best(img, windows[0]->get_global_rect(), cyan), 0.4f);
    EXPECT_GT(best(img, windows[1]->get_global_rect(), purple), 0.2f);
    EXPECT_GT(best(img, windows[2]->get_global_rect(), gold), 0.4f);
    // Held cap: filled with the cyan accent; the cap beside it stays dark.
    const TrackKeysDemo* demo = guide->demo();
    ASSERT_NE(demo, nullptr);
    const Vec2 origin = demo->get_global_rect().position;
    const Rect2 held = demo->cap_rect(2);
    const Rect2 idle = demo->cap_rect(3);
    const Color a = img.get_pixel(static_cast<int>(origin.x + held.position.x + 6),
                                  static_cast<int>(origin.y + held.position.y + held.size.y - 6));
    const Color b = img.get_pixel(static_cast<int>(origin.x + idle.position.x + 6),
                                  static_cast<int>(origin.y + idle.position.y + idle.size.y - 6));
    EXPECT_GT(cyan(a), 0.5f) << a.to_html();
    EXPECT_LT(b.g, 0.35f) << b.to_html();
}

}  // namespace
}  // namespace qv
