// The settings panel and the calibrator drawn offscreen with GL at 1920 x 1080: the dimmer darkens the
// menu, the active tab and the bar carry the accent, the swatches show their own colours and the
// calibrator's Start button is filled with the accent.
#include <gtest/gtest.h>

#include "settings_modal_probe.h"

#include <algorithm>

#include "game/screens/guides/latency_calibrator.h"
#include "game/screens/guides/settings_modal.h"
#include "game/ui_kit/quorvale_button.h"
#include "gl_panel_fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/texture_rect.h"

namespace qv {
namespace {

class SettingsModalDrawTest : public test::GlPanelTest {
  protected:
    void SetUp() override {
        if (!open_world()) GTEST_SKIP() << "no GL 3.3 context";
        h->gd().settings().set_setting(SettingKey::ThemeColor, Variant("霓虹紫"));
        panel = h->tree->root()->add(std::make_unique<SettingsModal>(h->s.data()));
        panel->open();
        h->frames(50);
    }
    static Color at(const Image& img, Vec2 p) {
        return img.get_pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }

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

TEST_F(SettingsModalDrawTest, ANewThemeColourRepaintsTheBadgeIconsInItself) {
    panel->press_tab(2);
    h->frames(40);
    // The fixture loads no icon files: a plain white picture stands in, so what shows is the tint.
    panel->walk([&](Node& n) {
        if (auto* t = n.as<TextureRect>(); t && n.has_meta("accent_icon"))
            t->set_texture(h->kit->white_texture());
    });
    panel->press_swatch(3);  // purple to magenta while shown
    h->frames(4);
    const Image img = shoot();
    int checked = 0;
    panel->walk([&](Node& n) {
        auto* t = n.as<TextureRect>();
        if (!t || !n.has_meta("accent_icon") || !t->is_visible_in_tree() || !t->texture()) return;
        const Rect2 r = t->get_global_rect();
        // Rows scrolled below the page's visible part are clipped away.
        if (r.position.y + r.size.y > SettingsModalProbe::footer_hint(*panel)->get_global_rect().position.y)
            return;
        // The most saturated pixel of the icon: magenta has red well over blue; purple drawn over
        // by magenta would come out darker and bluer than red.
        Color best;
        float best_sat = -1.0f;
        for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.position.y + r.size.y); ++y)
            for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.position.x + r.size.x); ++x) {
                const Color c = img.get_pixel(x, y);
                const float sat = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
                if (sat > best_sat) best_sat = sat, best = c;
            }
        EXPECT_GT(best.r, 0.7f) << best.to_html();
        EXPECT_GT(best.r, best.b + 0.1f) << best.to_html();
        EXPECT_LT(best.g, best.b) << best.to_html();
        ++checked;
    });
    EXPECT_GE(checked, 3);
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
