// The settings panel and the calibrator drawn offscreen with GL at 1920 x 1080: the dimmer darkens the
// menu, the active tab and the bar carry the accent, the swatches show their own colours and the
// calibrator's Start button is filled with the accent.
#include <gtest/gtest.h>

#include "settings_modal_probe.h"

#include <algorithm>

#include "game/screens/guides/latency_calibrator.h"
#include "game/screens/guides/settings_modal.h"
#include "game/ui_kit/quorvale_button.h"
#include "panel_fixture.h"
#include "platform/os/window.h"
#include "platform/render/canvas_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "support/gl_test_context.h"

namespace qv {
namespace {

class SettingsModalDrawTest : public ::testing::Test {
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
        h->gd().settings().set_setting(SettingKey::ThemeColor, Variant("霓虹紫"));
        panel = h->tree->root()->add(std::make_unique<SettingsModal>(h->s.data()));
        panel->open();
        h->frames(50);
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
    static Color at(const Image& img, Vec2 p) {
        return img.get_pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }

    std::unique_ptr<test::GlTestContext> ctx;
    std::unique_ptr<CanvasRenderer> renderer;
    std::unique_ptr<test::PanelHarness> h;
    SettingsModal* panel = nullptr;
};

TEST_F(SettingsModalDrawTest, TheAccentMarksTheActiveTabAndBarOverADimmedScreen) {
    const Image img = shoot();
    const Color corner = at(img, {6, 6});
    EXPECT_LT(corner.r + corner.g + corner.b, 0.2f);
    const Rect2 active = SettingsModalProbe::tab_button(*panel, 0)->get_global_rect();
    const Rect2 idle = SettingsModalProbe::tab_button(*panel, 1)->get_global_rect();
    const Color a = at(img, active.position + Vec2{active.size.x - 20, 8});
    const Color b = at(img, idle.position + Vec2{idle.size.x - 20, 8});
    // The purple accent: blue and red lifted over green, on the active tab only.
    EXPECT_GT((a.b - a.g) - (b.b - b.g), 0.04f) << a.to_html() << " vs " << b.to_html();
    const Rect2 bar = SettingsModalProbe::bar(*panel)->get_global_rect();
    const Color barc = at(img, bar.position + bar.size * 0.5f);
    EXPECT_GT(barc.b, 0.7f) << barc.to_html();
    EXPECT_GT(barc.r, 0.45f);
    EXPECT_LT(barc.g, 0.5f);
    // Text is drawn: the footer's version label has purple glyph pixels well above the panel's fill.
    const Rect2 ver = SettingsModalProbe::version_label(*panel)->get_global_rect();
    float brightest = 0.0f;
    for (int y = static_cast<int>(ver.position.y); y < static_cast<int>(ver.position.y + ver.size.y); ++y)
        for (int x = static_cast<int>(ver.position.x); x < static_cast<int>(ver.position.x + ver.size.x);
             ++x) {
            const Color c = img.get_pixel(x, y);
            brightest = std::max(brightest, c.b - c.g);
        }
    EXPECT_GT(brightest, 0.12f);
}

TEST_F(SettingsModalDrawTest, SwatchesShowTheirOwnColours) {
    panel->press_tab(2);
    h->frames(40);
    const Image img = shoot();
    struct Probe {
        int swatch;
        Color want;
    };
    for (const Probe& p : {Probe{1, UiKit::CYAN}, Probe{3, UiKit::MAGENTA}, Probe{4, UiKit::GOLD}}) {
        const Rect2 r = SettingsModalProbe::swatch(*panel, p.swatch)->get_global_rect();
        const Color c = at(img, r.position + Vec2{r.size.x * 0.5f, r.size.y * 0.75f});
        EXPECT_NEAR(c.r, p.want.r, 0.08f) << p.swatch << " " << c.to_html();
        EXPECT_NEAR(c.g, p.want.g, 0.08f) << p.swatch << " " << c.to_html();
        EXPECT_NEAR(c.b, p.want.b, 0.08f) << p.swatch << " " << c.to_html();
    }
}

TEST_F(SettingsModalDrawTest, TheCalibratorCoversThePanelWithItsFilledStartButton) {
    panel->open_calibrator();
    h->frames(40);
    const Image img = shoot();
    const Rect2 r = SettingsModalProbe::calibrator(*panel)->action_button()->get_global_rect();
    const Color c = at(img, r.position + Vec2{12, r.size.y * 0.5f});
    EXPECT_GT(c.b, 0.65f) << c.to_html();
    EXPECT_GT(c.r, 0.4f) << c.to_html();
    const Rect2 pad = SettingsModalProbe::calibrator(*panel)->pad()->get_global_rect();
    EXPECT_GT(pad.size.y, 200.0f);
    EXPECT_LT(pad.position.y, r.position.y);
}

}  // namespace
}  // namespace qv
