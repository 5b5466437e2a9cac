// The results overlay: which tag chips a result shows, the prewarmed overlay staying inert, the
// actions locked until the count-up ends, each choice once, the distribution bar and the record box.
#include "game/screens/play/results_panel.h"
#include "game/screens/shell/field_wiring.h"

#include <gtest/gtest.h>

#include "game/ui_kit/quorvale_button.h"
#include "platform/input/key.h"
#include "platform/ui/label.h"
#include "screen_fixture.h"

namespace qv {
namespace {

// Accuracy and score follow from ap alone, and the flags are not checked against the counts, so a
// caller has to pass ones that agree. The combo is the sum of all hits: 40, 5 and 3 give 48.
PlayResult make(bool ap, bool pm, bool fc, int p = 10, int g = 0, int gd = 0, int m = 0) {
    PlayResult r;
    r.ap = ap, r.pm = pm, r.fc = fc;
    r.perfect = p, r.great = g, r.good = gd, r.miss = m;
    r.acc = ap ? 100.0 : 95.0;
    r.score = ap ? 1000000 : 950000;
    r.max_combo = p + g + gd;
    return r;
}

TEST(ResultsPanelChipsTest, OneResultChipAndTheAutoplayChip) {
    struct Case {
        bool ap, pm, fc, demo;
        std::vector<std::string> keys;
    };
    // The first row sets fc as well and still expects just the AP chip: ap and pm each win over
    // fc. The autoplay chip is added after the result's own chip and never replaces it.
    const Case cases[] = {
        {true, false, true, false, {"results.tag_ap"}},
        {false, true, true, false, {"results.tag_pm"}},
        {false, false, true, false, {"results.tag_fc"}},
        {false, false, false, false, {"results.tag_complete"}},
        {true, false, true, true, {"results.tag_ap", "results.tag_autoplay"}},
        {false, false, false, true, {"results.tag_complete", "results.tag_autoplay"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResultsPanel::chip_keys(make(c.ap, c.pm, c.fc), c.demo), c.keys)
            << c.ap << c.pm << c.fc << c.demo;
}

class ResultsPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!h.has_songs()) GTEST_SKIP() << "generated charts not built";
        h.services.locale->set_language("en", false);
    }
    // Adds an inert overlay with its three signals counted; a test then calls present() to bring
    // it to life. Each call adds another overlay to the host, so a test that loops has to remove
    // the old one.
    ResultsPanel* prewarmed() {
        auto p = std::make_unique<ResultsPanel>(h.services.data(), ui);
        p->configure(PlayResult{}, "EZ", false, false);
        // Set before the overlay enters the tree, so that it is not live even for one frame.
        p->set_prewarm_only(true);
        ResultsPanel* r = h.host->add(std::move(p));
        r->retry_pressed.connect_unowned([this] { ++retry; });
        r->next_pressed.connect_unowned([this] { ++next; });
        r->menu_pressed.connect_unowned([this] { ++menu; });
        h.frames(1);
        return r;
    }
    // Collects label texts in the order of the walk, which the exact comparisons below depend on.
    std::vector<std::string> texts(Node* box) {
        std::vector<std::string> out;
        box->walk([&](Node& n) {
            if (auto* l = n.as<Label>()) out.push_back(l->text());
        });
        return out;
    }
    // Declared before ui, whose initialiser reads the harness's services.
    test::ScreenHarness h;
    FieldUi ui = FieldWiring::field_ui(h.services.data());  // as the play screen lends it
    int retry = 0, next = 0, menu = 0;
};

TEST_F(ResultsPanelTest, APrewarmedOverlayShowsNothingAndCatchesNothing) {
    ResultsPanel* r = prewarmed();
    EXPECT_FALSE(r->is_visible());
    EXPECT_EQ(r->mouse_filter(), MouseFilter::Ignore);
    // About 3.3 s, well past the 1.69 s a count-up takes, so a running animation would have moved
    // the score.
    h.frames(200);
    EXPECT_EQ(r->shown_score(), 0.0);
    h.key(Key::ENTER);
    h.frames(1);
    EXPECT_EQ(retry, 0);
}

TEST_F(ResultsPanelTest, ActionsUnlockAfterTheCountUpAndChooseOnce) {
    ResultsPanel* r = prewarmed();
    r->present(make(false, false, true, 40, 5, 3, 0), "EZ", false, false);
    // 1.69 s after the animation starts (one frame after present).
    h.frames(1);
    h.frames(100);  // 1.67 s
    EXPECT_FALSE(r->input_ready());
    for (QuorvaleButton* b : r->buttons()) EXPECT_TRUE(b->is_disabled());
    // Pressed while the actions are locked: the key has to be dropped.
    h.key(Key::ENTER);
    h.frames(1);
    h.key(Key::ENTER, false);
    EXPECT_EQ(retry, 0);
    // The animation has run 101 frames, 1.68 s, and these two bring it to 1.72 s, past the 1.69 s
    // mark.
    h.frames(2);
    EXPECT_TRUE(r->input_ready());
    // The score is padded to seven digits.
    EXPECT_EQ(r->score_label()->text(), "0950000");
    h.key('N');
    h.frames(1);
    // The first choice has dismissed the overlay, so a second key must not reach the menu action.
    h.key(Key::ESCAPE);
    h.frames(1);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(menu, 0);
    EXPECT_TRUE(r->dismissed());
}

TEST_F(ResultsPanelTest, EveryKeyChoosesItsAction) {
    struct Case {
        int32_t key;
        int retry, next, menu;
    };
    // The right arrow is left out: with the focus on Retry the GUI's arrow navigation takes it.
    const Case cases[] = {{Key::ENTER, 1, 0, 0},
                          {Key::KP_ENTER, 1, 0, 0},
                          {'N', 0, 1, 0},
                          {Key::ESCAPE, 0, 0, 1},
                          {'Q', 0, 0, 0}};
    for (const Case& c : cases) {
        // The counters belong to the fixture and are shared by every overlay the loop makes.
        retry = next = menu = 0;
        ResultsPanel* r = prewarmed();
        r->present(make(true, false, true), "EZ", false, false);
        // 130 frames are about 2.2 s, past the count-up, so the actions are unlocked.
        h.frames(130);
        h.key(c.key);
        h.frames(1);
        h.key(c.key, false);
        h.frames(1);
        EXPECT_EQ(retry, c.retry) << c.key;
        EXPECT_EQ(next, c.next) << c.key;
        EXPECT_EQ(menu, c.menu) << c.key;
        // Otherwise the next key would also meet this overlay.
        h.host->remove_child(r);
    }
}

TEST_F(ResultsPanelTest, DistributionHasASegmentPerNonZeroCount) {
    ResultsPanel* r = prewarmed();
    r->present(make(false, false, true, 30, 6, 4, 0), "EZ", false, false);
    EXPECT_EQ(r->distribution()->child_count(), 3);  // no red segment for zero misses
    // A second present() on the same overlay has to replace the segments; appending would give
    // four.
    r->present(make(true, false, true, 30), "EZ", false, false);
    EXPECT_EQ(r->distribution()->child_count(), 1);
    // Gives the counts time to reach their final values before the labels are read.
    h.frames(60);
    EXPECT_EQ(r->stat_label(0)->text(), "30");
    EXPECT_EQ(r->stat_label(3)->text(), "0");
}

TEST_F(ResultsPanelTest, RecordBoxTexts) {
    h.services.locale->set_language("zh", false);
    ResultsPanel* r = prewarmed();
    // The last two arguments of present() are the new-record flag and the autoplay flag.
    r->present(make(false, false, true), "EZ", true, false);
    const auto rec = texts(r->record_box());
    EXPECT_NE(std::find(rec.begin(), rec.end(), "NEW RECORD  ·  新纪录"), rec.end());
    EXPECT_NE(std::find(rec.begin(), rec.end(), "最佳成绩已更新"), rec.end());
    r->present(make(false, false, true), "EZ", false, false);
    const auto best = texts(r->record_box());
    // The scratch save holds no earlier score, so the best reads as seven zeros.
    EXPECT_NE(std::find(best.begin(), best.end(), "PERSONAL BEST  0000000"), best.end());
    r->present(make(false, false, true), "EZ", false, true);
    const auto demo = texts(r->record_box());
    // With autoplay the box holds this one line, with no best score beside it; the ASSERT also
    // guards the index below.
    ASSERT_EQ(demo.size(), 1u);
    EXPECT_EQ(demo[0], "AUTOPLAY · 演示成绩不计入存档");
    const auto tags = texts(r->tag_row());
    EXPECT_EQ(tags, (std::vector<std::string>{"FC  FULL COMBO", "AUTOPLAY"}));
}

TEST_F(ResultsPanelTest, ARankIsTakenFromTheAccuracyWhenMissing) {
    ResultsPanel* r = prewarmed();
    PlayResult res = make(false, false, false);
    res.acc = 97.5;
    // With no rank in the result, present() has to work one out from the accuracy: 97.5 gives an
    // A.
    res.rank.clear();
    r->present(res, "EZ", false, false);
    EXPECT_EQ(r->medallion()->rank(), "A");
}

}  // namespace
}  // namespace qv
