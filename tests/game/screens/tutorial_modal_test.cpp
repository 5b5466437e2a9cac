// The how-to-play guide: lane keys on the demo, pointer presses, repeats, touch mode, the language
// row's rebuild, closing once with the stored flag, and the timing texts taken from the judging rules.
#include "game/screens/guides/tutorial_modal.h"

#include <gtest/gtest.h>

#include "game/screens/guides/track_keys_demo.h"
#include "game/ui_kit/quorvale_button.h"
#include "panel_fixture.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_container.h"

namespace qv {
namespace {

using test::PanelHarness;
using test::PanelSetup;

// Records the key events that reach the bottom of the tree.
struct KeySink : Node {
    std::vector<int32_t> keys;
    // An entry in `keys` means that the guide let the key through; one it consumed either does not
    // arrive or arrives marked as handled.
    void _unhandled_input(InputEvent& e) override {
        if (e.kind == InputKind::Key && !e.handled) keys.push_back(e.keycode);
    }
};

// Each test calls start() itself, because the layout and the window size have to be chosen before
// the guide is built.
class TutorialModalTest : public ::testing::Test {
  protected:
    std::unique_ptr<PanelHarness> h;
    TutorialModal* guide = nullptr;
    KeySink* sink = nullptr;
    // Not reset by start(), so it counts over all the guides a test opens.
    int closed = 0;

    void start(PanelSetup setup = {}) {
        // The old harness goes first: the services of a new one must not meet its freed files.
        guide = nullptr;
        sink = nullptr;
        h.reset();
        h = std::make_unique<PanelHarness>(setup);
        h->loc().set_language("en");
        // The tree owns both nodes and the fixture only borrows them. The tests rely on the guide
        // seeing a key before the sink does.
        sink = h->tree->root()->add(std::make_unique<KeySink>());
        guide = h->tree->root()->add(std::make_unique<TutorialModal>(h->s.data()));
        guide->closed.connect_unowned([this] { ++closed; });
        h->frames(30);
    }
    // Builds the expected status from the same translations the guide uses, so a change of wording
    // breaks no test. Caps count from 0 but the text counts from 1: cap 1 with "S" is shown as
    // lane 2.
    std::string pressed_text(int i, const char* letter) {
        return h->loc().t("tutorial.demo_pressed", std::string(letter), i + 1,
                          h->loc().t(TutorialModal::side_key(i)));
    }
    QuorvaleButton* lang(std::string_view code) {
        QuorvaleButton* out = nullptr;
        guide->walk([&](Node& n) {
            // After a language change the old row can still be in the tree beside the new one
            // under the same names; skipping nodes queued for deletion finds the live button. The
            // result is null when there is none.
            if (n.name() == "Lang_" + std::string(code) && !n.is_queued_for_deletion())
                if (auto* b = n.as<QuorvaleButton>()) out = b;
        });
        return out;
    }
};

TEST_F(TutorialModalTest, ALaneKeyLightsItsCapAndNamesItsSide) {
    start();
    ASSERT_NE(guide->demo(), nullptr);
    EXPECT_EQ(guide->demo_status()->text(), h->loc().t("tutorial.demo_idle"));
    const std::string hint = guide->demo_hint()->text();
    h->key('S');
    EXPECT_TRUE(guide->demo()->held(1));
    EXPECT_EQ(guide->demo_status()->text(), pressed_text(1, "S"));
    h->key('S', false);
    EXPECT_FALSE(guide->demo()->held(1));
    // Letting go of a key leaves the hint alone, unlike a pointer release, which swaps it.
    EXPECT_EQ(guide->demo_hint()->text(), hint);
    EXPECT_TRUE(sink->keys.empty());  // consumed
    h->key('Q');                      // not a lane key: passes on
    EXPECT_EQ(sink->keys, std::vector<int32_t>{'Q'});
}

TEST_F(TutorialModalTest, ARepeatingKeyUpdatesNothing) {
    start();
    h->key('L');
    EXPECT_EQ(guide->demo_status()->text(), pressed_text(8, "L"));
    // A text the guide would never write itself: had a repeat refreshed the status, the marker
    // would be gone.
    guide->demo_status()->set_text("marker");
    h->key('L', true, true);
    h->key('L', true, true);
    EXPECT_EQ(guide->demo_status()->text(), "marker");
}

TEST_F(TutorialModalTest, PointerPressesOnTheDemoReportAndReleaseSwapsTheHint) {
    start();
    struct Side {
        int cap;
        const char* letter;
        const char* key;
    };
    for (const Side& s : {Side{0, "A", "tutorial.lane_left"}, Side{2, "D", "tutorial.lane_left"},
                          Side{3, "F", "tutorial.lane_center"}, Side{4, "G", "tutorial.lane_center"},
                          Side{5, "H", "tutorial.lane_center"}, Side{6, "J", "tutorial.lane_right"},
                          Side{8, "L", "tutorial.lane_right"}}) {
        EXPECT_EQ(TutorialModal::side_key(s.cap), s.key);
        // Emitting the row's signal directly tests the guide's answer apart from the row's hit
        // testing. Caps 0 to 2 are the left side, 3 to 5 the centre and 6 to 8 the right, so the
        // cases sit on both sides of each border.
        guide->demo()->demo_pressed.emit(s.cap);
        EXPECT_EQ(guide->demo_status()->text(), pressed_text(s.cap, s.letter));
    }
    guide->demo()->demo_released.emit(4);
    EXPECT_EQ(guide->demo_hint()->text(), h->loc().t("tutorial.demo_released"));
}

TEST_F(TutorialModalTest, TouchModeHasNoDemoAndLetsLaneKeysThrough) {
    start({.mobile_layout = true});
    // demo() is null in this layout, so callers have to check it before use.
    EXPECT_EQ(guide->demo(), nullptr);
    EXPECT_EQ(guide->close_button()->text(), h->loc().t("tutorial.close_touch"));
    h->key('G');
    EXPECT_EQ(sink->keys, std::vector<int32_t>{'G'});
}

// A tall window leaves the panel at its least size: the content scrolls inside it.
TEST_F(TutorialModalTest, ATallWindowKeepsTheLeastSizeAndTheContentScrolls) {
    start({.viewport = {1920, 2160}});
    Control* panel = nullptr;
    Control* scroll = nullptr;
    Control* column = nullptr;
    guide->walk([&](Node& n) {
        if (n.name() == "Panel") panel = n.as<Control>();
        if (n.name() == "Scroll") scroll = n.as<Control>();
        if (n.name() == "Column") column = n.as<Control>();
    });
    ASSERT_TRUE(panel && scroll && column);
    // The panel does not grow with the window, even at twice the usual height; the next check
    // shows that the column really overflows the scroll area.
    EXPECT_FLOAT_EQ(panel->size().y, TutorialModal::MIN_HEIGHT);
    EXPECT_GT(column->get_combined_minimum_size().y, scroll->size().y) << "the content is taller and scrolls";
}

TEST_F(TutorialModalTest, ChoosingALanguageRebuildsAtTheEndOfTheFrame) {
    start();
    ASSERT_NE(lang("en"), nullptr);
    EXPECT_EQ(lang("en")->variant(), "primary");
    lang("en")->pressed.emit();  // the current one: nothing
    h->frames(1);
    EXPECT_EQ(guide->builds(), 1);
    // A weak reference, because the rebuild frees this button along with the old row and a plain
    // pointer would dangle after the next frame.
    WeakRef<QuorvaleButton> ja(lang("ja"));
    ja->pressed.emit();
    // The press is still being handled by the button that a rebuild would destroy, so the work
    // waits for the end of the frame and the button outlives its own signal.
    EXPECT_EQ(guide->builds(), 1);  // not inside the switch
    EXPECT_TRUE(ja.valid());
    h->frames(1);
    EXPECT_EQ(guide->builds(), 2);
    EXPECT_FALSE(ja.valid());
    EXPECT_EQ(h->loc().code(), "ja");
    EXPECT_TRUE(h->gd().settings().values().language_chosen);
    EXPECT_EQ(lang("ja")->variant(), "primary");
    EXPECT_EQ(lang("en")->variant(), "ghost");
    // The controls are new, so the status starts from its idle text again, and the focus has to be
    // put back on the close button.
    EXPECT_EQ(guide->demo_status()->text(), h->loc().t("tutorial.demo_idle"));
    EXPECT_TRUE(guide->close_button()->has_focus());
}

TEST_F(TutorialModalTest, ClosingTwiceEmitsOneClosedAndStoresTheSeenFlag) {
    start();
    guide->close_button()->pressed.emit();
    // The guide is already closing here, yet it still takes the key; otherwise the Esc would reach
    // whatever lies below.
    h->key(Key::ESCAPE);
    // Checked before any frame has run: the flag is stored at the moment of closing, not when the
    // guide goes away.
    EXPECT_TRUE(h->s.local_store->get_value("guide", "key_table_seen", Variant(false)).as_bool());
    WeakRef<TutorialModal> ref(guide);
    h->frames(12);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ref.valid());
    EXPECT_TRUE(sink->keys.empty());  // the Esc was the guide's
}

TEST_F(TutorialModalTest, ALanguageChangeWhileClosingIsIgnored) {
    start();
    guide->close_modal();
    // A rebuild now would make fresh controls in a guide that is about to be freed, so the build
    // count stays at 1 and the closing runs to its end.
    h->loc().set_language("de");
    h->frames(1);
    EXPECT_EQ(guide->builds(), 1);
    h->frames(12);
    EXPECT_EQ(closed, 1);
}

// No fixture is needed, since window_text() is static and works from its arguments alone.
TEST(TutorialModalTiming, WindowsComeFromTheJudgingRulesAndTheAssist) {
    struct Case {
        int grade;
        double assist;
        bool touch;
        const char* text;
    };
    // The assist is in seconds and is added to the window, and touch adds 5 ms more: grade 2 with
    // 0.02 on touch gives 145 + 20 + 5 = 170 ms. A negative assist narrows it: 145 - 15 = 130 ms.
    for (const Case& c :
         {Case{0, 0.0, false, "±48 ms"}, Case{1, 0.0, false, "±96 ms"}, Case{2, 0.0, false, "±145 ms"},
          Case{0, 0.02, false, "±68 ms"}, Case{2, -0.015, false, "±130 ms"}, Case{1, 0.0, true, "±101 ms"},
          Case{2, 0.02, true, "±170 ms"}})
        EXPECT_EQ(TutorialModal::window_text(c.grade, c.assist, c.touch), c.text)
            << c.grade << " " << c.assist << " " << c.touch;
}

TEST_F(TutorialModalTest, TheShownWindowsFollowTheCurrentAssist) {
    start();
    h->gd().settings().set_setting(SettingKey::Assist, Assist::Loose);
    h->loc().set_language("zh");  // any rebuild reads the assist again
    h->frames(2);
    std::vector<std::string> shown;
    guide->walk([&](Node& n) {
        // Labels of the earlier build may still await deletion and would double the list. The walk
        // meets the windows in grade order, so with Loose adding 20 ms they read 48 + 20, 96 + 20
        // and 145 + 20.
        if (auto* l = n.as<Label>(); l && !n.is_queued_for_deletion() && l->text().rfind("±", 0) == 0)
            shown.push_back(l->text());
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"±68 ms", "±116 ms", "±165 ms"}));
}

TEST_F(TutorialModalTest, TheFooterButtonIsReachedByScrollingInLongLanguages) {
    // Russian and German wrap the explanations onto more lines than the least panel height holds:
    // the panel keeps its size and the footer comes into view at the end of the scroll.
    for (const char* code : {"en", "ru", "de", "th"}) {
        SCOPED_TRACE(code);
        // Every language gets a fresh guide; start() sets English, so the language has to be
        // chosen after it.
        start();
        h->loc().set_language(code);
        h->frames(6);
        ScrollContainer* scroll = nullptr;
        const QuorvaleButton* got = nullptr;
        guide->walk([&](Node& n) {
            if (n.is_queued_for_deletion()) return;
            if (auto* s = n.as<ScrollContainer>()) scroll = s;
            if (auto* b = n.as<QuorvaleButton>(); b && b->text() == h->loc().t("tutorial.got_it")) got = b;
        });
        ASSERT_NE(scroll, nullptr);
        ASSERT_NE(got, nullptr);
        // Far beyond any content height; the scroll stops at its end, which is where the footer
        // lies.
        scroll->set_scroll_vertical(1 << 20);
        h->frames(2);
        const Rect2 view = scroll->get_global_rect(), button = got->get_global_rect();
        // Half a pixel is allowed for rounding in the layout.
        EXPECT_LE(button.end().y, view.end().y + 0.5f);
        EXPECT_GE(button.position.y, view.position.y);
        // The panel lies inside the window.
        const Rect2 panel = guide->panel_box()->get_global_rect();
        EXPECT_GE(panel.position.y, 0.0f);
        EXPECT_LE(panel.end().y, 1080.0f);
    }
}

}  // namespace
}  // namespace qv
