// The play field's effects as the real play screen drives them through its own frames (only tree
// steps, nothing called by hand): a hit's ring grows and is gone after its lifetime; a miss leaves a
// crack that fades out.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>

#include "game/field/fx_layer.h"
#include "platform/text/text_case.h"
#include "platform/ui/label.h"
#include "screen_fixture.h"

namespace qv {
namespace {

constexpr double DT = 1.0 / 60.0;

class PlayFeedbackTest : public ::testing::Test {
  protected:
    // The effects come from a real chart's notes, so without generated charts there is nothing to
    // drive them and the test is skipped.
    void SetUp() override {
        if (!h.has_songs()) GTEST_SKIP() << "generated charts not built";
        h.select("quorvale_drift", "EZ");
    }
    test::ScreenHarness h;
};

TEST_F(PlayFeedbackTest, AHitsRingGrowsAndIsGoneAfterItsLifetime) {
    GameScreen::Options o;
    o.autoplay = true;
    GameScreen* s = h.open(o);
    h.build(s);
    ASSERT_NE(GameScreenProbe::fx(*s), nullptr);
    const FxLayer& fx = *GameScreenProbe::fx(*s);
    // The first new ring: a record one frame into its life.
    std::vector<FxLayer::Ring> track;
    // Runs at most 3600 frames, 60 s of play, and stops at the first frame that shows a new ring.
    for (int f = 0; f < 60 * 60 && track.empty(); ++f) {
        h.frames(1, DT);
        // Life counts down, so a ring seen after its first frame has RING_LIFE - DT left. The 1e-9
        // slack lets that exact value pass the strict comparison, while a ring two frames old
        // falls short by a whole DT.
        for (const FxLayer::Ring& r : fx.rings())
            if (r.life > FxLayer::RING_LIFE - DT - 1e-9) track.push_back(r);
        // Several rings may appear in the same frame; the first one is followed.
        if (track.size() > 1) track.resize(1);
    }
    ASSERT_EQ(track.size(), 1u) << "no ring in the first minute of an automatic play";
    const FxLayer::Ring start = track[0];
    EXPECT_GT(start.radius, 14.0) << "aged by its first frame";
    // Starts at 1 because the frame that found the ring already counts.
    int frames_alive = 1;
    double last_radius = start.radius;
    for (int f = 0; f < 60; ++f) {
        h.frames(1, DT);
        // Looked up afresh each frame, since the list may change between steps. A ring carries no
        // id here, so it is known by its position, its full radius and the life it should have
        // left: start.life - DT at f = 0, start.life - 2 * DT at f = 1.
        const FxLayer::Ring* same = nullptr;
        for (const FxLayer::Ring& r : fx.rings())
            if (r.pos == start.pos && r.max_radius == start.max_radius &&
                std::abs(r.life - (start.life - (f + 1) * DT)) < 1e-6)
                same = &r;
        if (!same) break;
        ++frames_alive;
        EXPECT_GT(same->radius, last_radius) << "frame " << f;
        EXPECT_LE(same->radius, same->max_radius);
        last_radius = same->radius;
    }
    // Growth is measured from the radius of 14: with a max_radius of 64, the last radius seen has
    // to exceed 14 + 0.8 * 50 = 54.
    EXPECT_GT(last_radius, 14.0 + 0.8 * (start.max_radius - 14.0)) << "it grew most of the way out";
    // Frames are whole steps, so the measured time may differ from the lifetime by up to one and a
    // half of them, 25 ms.
    EXPECT_NEAR(frames_alive * DT, FxLayer::RING_LIFE, 1.5 * DT) << "gone after its lifetime";
}

TEST_F(PlayFeedbackTest, AMissLeavesACrackThatFades) {
    GameScreen* s = h.open();  // nobody plays: the first note is missed
    h.build(s);
    ASSERT_NE(GameScreenProbe::fx(*s), nullptr);
    const FxLayer& fx = *GameScreenProbe::fx(*s);
    std::vector<FxLayer::Crack> track;
    for (int f = 0; f < 60 * 60 && track.empty(); ++f) {
        h.frames(1, DT);
        for (const FxLayer::Crack& c : fx.cracks())
            if (c.life > FxLayer::CRACK_LIFE - DT - 1e-9) track.push_back(c);
        if (track.size() > 1) track.resize(1);
    }
    ASSERT_EQ(track.size(), 1u) << "no crack in the first minute of an unplayed play";
    const FxLayer::Crack start = track[0];
    int frames_alive = 1;
    // With the first sighting this counts at most 61 frames, so a crack that did not go away would
    // measure about 1.02 s.
    for (int f = 0; f < 60; ++f) {
        h.frames(1, DT);
        bool same = false;
        // Matched like a ring, by what stays constant, here the origin and the points, together
        // with the life expected at this frame.
        for (const FxLayer::Crack& c : fx.cracks())
            if (c.origin == start.origin && c.points == start.points &&
                std::abs(c.life - (start.life - (f + 1) * DT)) < 1e-6)
                same = true;
        if (!same) break;
        ++frames_alive;
    }
    EXPECT_NEAR(frames_alive * DT, FxLayer::CRACK_LIFE, 1.5 * DT) << "faded out after its lifetime";
}

// Every text the HUD shows this frame.
void collect_texts(const Node& n, std::set<std::string>& out) {
    // Labels hidden by themselves or by an ancestor are left out, but their children are still
    // visited. The set keeps one copy of a text however many frames show it.
    if (const auto* l = dynamic_cast<const Label*>(&n); l && l->is_visible_in_tree()) out.insert(l->text());
    for (const auto& c : n.children()) collect_texts(*c, out);
}

// A null entry in the table means that the expected text comes from the locale itself instead of a
// literal, as for the Korean grade and hold title.
TEST_F(PlayFeedbackTest, PopupsSpeakThePlayersLanguage) {
    struct Case {
        const char* lang;
        const char* perfect;
        const char* hold;
        const char* trace;
        const char* brk;
        const char* combo;
    } cases[] = {{"zh", "完美", "长按", "描线", "断连", "25 COMBO"},
                 {"en", "PERFECT", "HOLD", "TRACE", "BREAK", "25 COMBO"},
                 {"ko", nullptr, nullptr, "트레이스", "브레이크", "25 콤보"}};
    Locale& loc = *h.services.locale;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        loc.set_language(c.lang, false);
        // One event serves all four calls: combo supplies the 25 in the combo text, and the note
        // kind makes LongTitle give the trace title.
        PlayEvent e;
        e.combo = 25;
        e.note_kind = NoteKind::Trace;
        EXPECT_EQ(GameScreen::popup_text(HitFeedback::Popup::Trace, e), c.trace);
        EXPECT_EQ(GameScreen::popup_text(HitFeedback::Popup::Break, e), c.brk);
        EXPECT_EQ(GameScreen::popup_text(HitFeedback::Popup::Combo, e), c.combo);
        EXPECT_EQ(GameScreen::popup_text(HitFeedback::Popup::LongTitle, e),
                  to_upper_text(loc.t("tutorial.note_trace_title")));

        // What an automatic play shows: the grade names and the hold title, in this language.
        GameScreen::Options o;
        o.autoplay = true;
        GameScreen* s = h.open(o);
        h.build(s);
        std::set<std::string> seen;
        // Pop-ups come and go, so texts are gathered on every frame. The loop ends at a combo of
        // 30 or after 5400 frames, 90 s.
        for (int f = 0; f < 60 * 90 && s->loop()->tally().combo() < 30; ++f) {
            h.frames(1, DT);
            collect_texts(*GameScreenProbe::hud(*s), seen);
        }
        const std::string perfect = c.perfect ? c.perfect : loc.judge_name(0);
        const std::string hold = c.hold ? c.hold : to_upper_text(loc.t("tutorial.note_hold_title"));
        EXPECT_TRUE(seen.count(perfect)) << perfect;
        EXPECT_TRUE(seen.count(hold)) << hold;
        // Catches an English title left in place in another language.
        if (std::string(c.lang) != "en") {
            EXPECT_FALSE(seen.count("HOLD"));
        }
        // Takes this screen out before the next language opens its own.
        h.host->remove_child(s);
    }
}

}  // namespace
}  // namespace qv
