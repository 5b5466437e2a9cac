// The achievement toast: which ids it shows, its timing card by card, and pushes while it shows.
#include "game/screens/shell/achievement_toast.h"

#include <gtest/gtest.h>

#include "platform/ui/label.h"
#include "screen_fixture.h"

namespace qv {
namespace {

// The harness owns the toast, and the fixture keeps a plain pointer to it. The signal handler
// counts reports in `all`, so a test can tell one report from none or several.
class AchievementToastTest : public ::testing::Test {
  protected:
    void SetUp() override {
        toast = h.host->add(std::make_unique<AchievementToast>(h.services.data()));
        toast->all_shown.connect_unowned([this] {
            ++all;
            all_at = h.tree->time();
        });
        h.frames(1);
    }
    // Steps in 10 ms frames until `all_shown` or `limit` seconds.
    double run_until_all(double limit) {
        // Returns the time taken. If the signal never comes, the result is about `limit`, which
        // the callers' comparisons reject.
        const double start = h.tree->time();
        while (all == 0 && h.tree->time() - start < limit) h.tree->step(0.01);
        return h.tree->time() - start;
    }
    test::ScreenHarness h;
    AchievementToast* toast = nullptr;
    int all = 0;
    double all_at = 0.0;
};

// Empty, underscored and unknown ids are dropped. The one left is shown at once, so it no longer
// counts as queued.
TEST_F(AchievementToastTest, OnlyKnownIdsShow) {
    toast->push({"", "_hidden", "no_such_thing", "first_clear"});
    EXPECT_TRUE(toast->showing());
    EXPECT_EQ(toast->queued(), 0u);
    ASSERT_NE(toast->card(), nullptr);
    const double t = run_until_all(10.0);
    EXPECT_NEAR(t, 4.35, 0.03);
    EXPECT_EQ(all, 1);
}

// The report comes from inside push, before another frame runs.
TEST_F(AchievementToastTest, NothingToShowReportsAtOnce) {
    toast->push({"", "_x"});
    EXPECT_EQ(all, 1);
    EXPECT_FALSE(toast->showing());
}

// Equal ids are not merged: 3 * 4.35 = 13.05 s.
TEST_F(AchievementToastTest, ThreeCardsTakeThirteenSeconds) {
    toast->push({"first_clear", "first_clear", "first_clear"});
    const double t = run_until_all(20.0);
    EXPECT_NEAR(t, 13.05, 0.05);
}

TEST_F(AchievementToastTest, ACardSlidesInToFortyAndOut) {
    toast->push({"first_clear"});
    Control* card = toast->card();
    ASSERT_NE(card, nullptr);
    // The card starts above the screen edge and rests at 40 within 0.4 s.
    EXPECT_FLOAT_EQ(card->position().y, -88.0f);
    for (int i = 0; i < 40; ++i) h.tree->step(0.01);
    EXPECT_FLOAT_EQ(card->position().y, 40.0f);
    EXPECT_FLOAT_EQ(card->modulate().a, 1.0f);
    bool name_shown = false;
    card->walk([&](Node& n) {
        if (auto* l = n.as<Label>()) name_shown |= !l->text().empty();
    });
    EXPECT_TRUE(name_shown);
}

TEST_F(AchievementToastTest, APushWhileShowingQueues) {
    toast->push({"first_clear"});
    for (int i = 0; i < 100; ++i) h.tree->step(0.01);
    toast->push({"first_clear"});
    EXPECT_EQ(toast->queued(), 1u);
    // The second push comes 1.0 s into the first card, so the time measured from here plus 1.0
    // must equal two full cards, 2 * 4.35 = 8.7.
    const double t = run_until_all(20.0);
    EXPECT_NEAR(t + 1.0, 8.7, 0.05);
}

}  // namespace
}  // namespace qv
