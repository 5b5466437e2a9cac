// The HUD's rules and its behaviour on a built play screen: pop-up drop, timing and time texts, the
// countdown, safe-area pads, the combo block and the progress bar's least width.
#include "game/screens/play/play_hud.h"

#include <gtest/gtest.h>

#include "platform/ui/color_rect.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "screen_fixture.h"

namespace qv {
namespace {

// Offsets under one millisecond give no text. Others are rounded to whole milliseconds with halves
// going away from zero, so 12.5 becomes +13 and -12.5 becomes -13, and the sign is written in both
// directions.
TEST(PlayHudRulesTest, TimingLineText) {
    struct Case {
        double delta;
        const char* text;
    };
    const Case cases[] = {{0.0004, ""},     {-0.0009, ""},      {0.012, "+12 ms"},  {-0.030, "-30 ms"},
                          {0.001, "+1 ms"}, {0.0125, "+13 ms"}, {-0.0125, "-13 ms"}};
    for (const Case& c : cases) EXPECT_EQ(PlayHud::timing_text(c.delta), c.text) << c.delta;
}

// Seconds are cut, not rounded: 125.9 is 2 min 5 s. A clock before the song's start reads as
// 00:00, and minutes run on past 59 instead of turning into hours.
TEST(PlayHudRulesTest, TimeText) {
    EXPECT_EQ(PlayHud::time_text(61.2, 125.9), "01:01 / 02:05");
    EXPECT_EQ(PlayHud::time_text(-3.0, 91.6), "00:00 / 01:31");
    EXPECT_EQ(PlayHud::time_text(0.99, 59.99), "00:00 / 00:59");
    EXPECT_EQ(PlayHud::time_text(3600.0, 3600.0), "60:00 / 60:00");
}

TEST(PlayHudRulesTest, CountdownText) {
    struct Case {
        double now, first;
        const char* text;
    };
    // The digit is the time left rounded up: at 7.99 with a first note at 10.0, 2.01 s are left
    // and give 3, while at 8.0 exactly 2 s give 2. More than 3 s ahead shows nothing. GO holds
    // from the note itself until 0.75 s after it, with that end left out.
    const Case cases[] = {
        {6.99, 10.0, ""},
        {7.0, 10.0, "3"},
        {7.99, 10.0, "3"},
        {8.0, 10.0, "2"},
        {9.0, 10.0, "1"},
        {9.999, 10.0, "1"},
        {10.0, 10.0, "GO"},
        {10.749, 10.0, "GO"},
        {10.75, 10.0, ""},
        // A first note at 1.5 s shows only the last digits from clock 0.
        {0.0, 1.5, "2"},
        {0.49, 1.5, "2"},
        {0.5, 1.5, "1"},
        {1.5, 1.5, "GO"},
        {2.25, 1.5, ""},
        {0.0, 2.0, "2"},
        {1.0, 2.0, "1"},
        {2.0, 2.0, "GO"},
        {2.75, 2.0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayHud::countdown_text(c.now, c.first), c.text) << c.now << " " << c.first;
}

TEST(PlayHudRulesTest, JudgementAnimationCurve) {
    EXPECT_NEAR(PlayHud::judge_scale(0.0), 1.24, 1e-12);
    EXPECT_NEAR(PlayHud::judge_scale(0.13), 1.0, 1e-12);
    // A straight line would be at 1.12 here, half of the way from 1.24 to 1.0, so an ease-out has
    // to be below it.
    EXPECT_LT(PlayHud::judge_scale(0.065), 1.24 - 0.24 * 0.5);  // ease-out: past half way at half time
    EXPECT_EQ(PlayHud::judge_alpha(0.38), 1.0);
    // A straight fade from 0.39 to 0.64 passes 0.5 at 0.515, the middle of its 0.25 s.
    EXPECT_NEAR(PlayHud::judge_alpha(0.515), 0.5, 1e-12);
    EXPECT_EQ(PlayHud::judge_alpha(0.64), 0.0);
}

TEST(PlayHudRulesTest, SafeAreaPads) {
    const Vec2 size{1920, 1080};
    const Rect2 window{{0, 0}, {1920, 1080}};
    // Desktop: no pads at all.
    EXPECT_EQ(PlayHud::safe_pad(false, window, Rect2{{40, 0}, {1880, 1080}}, size), SafePad{});
    // 40 px cut off the left: 40 / 1920 x 1920 + 18.
    const SafePad left = PlayHud::safe_pad(true, window, Rect2{{40, 0}, {1880, 1080}}, size);
    // With nothing cut off the top or bottom, the fixed margins of 12 and 8 remain.
    EXPECT_FLOAT_EQ(left.x, 58.0f);
    EXPECT_FLOAT_EQ(left.y, 12.0f);
    EXPECT_FLOAT_EQ(left.bottom, 8.0f);
    // Ratios are capped: 0.1 across, 0.06 down; the bottom alone gives the safe bottom.
    const SafePad big = PlayHud::safe_pad(true, window, Rect2{{300, 100}, {1320, 800}}, size);
    // Left: 300 / 1920 = 0.156, capped at 0.1, gives 192 + 18 = 210. Top: 100 / 1080 = 0.093,
    // capped at 0.06, gives 64.8 + 12 = 76.8. Bottom: the area ends at 900, so 180 / 1080 = 0.167
    // is capped too and gives 64.8 + 8 = 72.8.
    EXPECT_FLOAT_EQ(big.x, 0.1f * 1920 + 18);
    EXPECT_FLOAT_EQ(big.y, 0.06f * 1080 + 12);
    EXPECT_FLOAT_EQ(big.bottom, 0.06f * 1080 + 8);
    // No window size or no overlap: zero.
    EXPECT_EQ(PlayHud::safe_pad(true, Rect2{{0, 0}, {0, 0}}, window, size), SafePad{});
    EXPECT_EQ(PlayHud::safe_pad(true, window, Rect2{{3000, 0}, {100, 100}}, size), SafePad{});
}

class PlayHudScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!h.has_songs()) GTEST_SKIP() << "generated charts not built";
        h.select("quorvale_drift", "EZ");
        s = h.open();
        h.build(s);
        // Checked before the HUD pointer is fetched, so that the tests work on a screen that has
        // finished building.
        ASSERT_FALSE(s->is_building());
        hud = GameScreenProbe::hud(*s);
    }
    test::ScreenHarness h;
    GameScreen* s = nullptr;
    PlayHud* hud = nullptr;
};

TEST_F(PlayHudScreenTest, APopupInsideTheGapIsDroppedNotQueued) {
    h.run_to(s, 10.0);
    ASSERT_TRUE(hud->popup("PERFECT", Color(0, 1, 1), 0.0, 0));
    h.frames(12);  // 0.2 s
    // At 0.2 s the call reports false and leaves both the text and the grade of the first pop-up
    // in place; at 0.4 s the next one is accepted.
    EXPECT_FALSE(hud->popup("MISS", Color(1, 0, 0), 0.0, 3));
    EXPECT_EQ(hud->judge_label()->text(), "PERFECT");
    EXPECT_EQ(hud->judge_grade(), 0);
    h.frames(12);  // 0.4 s after the first
    EXPECT_TRUE(hud->popup("GOOD", Color(1, 1, 0), 0.012, 2));
    EXPECT_EQ(hud->judge_label()->text(), "GOOD");
    // The offset of 0.012 s passed to popup() ends up as the timing line.
    EXPECT_EQ(hud->judge_sub()->text(), "+12 ms");
}

// The feed is filled by hand and the labels are read right after each call with no tree step
// between, so they show this feed and not the one from the running play.
TEST_F(PlayHudScreenTest, ComboBlockShowsFromTwo) {
    PlayHud::Feed feed;
    double pop = 0, flash = 0;
    feed.combo = 1;
    hud->update_hud(1.0, 0.016, feed, pop, flash);
    EXPECT_FALSE(hud->combo_block()->is_visible());
    feed.combo = 2;
    hud->update_hud(1.0, 0.016, feed, pop, flash);
    EXPECT_TRUE(hud->combo_block()->is_visible());
    EXPECT_EQ(hud->combo_label()->text(), "2");
}

TEST_F(PlayHudScreenTest, AccuracyLeavesOutThePendingWeightOfALongNote) {
    PlayHud::Feed feed;
    double pop = 0, flash = 0;
    hud->update_hud(1.0, 0.016, feed, pop, flash);
    // With nothing resolved yet there is nothing to divide by, and accuracy stands at full.
    EXPECT_EQ(hud->acc_label()->text(), "100.00%");
    feed.total = 10;
    // Accuracy is (earned - pending) / resolved, here (2.5 - 0.5) / 2 = 100%. The score does count
    // the pending weight: 2.5 / 10 of 1000000 is 250000, padded to seven digits.
    feed.resolved = 2;
    feed.earned = 2.5;  // a hold head earned 0.5 not yet resolved
    feed.pending = 0.5;
    hud->update_hud(1.0, 0.016, feed, pop, flash);
    EXPECT_EQ(hud->acc_label()->text(), "100.00%");
    EXPECT_EQ(hud->score_label()->text(), "0250000");
    feed.pending = 0.0;
    // Nothing is pending now, so 1.72 / 2 = 86%.
    feed.earned = 1.72;
    hud->update_hud(1.0, 0.016, feed, pop, flash);
    EXPECT_EQ(hud->acc_label()->text(), "86.00%");
}

TEST_F(PlayHudScreenTest, TheCountdownRunsOnTheClockAndTheIntroFades) {
    const double first = s->field().chart().first_note_time();
    // Keeps the clock at first - 0.5 above zero, so the run below has a moment to stop at.
    ASSERT_GT(first, 0.6);
    h.run_to(s, first - 0.5);
    EXPECT_TRUE(hud->countdown()->is_visible());
    EXPECT_EQ(hud->countdown()->text(), "1");
    h.run_to(s, first + 0.1);
    EXPECT_EQ(hud->countdown()->text(), "GO");
    // One second after the note is past the 0.75 s for which GO is shown.
    h.run_to(s, first + 1.0);
    EXPECT_FALSE(hud->countdown()->is_visible());
    // An early first note would stop the clock too soon for the intro: with a note at 1.5 s the
    // run goes on to 3.2 instead of 2.5.
    h.run_to(s, std::max(first + 1.0, 3.2));
    EXPECT_FALSE(hud->intro()->is_visible());
}

TEST_F(PlayHudScreenTest, HintsShowOncePerTypeAndAPauseHidesThem) {
    h.run_to(s, 0.1);
    EXPECT_TRUE(hud->hint_panel()->is_visible());
    EXPECT_NE(hud->hint_label()->text(), "");
    GameScreenProbe::set_paused(*s, true);
    EXPECT_FALSE(hud->hint_panel()->is_visible());
    GameScreenProbe::set_paused(*s, false);
    // Half a second of unpaused play gives the hint the chance to return.
    h.frames(30);
    EXPECT_FALSE(hud->hint_panel()->is_visible());  // cut short by the pause, it does not come back
}

TEST_F(PlayHudScreenTest, DesktopBottomBandAndJudgementPlacement) {
    // The band starts at 846 and the key rail at 932, both measured up from the bottom of the
    // 1080-unit screen; the rail is half the screen's width.
    EXPECT_FLOAT_EQ(hud->band_top(), 1080.0f - 234.0f);
    const Rect2 j = hud->judge_label()->get_global_rect();
    EXPECT_FLOAT_EQ(j.position.x, 72.0f);
    EXPECT_FLOAT_EQ(j.position.y, 300.0f);
    const Rect2 rail = hud->key_rail()->get_global_rect();
    EXPECT_FLOAT_EQ(rail.position.y, 1080.0f - 148.0f);
    EXPECT_FLOAT_EQ(rail.size.x, 960.0f);
    // The fixture opens the screen with default options, without automatic play.
    EXPECT_FALSE(hud->autoplay_badge()->is_visible());
}

}  // namespace
}  // namespace qv
