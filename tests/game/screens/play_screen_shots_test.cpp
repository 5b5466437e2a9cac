// What the player sees, rendered offscreen with GL: the HUD mid-song in English and Chinese at the
// design size and at 1280 x 720, the pause overlay, the results after the count-up and a toast.
// Pixel probes check what matters; with QV_SHOT_DIR set the pictures are written there as PNGs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/screens/play/pause_overlay.h"
#include "game/screens/play/results_panel.h"
#include "game/screens/shell/achievement_toast.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/render/canvas_renderer.h"
#include "platform/ui/label.h"
#include "screen_fixture.h"
#include "support/gl_test_context.h"
#include "support/shot_check.h"

namespace qv {
namespace {

using test::luma;

class PlayScreenShotsTest : public ::testing::Test {
  protected:
    void open(int w, int hgt, const char* lang) {
        ctx = std::make_unique<test::GlTestContext>();
        if (!ctx->open(w, hgt)) GTEST_SKIP() << "no GL 3.3 context";
        width = w, height = hgt;
        ctx->window()->set_content_scale({1920, 1080}, ContentAspect::Keep);
        h = std::make_unique<test::ScreenHarness>();
        if (!h->has_songs()) GTEST_SKIP() << "generated charts not built";
        h->services.locale->set_language(lang, false);
        renderer = std::make_unique<CanvasRenderer>();
        ctx->window()->attach(*h->tree, *renderer, *ctx->backend());
        h->select("quorvale_drift", "HD");
    }
    void TearDown() override {
        h.reset();
        renderer.reset();
        if (ctx) ctx->close();
    }
    Image shot(const std::string& name) {
        h->tree->step(1.0 / 60.0);
        Image img = ctx->backend()->capture();
        test::keep_shot(img, name);
        return img;
    }
    // A design-space point in window pixels.
    Color at(const Image& img, float x, float y) const {
        return img.get_pixel(static_cast<int>(x * width / 1920.0f), static_cast<int>(y * height / 1080.0f));
    }
    // Fast-forwards without drawing: only the frames that are looked at are rendered.
    template <class F>
    void undrawn(F&& f) {
        auto draw = std::move(h->tree->hooks().draw);
        h->tree->hooks().draw = nullptr;
        f();
        h->tree->hooks().draw = std::move(draw);
    }
    GameScreen* play_to(double t, bool autoshot) {
        GameScreen::Options o;
        o.autoplay = true;
        o.capture_shot = autoshot;
        GameScreen* s = h->open(o);
        undrawn([&] {
            h->build(s);
            h->run_to(s, t);
        });
        return s;
    }
    void check_hud(const Image& img, GameScreen* s) {
        const Color accent = GameScreenProbe::accent(*s);
        const Color bar = at(img, 71.5f, 70.0f);  // the accent bar
        EXPECT_NEAR(bar.r, accent.r, 0.12f);
        EXPECT_NEAR(bar.g, accent.g, 0.12f);
        EXPECT_NEAR(bar.b, accent.b, 0.12f);
        // The progress fill has started at its left end, and the track is dim at its right end.
        EXPECT_GT(luma(at(img, 80.0f, 129.5f)), luma(at(img, 1830.0f, 129.5f)) + 0.2f);
        // The score's digits are bright ink somewhere in their box.
        float brightest = 0.0f;
        for (float x = 1150; x < 1850; x += 3)
            for (float y = 175; y < 235; y += 3) brightest = std::max(brightest, luma(at(img, x, y)));
        EXPECT_GT(brightest, 0.8f);
    }
    std::unique_ptr<test::GlTestContext> ctx;
    std::unique_ptr<test::ScreenHarness> h;
    std::unique_ptr<CanvasRenderer> renderer;
    int width = 0, height = 0;
};

TEST_F(PlayScreenShotsTest, HudMidSongEnglish) {
    open(1920, 1080, "en");
    GameScreen* s = play_to(30.0, false);
    const Image img = shot("hud_en_1920");
    check_hud(img, s);
    EXPECT_TRUE(GameScreenProbe::hud(*s)->autoplay_badge()->is_visible());
    EXPECT_EQ(GameScreenProbe::hud(*s)->autoplay_badge()->text(), "AUTOPLAY · DEMO");
}

TEST_F(PlayScreenShotsTest, HudMidSongChinese) {
    open(1920, 1080, "zh");
    GameScreen* s = play_to(30.0, false);
    const Image img = shot("hud_zh_1920");
    check_hud(img, s);
    EXPECT_EQ(GameScreenProbe::hud(*s)->autoplay_badge()->text(), "AUTOPLAY · 演示模式");
}

TEST_F(PlayScreenShotsTest, HudMidSongSmallWindow) {
    open(1280, 720, "en");
    GameScreen* s = play_to(30.0, false);
    check_hud(shot("hud_en_1280"), s);
}

TEST_F(PlayScreenShotsTest, PauseOverlay) {
    open(1920, 1080, "en");
    GameScreen* s = play_to(20.0, true);
    const Image before = shot("pause_before");
    GameScreenProbe::set_paused(*s, true);
    undrawn([&] { h->frames(40); });
    const Image img = shot("pause_en_1920");
    // The field is dimmed around the panel; the panel's Resume button carries the accent.
    EXPECT_LT(luma(at(img, 100, 1000)), luma(at(before, 100, 1000)) + 0.01f);
    const Rect2 resume = GameScreenProbe::pause_overlay(*s)->resume_button()->get_global_rect();
    const Color c = at(img, resume.position.x + 20, resume.position.y + resume.size.y * 0.5f);
    EXPECT_GT(luma(c), 0.15f);
    EXPECT_GT(resume.position.x, 600.0f);
    EXPECT_LT(resume.position.x + resume.size.x, 1320.0f);
}

TEST_F(PlayScreenShotsTest, ResultsAfterTheCountUpAndAToast) {
    open(1920, 1080, "en");
    GameScreen* s = play_to(1.0, true);
    undrawn([&] {
        h->run_to_end(s);
        h->frames(66 + 40);
    });  // results, then 0.67 s: the toast has entered, the score still counts
    ASSERT_TRUE(s->results_shown());
    ASSERT_NE(GameScreenProbe::toast(*s), nullptr);
    const Image toast = shot("toast_en_1920");
    Control* card = GameScreenProbe::toast(*s)->card();
    ASSERT_NE(card, nullptr);
    const Rect2 r = card->get_global_rect();
    EXPECT_FLOAT_EQ(r.position.y, 40.0f);
    // The card's panel starts 216 px from the left; left of it the results show through.
    float brightest = 0.0f;
    for (float x = 230; x < 500; x += 2)
        for (float y = 50; y < 110; y += 2) brightest = std::max(brightest, luma(at(toast, x, y)));
    EXPECT_GT(brightest, 0.5f);
    undrawn([&] { h->frames(120); });
    const Image img = shot("results_en_1920");
    EXPECT_EQ(GameScreenProbe::results(*s)->score_label()->text(), "1000000");
    // The dimmer covers the field; the panel sits in the middle.
    EXPECT_LT(luma(at(img, 40, 1040)), 0.12f);
    const Rect2 score = GameScreenProbe::results(*s)->score_label()->get_global_rect();
    float ink = 0.0f;
    for (float x = score.position.x; x < score.position.x + score.size.x; x += 3)
        for (float y = score.position.y; y < score.position.y + score.size.y; y += 3)
            ink = std::max(ink, luma(at(img, x, y)));
    EXPECT_GT(ink, 0.8f);
}

TEST_F(PlayScreenShotsTest, ResultsInASmallWindowKeepTheirLinesReadableAndInsideTheCard) {
    for (const char* lang : {"en", "zh"}) {
        SCOPED_TRACE(lang);
        open(1280, 720, lang);
        GameScreen* s = play_to(1.0, false);
        undrawn([&] {
            h->run_to_end(s);
            h->frames(66 + 160);
        });
        ASSERT_TRUE(s->results_shown());
        const Image img = shot(std::string("results_") + lang + "_1280");
        ResultsPanel* r = GameScreenProbe::results(*s);
        // Window pixels per design unit, with the card's fitting scale.
        const Rect2 card = r->panel()->get_global_rect();
        const float k = card.size.x / r->panel()->size().x * static_cast<float>(width) / 1920.0f;
        for (Label* l : {r->notes_line(), r->combo_line()}) {
            SCOPED_TRACE(l->text());
            EXPECT_GE(l->get_theme_font_size("font_size"), UiKit::MIN_FONT);
            // The line's ink reaches at least 5 window pixels from top to bottom (1 to 4 at size 10).
            const Rect2 box = l->get_global_rect();
            const int x0 = static_cast<int>(box.position.x * width / 1920.0f);
            const int x1 = static_cast<int>(box.end().x * width / 1920.0f);
            const int y0 = static_cast<int>(box.position.y * width / 1920.0f);
            const int y1 = static_cast<int>(box.end().y * width / 1920.0f);
            float ground = 1.0f;  // the darkest pixel of the box is the card under the text
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) ground = std::min(ground, luma(img.get_pixel(x, y)));
            int top = 1 << 20, bottom = -1;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (luma(img.get_pixel(x, y)) > ground + 0.15f) {
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            EXPECT_GE(bottom - top + 1, 5) << "scale " << k;
        }
        // The card's backing lies over the whole card, so the right-aligned accuracy block keeps the
        // content margin from its rim.
        const Control* backing = nullptr;
        r->panel()->walk([&](Node& n) {
            if (n.name() == "PanelBacking") backing = n.as<Control>();
        });
        ASSERT_NE(backing, nullptr);
        const Rect2 plate = backing->get_global_rect();
        EXPECT_NEAR(plate.position.x, card.position.x + 12.0f, 1.0f);
        EXPECT_NEAR(plate.end().x, card.end().x - 12.0f, 1.0f);
        const Rect2 acc = r->accuracy_label()->get_global_rect();
        EXPECT_LE(acc.end().x, plate.end().x - 40.0f);
        TearDown();
    }
}

}  // namespace
}  // namespace qv
