// The main scene's start-up: the exact log marks, the start-up chain over stored states, switches and
// arguments, and the minor-mode rest reminder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/shell/uitest_registry.h"
#include "game/screens/startup/age_gate.h"
#include "game/screens/startup/first_run_setup.h"
#include "game/screens/startup/onboarding_prompt.h"
#include "game/screens/startup/privacy_consent.h"
#include "game/screens/startup/rest_notice.h"
#include "game/ui_kit/quorvale_button.h"
#include "main_rig.h"
#include "platform/core/heap_policy.h"
#include "platform/core/log.h"
#include "platform/input/key.h"
#include "platform/ui/label.h"

namespace qv {
namespace {

using test::MainRig;

bool age_blocked(const AgeGate& g) {
    return g.stage() == AgeGate::Stage::Blocked;
}

// The gate's own buttons, as the player presses them: 12 or older at once; 6 to 11 through the
// guardian's consent on the next stage.
void choose_adult(AgeGate& g) {
    g.buttons().at(0)->pressed.emit();
}
// The buttons are fetched again after the frame because the gate is then on another stage, where
// index 0 gives the consent. A failed ASSERT leaves only this helper; the calling test goes on.
void choose_minor(MainRig& rig, AgeGate& g) {
    g.buttons().at(1)->pressed.emit();
    rig.frames(1);
    ASSERT_EQ(g.stage(), AgeGate::Stage::Consent);
    g.buttons().at(0)->pressed.emit();
}

// Returns the boot marks without their prefix, so that tests can compare them whatever the time
// was. Everything up to and including the first "] " is cut; a line without it is kept whole.
std::vector<std::string> stages() {
    std::vector<std::string> out;
    for (const std::string& line : BootGuard::lines()) {
        const auto end = line.find("] ");
        out.push_back(end == std::string::npos ? line : line.substr(end + 2));
    }
    return out;
}

// The whole list is compared, so an extra, missing or reordered mark fails the test. The Chinese
// strings are the exact marks and must change together with the scene's.
TEST(MainStart, LogsTheStartUpMarksInOrder) {
    MainRig rig;
    rig.start();
    const std::vector<std::string> expected = {
        "boot.begin",           "main._enter_tree enter", "main: 遮罩与宿主层",   "main: 竖屏提示层",
        "main: 未成年人保护层", "main: 品牌标牌",         "main: 贴图预热已排队", "main: 主菜单已建立"};
    EXPECT_EQ(stages(), expected);
    ASSERT_NE(rig.menu(), nullptr);
    EXPECT_EQ(rig.main->name(), "Main");
    EXPECT_EQ(rig.tree->root()->get_node("Main/GuardianLayer"), rig.main->guardian_layer());
}

// What the player meets in turn, answering every overlay with its accepting choice.
struct Walk {
    std::vector<std::string> seen;
    // Tree time in seconds; -1 means the step never happened, and the timing check is then left
    // out.
    double age_closed_at = -1;
    double first_run_at = -1;
    // Starts true so that a walk in which no age gate opens passes the check.
    bool consent_gone_when_age_opened = true;
};

// Looks at the scene, answers whatever is open and only then steps, 120 times a second. Names are
// noted in the order the overlays are met, and an answered overlay drops out of overlay() once it
// is closing, so the consent is noted once.
Walk walk_chain(MainRig& rig, double seconds) {
    Walk w;
    bool splash_seen = false;
    const double dt = 1.0 / 120.0;
    for (double t = 0; t < seconds && !rig.tree->quit_requested(); t += dt) {
        if (rig.main->splash() && !splash_seen) {
            splash_seen = true;
            w.seen.push_back("splash");
        }
        if (auto* c = rig.overlay<PrivacyConsent>()) {
            w.seen.push_back("consent");
            c->agree();
        }
        if (auto* g = rig.overlay<AgeGate>()) {
            // Adds an entry only if the last one does not begin with "age". A blocked gate stays
            // open for the rest of the walk, and without this test it would be noted again on each
            // pass.
            if (w.seen.empty() || w.seen.back().rfind("age", 0) != 0) {
                w.seen.push_back(age_blocked(*g) ? "age:blocked" : "age");
                // Counts the raw children, including any on their way out, which overlay() would
                // skip. A count of 1 means that the gate is alone and the consent's node has
                // really left the layer.
                w.consent_gone_when_age_opened = rig.main->guardian_layer()->child_count() == 1;
            }
            // A blocked gate gets no answer; the walk leaves it open and runs out its time.
            if (!age_blocked(*g)) {
                choose_adult(*g);
                w.age_closed_at = rig.tree->time();
            }
        }
        // The cast gives null when no setup is open, so the pointer needs no check of its own
        // before it.
        if (auto* f = dynamic_cast<FirstRunSetup*>(rig.main->first_run()); f && !f->is_closing()) {
            if (w.first_run_at < 0) {
                w.seen.push_back("first_run");
                w.first_run_at = rig.tree->time();
            }
            f->next_button()->pressed.emit();  // on through the steps to Finish, one a frame
        }
        rig.tree->step(dt);
    }
    return w;
}

// The stored state, switches and arguments of one start, with the overlays it should lead to in
// order. An empty age stores nothing.
struct ChainCase {
    const char* name;
    bool consented;
    const char* age;
    bool setup_done;
    std::map<std::string, std::string> env;
    std::vector<std::string> args;
    std::vector<std::string> expected;
};

TEST(MainStart, ChainShowsOnlyWhatIsNotStored) {
    // The rows for "true" and "yes" show that a switch works only when its value is exactly "1".
    // "child stored" stays blocked although everything else is stored, and "uitest" shows neither
    // the splash nor the setup.
    const std::vector<ChainCase> cases = {
        {"fresh start", false, "", false, {}, {}, {"splash", "consent", "age", "first_run"}},
        {"everything stored", true, "adult", true, {}, {}, {"splash"}},
        {"minor stored", true, "minor", true, {}, {}, {"splash"}},
        {"child stored", true, "child", true, {}, {}, {"splash", "age:blocked"}},
        {"skip age gate",
         false,
         "",
         false,
         {{"QV_SKIP_AGEGATE", "1"}},
         {},
         {"splash", "consent", "first_run"}},
        {"skip age gate, not exactly 1",
         false,
         "",
         false,
         {{"QV_SKIP_AGEGATE", "true"}},
         {},
         {"splash", "consent", "age", "first_run"}},
        {"force age gate", true, "adult", true, {{"QV_FORCE_AGEGATE", "1"}}, {}, {"splash", "age"}},
        {"force first run", true, "adult", true, {{"QV_FORCE_FIRST_RUN", "1"}}, {}, {"splash", "first_run"}},
        {"skip splash", true, "adult", false, {{"QV_SKIP_SPLASH", "1"}}, {}, {"first_run"}},
        {"skip splash, yes", true, "adult", true, {{"QV_SKIP_SPLASH", "yes"}}, {}, {"splash"}},
        {"uitest", false, "", false, {}, {"--uitest"}, {"consent", "age"}},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig;
        rig.consented = c.consented;
        rig.age = c.age;
        rig.setup_done = c.setup_done;
        rig.env = c.env;
        rig.args = c.args;
        rig.start();
        const Walk w = walk_chain(rig, 5.0);
        EXPECT_EQ(w.seen, c.expected);
        EXPECT_TRUE(w.consent_gone_when_age_opened);
        // Only starts that both answered the age gate and reached the setup have a delay to
        // measure.
        if (w.first_run_at >= 0 && w.age_closed_at >= 0) {
            // The small slack below absorbs rounding in the summed time. The 0.03 s above allows
            // about three and a half steps of 1/120 s for the gate to close and the setup to be
            // noticed.
            EXPECT_GE(w.first_run_at - w.age_closed_at, Main::FIRST_RUN_DELAY - 1e-6);
            EXPECT_LT(w.first_run_at - w.age_closed_at, Main::FIRST_RUN_DELAY + 0.03);
        }
        ASSERT_NE(rig.menu(), nullptr);  // the menu lies beneath from the start
        EXPECT_FALSE(rig.tree->quit_requested());
    }
}

TEST(MainStart, TheSplashsMemoryGoesBackOnceItIsGone) {
    MainRig rig;
    rig.consented = true;
    rig.age = "adult";
    rig.setup_done = true;
    rig.start();
    // The counter is static and may already have moved, so the test compares against its value now
    // rather than against zero.
    const uint64_t released = HeapPolicy::release_count();
    double gone_at = -1;
    // Allows 1440 steps, or 12 s of tree time. The splash is checked before each step, so the
    // release has to come in a later step than the splash's end: if both fell in one step, the
    // loop would stop with gone_at still -1 and the test would fail.
    for (int i = 0; i < 120 * 12 && HeapPolicy::release_count() == released; ++i) {
        if (gone_at < 0 && !rig.main->splash()) gone_at = rig.tree->time();
        rig.tree->step(1.0 / 120.0);
    }
    ASSERT_GE(gone_at, 0.0) << "the splash ended";
    EXPECT_EQ(HeapPolicy::release_count(), released + 1);
    EXPECT_FALSE(rig.main->splash());
}

// The prompt is a child of the menu, not of the guardian layer, so overlay() cannot find it.
bool prompt_open(const MainRig& rig) {
    const Node* menu = rig.menu();
    if (!menu) return false;
    for (const auto& c : menu->children())
        if (c->is<OnboardingPrompt>() && !c->is_queued_for_deletion()) return true;
    return false;
}

// A fresh start answered at a player's pace: the gaps between the overlays (the splash's fade, the
// consent's close, the wait before the setup) are where an early prompt would slip in.
TEST(MainStart, TheOnboardingPromptWaitsForTheWholeChain) {
    MainRig rig;
    rig.with_tutorial = true;
    rig.start();
    std::vector<std::string> seen;
    bool early = false, wizard_seen = false, chain_done = false;
    // Checks on each frame rather than at the end of the wait, so a prompt that opens and closes
    // again in between is still caught. The chain counts as done once the setup has been seen and
    // is gone; an open prompt before that sets `early` for good.
    auto wait = [&](double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60.0) {
            wizard_seen = wizard_seen || rig.main->first_run();
            chain_done = chain_done || (wizard_seen && !rig.main->first_run());
            early = early || (!chain_done && prompt_open(rig));
            rig.frames(1);
        }
    };
    // Waits at most 20 times 0.5 s, or 10 s, and stops as soon as the consent is there.
    for (int i = 0; i < 20 && !rig.overlay<PrivacyConsent>(); ++i) wait(0.5);  // the splash and its fade
    auto* consent = rig.overlay<PrivacyConsent>();
    ASSERT_NE(consent, nullptr);
    // Escape on the consent: nothing beneath it may take the key and store an answer.
    InputEvent esc;
    esc.kind = InputKind::Key;
    esc.keycode = Key::ESCAPE;
    esc.pressed = true;
    rig.tree->dispatch_input(esc);
    wait(1.0);
    // Had the key reached a prompt beneath, its answer would show up here.
    EXPECT_FALSE(rig.gd->settings().values().onboard_asked);
    ASSERT_EQ(rig.overlay<PrivacyConsent>(), consent);
    consent->agree();
    wait(20.0);  // longer than the prompt's retries would last behind a busy guardian layer
    auto* gate = rig.overlay<AgeGate>();
    ASSERT_NE(gate, nullptr);
    choose_adult(*gate);
    wait(3.0);
    auto* wizard = dynamic_cast<FirstRunSetup*>(rig.main->first_run());
    ASSERT_NE(wizard, nullptr);
    // The wizard is touched only while first_run() is still set, because the pointer must not be
    // used after the scene has let it go. 40 rounds of 0.5 s give the steps 20 s at most.
    for (int i = 0; i < 40 && rig.main->first_run(); ++i) {
        if (!wizard->is_closing()) wizard->next_button()->pressed.emit();
        wait(0.5);
    }
    ASSERT_EQ(rig.main->first_run(), nullptr);
    EXPECT_FALSE(early) << "the prompt opened before consent, age and setup were done";
    rig.run(1.0);
    EXPECT_TRUE(prompt_open(rig));
    // Opening the prompt does not itself count as having asked; the flag stays false while no
    // answer is given.
    EXPECT_FALSE(rig.gd->settings().values().onboard_asked);
}

// The menu is built beneath the start-up overlays and its Start holds the focus: Tab must not walk
// the player onto Quit or Settings behind the consent, nor Enter press them there.
TEST(MainStart, TabStaysInsideTheConsentOverTheMenu) {
    MainRig rig;
    rig.env = {{"QV_SKIP_SPLASH", "1"}};
    rig.start();
    rig.run(0.5);
    auto* consent = rig.overlay<PrivacyConsent>();
    ASSERT_NE(consent, nullptr);
    ASSERT_NE(rig.menu(), nullptr);
    Gui* gui = Gui::of(rig.tree.get());
    // The two checks below secure the starting point: the focus must really lie in the menu
    // beneath, or the key presses would prove nothing.
    ASSERT_NE(gui->focus_owner(), nullptr);
    ASSERT_TRUE(rig.menu()->is_ancestor_of(gui->focus_owner())) << "Start took the focus beneath";
    // Sends the press and the release of one key and then runs a single frame, so that each call
    // is a complete keystroke.
    auto press = [&](int32_t code, bool shift = false) {
        for (bool down : {true, false}) {
            InputEvent e;
            e.kind = InputKind::Key;
            e.keycode = code;
            e.pressed = down;
            e.shift = shift;
            rig.tree->dispatch_input(e);
        }
        rig.frames(1);
    };
    press(Key::ENTER);
    rig.run(0.5);
    EXPECT_FALSE(rig.menu()->starting()) << "Enter reached Start beneath the consent";
    // Presses 2, 5, 8 and 11 go backwards with Shift and the other eight forwards, so both
    // directions are tried, including from the ends of the consent's focus order.
    for (int i = 0; i < 12; ++i) {
        press(Key::TAB, i % 3 == 2);
        const Control* f = gui->focus_owner();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(consent->is_ancestor_of(f)) << "Tab " << i << " reached " << f->name();
    }
    EXPECT_FALSE(rig.tree->quit_requested());
    EXPECT_EQ(rig.overlay<PrivacyConsent>(), consent);
}

// The consent takes precedence over the requested play. It is already open after the single frame
// in start(), and 2 s later no play has begun or is waiting to begin.
TEST(MainStart, DirectWithAnEmptyStoreStartsNoPlay) {
    MainRig rig;
    rig.args = {"--direct"};
    rig.start();
    EXPECT_EQ(rig.main->splash(), nullptr);
    ASSERT_NE(rig.overlay<PrivacyConsent>(), nullptr);  // shown at once
    rig.run(2.0);
    EXPECT_EQ(rig.game(), nullptr);
    ASSERT_NE(rig.menu(), nullptr);
    EXPECT_FALSE(rig.menu()->starting());
    EXPECT_FALSE(rig.main->busy());
    EXPECT_EQ(rig.overlay<AgeGate>(), nullptr);  // the consent holds the guardian layer
}

TEST(MainStart, DirectWithEverythingStoredStartsThePlayAtTheEndOfTheFirstFrame) {
    for (const char* arg : {"--direct", "--autoplay"}) {
        SCOPED_TRACE(arg);
        MainRig rig;
        rig.consented = true;
        rig.age = "adult";
        // The setup is deliberately left undone: a direct start goes to the play and does not open
        // it.
        rig.args = {arg};
        rig.start();
        EXPECT_TRUE(rig.main->busy());  // the change began in the start-up frame
        rig.run(2.0);
        ASSERT_NE(rig.game(), nullptr) << "no play screen 2 s after start-up";
        EXPECT_FALSE(rig.game()->is_building()) << "the play was not built 2 s after start-up";
        EXPECT_FALSE(rig.main->busy());
        EXPECT_EQ(rig.main->first_run(), nullptr);
    }
}

// No driver is registered here, so the switch finds nothing to attach. The last boot mark must
// still be the menu's, which shows that start-up ran to its end, and "--autoplay" must not start a
// play alongside "--uitest".
TEST(MainStart, UitestWithoutDirectStartsNoPlayAndAMissingDriverLetsStartUpGoOn) {
    MainRig rig;
    rig.consented = true;
    rig.age = "adult";
    rig.args = {"--uitest", "--autoplay"};
    rig.start();
    rig.run(1.0);
    EXPECT_NE(rig.menu(), nullptr);
    EXPECT_FALSE(rig.main->busy());
    EXPECT_EQ(stages().back(), "main: 主菜单已建立");
}

TEST(MainStart, APlayStartWithoutAVerifiedAgeOpensTheAgeDeclarationInstead) {
    MainRig rig;
    rig.consented = true;
    rig.age = "adult";
    rig.setup_done = true;
    rig.env = {{"QV_SKIP_SPLASH", "1"}};
    rig.start();
    // The settings panel's re-check forgets the declared age.
    rig.store->set_value("guardian", "age_state", Variant(""));
    // The declared age lives in two places, the local store and the settings, and both are emptied
    // here.
    rig.gd->settings().set_setting(SettingKey::GuardianState, Variant(""));
    ASSERT_NE(rig.menu(), nullptr);
    rig.menu()->start();
    // No frame has run since start(), so the refusal has to happen within the call itself: no
    // screen change, no fade, and the menu ready to be used again.
    EXPECT_FALSE(rig.main->busy());
    EXPECT_FALSE(MainProbe::fade_visible(*rig.main));
    EXPECT_FALSE(rig.menu()->starting());
    auto* gate = rig.overlay<AgeGate>();
    ASSERT_NE(gate, nullptr);
    choose_minor(rig, *gate);
    rig.run(0.5);
    EXPECT_EQ(rig.main->first_run(), nullptr);  // already done
    ASSERT_NE(rig.menu(), nullptr);
    rig.menu()->start();
    // A minor's declaration is enough to play; the same call that was refused above now begins the
    // change.
    EXPECT_TRUE(rig.main->busy());
}

// The driver's node must appear with the switch and stay away without it, although it is
// registered in both rounds.
TEST(MainStart, UitestAttachesTheRegisteredDriverAndOnlyWithTheSwitch) {
    UitestRegistry::add(std::string(Main::UITEST_DRIVER),
                        [] { return std::make_unique<Node>("FakeDriver"); });
    for (bool with_switch : {true, false}) {
        SCOPED_TRACE(with_switch);
        MainRig rig;
        if (with_switch) rig.args = {"--uitest"};
        rig.start();
        EXPECT_EQ(rig.main->find_child("FakeDriver") != nullptr, with_switch);
    }
    // The registry outlives each rig. Left filled, it would hand the driver to other tests that
    // run with "--uitest" and expect none.
    UitestRegistry::clear();
    EXPECT_EQ(UitestRegistry::create(Main::UITEST_DRIVER), nullptr);
}

// Starts a play from the menu and lets it build. A play not built in its time fails the test with a
// message; callers wrap this in ASSERT_NO_FATAL_FAILURE, so they stop there too rather than reach
// for a screen that is not there.
void start_play(MainRig& rig) {
    ASSERT_NE(rig.menu(), nullptr) << "no menu to start the play from";
    rig.menu()->start();
    rig.run(1.5, 0.05);
    ASSERT_NE(rig.game(), nullptr) << "no play screen 1.5 s after Start";
    ASSERT_FALSE(rig.game()->is_building()) << "the play was not built 1.5 s after Start";
}

// Plays `minutes` on the play screen, then returns to the menu.
void play_minutes(MainRig& rig, double minutes) {
    ASSERT_NO_FATAL_FAILURE(start_play(rig));
    // The step of 0.25 s keeps long plays quick: 30 minutes become 1799 s in 7196 steps. The
    // second taken off makes up for the time start_play has already run.
    rig.run(minutes * 60.0 - 1.0, 0.25);
    ASSERT_NE(rig.game(), nullptr) << "the play ended before its time";
    rig.game()->exit_to_menu.emit();
    rig.run(0.3, 0.05);  // still covering: the menu is not there yet
}

// Splits the play into 30 and 15 minutes with a stay on the menu between them, so the count has to
// survive the return to the menu. The reminder comes due during the second play but waits as a
// pending flag until the menu is back.
TEST(MainStart, MinorModeRemindsOnTheMenuAfterFortyFiveMinutesOfPlay) {
    MainRig rig;
    rig.consented = true;
    rig.age = "minor";
    rig.setup_done = true;
    rig.env = {{"QV_SKIP_SPLASH", "1"}};
    rig.start();
    ASSERT_NO_FATAL_FAILURE(play_minutes(rig, 30));
    rig.run(2.0, 0.05);
    EXPECT_EQ(rig.overlay<RestNotice>(), nullptr);
    rig.run(120.0, 0.5);  // menu time does not count
    EXPECT_EQ(rig.overlay<RestNotice>(), nullptr);

    ASSERT_NO_FATAL_FAILURE(start_play(rig));
    // With the 1799 s from before, these 900 s make 2699 s. The last second up to 45 minutes comes
    // from the play time inside start_play, so shortening these runs can miss the limit.
    rig.run(15 * 60.0, 0.25);
    ASSERT_NE(rig.game(), nullptr) << "the play ended before its time";
    EXPECT_TRUE(MainProbe::rest_pending(*rig.main));
    EXPECT_EQ(rig.overlay<RestNotice>(), nullptr);  // never during the play
    rig.game()->exit_to_menu.emit();
    rig.run(2.0, 0.05);
    ASSERT_NE(rig.menu(), nullptr);
    auto* notice = rig.overlay<RestNotice>();
    ASSERT_NE(notice, nullptr);
    // Showing the notice uses up the pending flag, so one limit gives one reminder.
    EXPECT_FALSE(MainProbe::rest_pending(*rig.main));
    EXPECT_LT(MainProbe::guardian_seconds(*rig.main), 60.0);  // the count restarted at the limit
    notice->ok_button()->pressed.emit();
    rig.run(1.0);
    EXPECT_EQ(rig.overlay<RestNotice>(), nullptr);
}

// Stepping 2700 s with the pause open must make the rest due just as playing would, and the notice
// again waits for the menu.
TEST(MainStart, MinorModeCountsAPausedPlayAsPlay) {
    MainRig rig;
    rig.consented = true;
    rig.age = "minor";
    rig.setup_done = true;
    rig.env = {{"QV_SKIP_SPLASH", "1"}};
    rig.start();
    ASSERT_NO_FATAL_FAILURE(start_play(rig));
    InputEvent esc;
    esc.kind = InputKind::Key;
    esc.keycode = Key::ESCAPE;
    esc.pressed = true;
    rig.tree->dispatch_input(esc);
    rig.run(0.5, 0.05);
    ASSERT_TRUE(rig.game()->paused());
    rig.run(45 * 60.0, 0.5);  // a pause left open for the whole round
    ASSERT_NE(rig.game(), nullptr);
    EXPECT_TRUE(MainProbe::rest_pending(*rig.main));
    rig.game()->exit_to_menu.emit();
    rig.run(2.0, 0.05);
    EXPECT_NE(rig.overlay<RestNotice>(), nullptr);
}

// Runs 50 minutes, past the point where a minor would be reminded. The count must be exactly zero,
// so an adult's play is not counted at all rather than counted and ignored.
TEST(MainStart, AnAdultIsNeverReminded) {
    MainRig rig;
    rig.consented = true;
    rig.age = "adult";
    rig.setup_done = true;
    rig.env = {{"QV_SKIP_SPLASH", "1"}};
    rig.start();
    ASSERT_NO_FATAL_FAILURE(play_minutes(rig, 50));
    rig.run(2.0, 0.05);
    EXPECT_EQ(rig.overlay<RestNotice>(), nullptr);
    EXPECT_EQ(MainProbe::guardian_seconds(*rig.main), 0.0);
}

// The scene still loads when the check fails. The log on the screen must hold both the reason
// given and the boot marks collected so far, starting with "boot.begin".
TEST(MainStart, AStartUpCheckFailureShowsTheFailureScreenWithItsReason) {
    MainRig rig;
    rig.startup_failure = "资源文件夹 /nowhere 不存在";
    rig.start();
    EXPECT_TRUE(MainProbe::boot_failure_shown(*rig.main));
    Node* layer = rig.main->find_child("BootFailureLayer");
    ASSERT_NE(layer, nullptr);
    auto* log = dynamic_cast<Label*>(layer->get_node("BootFailure/Centre/Panel/Column/Log"));
    ASSERT_NE(log, nullptr);
    EXPECT_NE(log->text().find("/nowhere"), std::string::npos);
    EXPECT_NE(log->text().find("boot.begin"), std::string::npos);
}

}  // namespace
}  // namespace qv
