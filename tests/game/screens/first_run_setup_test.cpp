/*
 * Drives the first-run wizard through its buttons and options and checks what reaches the stored
 * settings. The wizard tests build a user folder, then a launch, then the wizard: the wizard takes
 * its services from the launch, and the folder outlives both. Steps change through the next and
 * back buttons, after which rows and buttons must be collected again. The speed rounding and the
 * preview's radius are checked as plain functions, without a wizard.
 */
#include "game/screens/startup/first_run_setup.h"

#include <gtest/gtest.h>

#include "game/screens/guides/note_preview.h"
#include "game/services/game_data_parts.h"
#include "game/services/haptics.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/segment_control.h"
#include "platform/render/canvas_layer.h"
#include "tests/game/screens/services_fixture.h"

namespace qv {
namespace {

using test::Launch;
using test::UserFolder;

struct Wizard {
    Launch& l;
    FirstRunSetup* w = nullptr;
    // Turns invalid once the wizard is freed, when the plain pointer above may no longer be used.
    WeakRef<FirstRunSetup> ref;
    int finished = 0;
    bool done_at_signal = false;
    explicit Wizard(Launch& launch) : l(launch) {
        auto* layer = l.tree.root()->make_child<CanvasLayer>("FirstRunLayer");
        layer->set_layer(140);
        w = layer->add(std::make_unique<FirstRunSetup>(l.s.data()));
        ref = WeakRef<FirstRunSetup>(w);
        w->finished.connect(w, [this] {
            ++finished;
            // Read inside the handler, so it proves the mark is set before the signal goes out,
            // not merely some time later.
            done_at_signal = l.s.game_data->settings().values().onboard_setup_done;
        });
        l.frames(2);
    }
    // Gives the option rows of the current step in tree order, and tests pick them by index.
    // Pointers from an earlier step must not be kept.
    std::vector<SegmentControl*> rows() {
        std::vector<SegmentControl*> out;
        w->body()->walk([&](Node& n) {
            if (auto* s = n.as<SegmentControl>()) out.push_back(s);
        });
        return out;
    }
    std::vector<QuorvaleButton*> language_buttons() {
        std::vector<QuorvaleButton*> out;
        w->body()->walk([&](Node& n) {
            // The language code in the metadata tells these buttons from any others in the body.
            if (auto* b = n.as<QuorvaleButton>(); b && b->has_meta("lang_code")) out.push_back(b);
        });
        return out;
    }
    void next() {
        // Emits the signal directly, so neither focus nor a disabled state stops the press.
        w->next_button()->pressed.emit();
        l.frames(1);
    }
};

TEST(FirstRunSetupTest, ThreeStepsOnADesktopAndAnUntouchedFinishStoresOnlyTheMark) {
    UserFolder folder;
    Launch l;
    // A copy, taken before the wizard exists, so that later changes can't reach it.
    const VariantDict before = l.s.game_data->settings().stored_settings();
    Wizard z(l);
    ASSERT_EQ(z.w->steps(), (std::vector<std::string>{"lang", "note", "feel"}));
    EXPECT_EQ(z.w->dots().size(), 3u);
    EXPECT_TRUE(z.w->back_button()->is_disabled());
    EXPECT_EQ(z.w->next_button()->get_meta("loc_key").as_string(), "setup.next");
    z.next();
    EXPECT_NE(z.w->preview(), nullptr) << "the note step holds the live preview";
    EXPECT_FALSE(z.w->back_button()->is_disabled());
    z.next();
    EXPECT_EQ(z.w->preview(), nullptr);
    EXPECT_EQ(z.w->step(), 2);
    EXPECT_EQ(z.w->next_button()->get_meta("loc_key").as_string(), "setup.finish");
    EXPECT_EQ(z.w->dots()[0]->get_meta("dot_state").as_string(), "done");
    EXPECT_EQ(z.w->dots()[2]->get_meta("dot_state").as_string(), "current");
    // Finish, then presses during the outro.
    for (int i = 0; i < 4; ++i) z.w->next_button()->pressed.emit();
    z.w->back_button()->pressed.emit();
    // The outro must consume Escape too, so that it does not reach anything behind the wizard.
    EXPECT_TRUE(l.send(test::key_event(Key::ESCAPE)));
    l.frames(20);
    EXPECT_EQ(z.finished, 1);
    EXPECT_TRUE(z.done_at_signal);
    EXPECT_FALSE(z.ref.valid());
    const VariantDict& after = l.s.game_data->settings().stored_settings();
    for (size_t i = 0; i < after.size(); ++i) {
        const std::string& key = after.key_at(i);
        if (key == "onboard_setup_done") continue;
        // A key that was not stored before is compared with an empty Variant, so writing out an
        // untouched default counts as a change.
        EXPECT_EQ(before.get(key, Variant()), after.value_at(i)) << key;
    }
    EXPECT_FALSE(l.s.game_data->settings().values().language_chosen);
}

TEST(FirstRunSetupTest, LanguageGridStoresOnlyARealChangeAndKeepsTheStep) {
    UserFolder folder;
    Launch l;
    l.s.locale->set_language("zh", false);
    Wizard z(l);
    auto buttons = z.language_buttons();
    ASSERT_EQ(buttons.size(), 12u);
    EXPECT_EQ(buttons[0]->variant(), "primary");
    // Choosing the language already in use must not mark it as chosen by the player.
    buttons[0]->pressed.emit();  // the language in use
    l.frames(1);
    EXPECT_FALSE(l.s.game_data->settings().values().language_chosen);
    buttons[1]->pressed.emit();  // English
    l.frames(1);
    EXPECT_EQ(l.s.locale->code(), "en");
    EXPECT_TRUE(l.s.game_data->settings().values().language_chosen);
    EXPECT_EQ(z.w->step(), 0);
    // Collected again, because the language change renders the step anew.
    buttons = z.language_buttons();
    ASSERT_EQ(buttons.size(), 12u);
    EXPECT_EQ(buttons[1]->variant(), "primary");
    EXPECT_EQ(buttons[0]->variant(), "ghost");
    EXPECT_FLOAT_EQ(z.w->body()->modulate().a, 1.0f) << "a language change re-renders without the fade";
}

TEST(FirstRunSetupTest, SpeedShownIsTheNearestChoiceAndOnlyChangesAreStored) {
    struct Case {
        double stored, shown;
    };
    // The choices are 0.85, 1.1 and 1.35. A value halfway goes to the lower one, as 0.975 does to
    // 0.85, and values beyond either end take that end.
    const Case cases[] = {{1.2, 1.1}, {0.975, 0.85}, {1.225, 1.1}, {2.0, 1.35}, {0.5, 0.85}, {1.1, 1.1}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(FirstRunSetup::closest_speed(c.stored), c.shown) << c.stored;

    UserFolder folder;
    Launch l;
    l.s.game_data->settings().set_setting(SettingKey::NoteSpeed, Variant(1.2));
    Wizard z(l);
    z.next();
    auto note_rows = z.rows();
    ASSERT_EQ(note_rows.size(), 2u);
    note_rows[0]->press_option(2);  // star
    note_rows[1]->press_option(2);  // ornate
    EXPECT_EQ(l.s.game_data->settings().values().note_shape, NoteShape::Star);
    EXPECT_EQ(l.s.game_data->settings().values().note_style, NoteStyle::Ornate);
    EXPECT_EQ(z.w->preview()->shape, NoteShape::Star);
    EXPECT_EQ(z.w->preview()->style, NoteStyle::Ornate);
    z.next();
    // By index: 0 is the frame rate, 1 the assist, 2 the speed.
    auto feel = z.rows();
    ASSERT_EQ(feel.size(), 3u);
    feel[2]->press_option(1);  // 1.10×, already shown selected
    EXPECT_DOUBLE_EQ(l.s.game_data->settings().values().note_speed, 1.2);
    feel[2]->press_option(2);
    EXPECT_DOUBLE_EQ(l.s.game_data->settings().values().note_speed, 1.35);
    feel[0]->press_option(2);
    EXPECT_EQ(l.s.game_data->settings().stored_settings().get("fps", {}).as_int(), 120);
    feel[1]->press_option(0);
    EXPECT_EQ(l.s.game_data->settings().values().assist, Assist::Loose);
    z.w->back_button()->pressed.emit();
    l.frames(1);
    EXPECT_EQ(z.w->step(), 1);
    EXPECT_EQ(z.w->preview()->shape, NoteShape::Star) << "the step is rebuilt from the stored look";
}

TEST(FirstRunSetupTest, AHandheldGetsAVibrationStepThatFeelsEachLevelButOff) {
    UserFolder folder;
    Launch l;
    std::vector<double> felt;  // amplitudes of the pulses the motor was asked for
    Haptics::Options ho;
    ho.native_handheld = [] { return true; };
    ho.vibrate = [&](int, double amplitude) { felt.push_back(amplitude); };
    int64_t ms = 10'000;
    // Every reading is a second after the last, 11,000 being the first, so no two pulses look
    // close together.
    ho.msec_now = [&] { return ms += 1000; };
    ho.data = GameDataParts(l.s.game_data);
    // Added before the wizard is made, whose list of steps then includes the vibration.
    l.tree.add_service_of(std::make_unique<Haptics>(std::move(ho)));
    Wizard z(l);
    ASSERT_EQ(z.w->steps(), (std::vector<std::string>{"lang", "note", "feel", "haptic"}));
    EXPECT_EQ(z.w->dots().size(), 4u);
    z.next();
    z.next();
    EXPECT_EQ(z.w->next_button()->get_meta("loc_key").as_string(), "setup.next") << "feel is not last here";
    z.next();
    EXPECT_EQ(z.w->next_button()->get_meta("loc_key").as_string(), "setup.finish");
    auto rows = z.rows();
    ASSERT_EQ(rows.size(), 1u);
    // Drops pulses from walking through the steps, so only the options pressed below count.
    felt.clear();
    rows[0]->press_option(0);  // off
    EXPECT_EQ(l.s.game_data->settings().values().haptic, HapticLevel::Off);
    EXPECT_TRUE(felt.empty()) << "off plays no sample";
    rows[0]->press_option(3);  // strong
    l.frames(10);
    EXPECT_EQ(l.s.game_data->settings().values().haptic, HapticLevel::Strong);
    ASSERT_FALSE(felt.empty());
    EXPECT_DOUBLE_EQ(felt.front(), Haptics::AMPLITUDE[3]);
    z.next();
    l.frames(20);
    EXPECT_EQ(z.finished, 1);
}

TEST(FirstRunSetupTest, PreviewBreathesAroundAThirdOfItsSmallerSide) {
    // The radius at rest is 0.3 of the smaller side: 300 by 200 gives 60.
    EXPECT_NEAR(NotePreview::radius_at({300, 200}, 0.0), 60.0, 1e-4);
    // The peak comes at about 0.827 s and adds 3.5 percent: 60 becomes 62.1.
    const double peak = std::asin(1.0) / 1.9;  // sin(1.9 t) = 1
    EXPECT_NEAR(NotePreview::radius_at({300, 200}, peak), 60.0 * 1.035, 1e-3);
}

}  // namespace
}  // namespace qv
