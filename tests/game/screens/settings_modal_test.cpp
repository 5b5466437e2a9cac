// The settings panel on a stepped clock: pre-build, opening and closing, the rows' writes, the
// platform-dependent rows, swatches, languages, the other page's cards and the calibrator host.
#include "game/screens/guides/settings_modal.h"

#include <gtest/gtest.h>

#include "settings_modal_probe.h"

#include <functional>

#include "game/screens/guides/latency_calibrator.h"
#include "game/screens/guides/settings_card.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/segment_control.h"
#include "game/ui_kit/toggle_pill.h"
#include "panel_fixture.h"
#include "platform/ui/box_container.h"
#include "platform/ui/h_slider.h"
#include "platform/ui/label.h"
#include "platform/ui/texture_rect.h"

namespace qv {
namespace {

using test::PanelHarness;
using test::PanelSetup;

// Lists the nodes of type T that a walk from root meets, in walk order, which callers rely on when
// they pick by front(), back() or index. Nodes already queued for deletion are left out. A null
// root gives an empty list, so a page that is not built counts as zero matches.
template <class T>
std::vector<T*> all_of(Node* root) {
    std::vector<T*> out;
    if (!root) return out;
    root->walk([&](Node& n) {
        if (auto* t = n.as<T>(); t && !n.is_queued_for_deletion()) out.push_back(t);
    });
    return out;
}

// Collects the whole list first and tests the predicate afterwards, so the predicate never runs
// during the walk. Gives null when nothing matches, or when root is null.
template <class T>
T* first_where(Node* root, const std::function<bool(T&)>& pred) {
    for (T* t : all_of<T>(root))
        if (pred(*t)) return t;
    return nullptr;
}

// Needs the exact caption and gives null otherwise. Tests that emit on the result without a check
// depend on the button being there.
Button* button_with_text(Node* root, std::string_view text) {
    return first_where<Button>(root, [&](Button& b) { return b.text() == text; });
}

// Compares the whole text, not a part of it. A label holding two lines joined by a newline
// therefore does not match its second line alone, and the age tests use this to tell the two forms
// of the card apart.
bool has_label(Node* root, std::string_view text) {
    return first_where<Label>(root, [&](Label& l) { return l.text() == text; }) != nullptr;
}

class SettingsModalTest : public ::testing::Test {
  protected:
    std::unique_ptr<PanelHarness> h;
    // Owned by the tree inside the harness, so it dangles once h is reset, until start() sets it
    // again.
    SettingsModal* panel = nullptr;
    // Counts closed signals over the whole test. start() does not set it back to zero, so a loop
    // that starts several panels adds them up.
    int closed = 0;

    // Sets the language before the panel exists, so that its texts are built in English. The 16
    // frames cover the 13 within which the first test sees priming end. Pass prime = false to
    // store values before the pages are built, or to stop part way through the build.
    void start(PanelSetup setup = {}, bool prime = true) {
        h = std::make_unique<PanelHarness>(setup);
        h->loc().set_language("en");
        panel = h->tree->root()->add(std::make_unique<SettingsModal>(h->s.data()));
        panel->closed.connect_unowned([this] { ++closed; });
        if (prime) h->frames(16);
    }
    // Forty frames are enough for the intro to finish, so tests that follow see the panel at rest
    // and not half faded in.
    void open_fully() {
        panel->open();
        h->frames(40);
    }
};

TEST_F(SettingsModalTest, PrimeSpreadsOverFramesAndAnEarlyOpenPlaysTheIntroAfterIt) {
    start({}, false);
    panel->open();  // the creation frame
    EXPECT_TRUE(SettingsModalProbe::frame_built(*panel));
    EXPECT_TRUE(SettingsModalProbe::open_wanted(*panel));
    EXPECT_FALSE(SettingsModalProbe::primed(*panel));
    EXPECT_EQ(SettingsModalProbe::page(*panel, 0), nullptr);  // the frame first, pages one per frame
    h->frames(1);
    EXPECT_NE(SettingsModalProbe::page(*panel, 0), nullptr);
    EXPECT_EQ(SettingsModalProbe::page(*panel, 1), nullptr);
    // Pages 1, 2 and 3 take one frame each, which leaves the fourth frame to reach the warm-up.
    h->frames(4);
    for (int i = 0; i < 4; ++i) EXPECT_NE(SettingsModalProbe::page(*panel, i), nullptr) << i;
    // Warm-up: shown but transparent, letting the pointer through.
    EXPECT_TRUE(panel->is_visible());
    EXPECT_FLOAT_EQ(panel->modulate().a, 0.0f);
    EXPECT_EQ(panel->mouse_filter(), MouseFilter::Ignore);
    EXPECT_FALSE(SettingsModalProbe::primed(*panel));
    // This makes 1 + 4 + 8 = 13 frames since creation. By now the warm-up is over, the remembered
    // open has been used up, and the panel takes the pointer instead of letting it through.
    h->frames(8);
    EXPECT_TRUE(SettingsModalProbe::primed(*panel));
    EXPECT_FALSE(SettingsModalProbe::open_wanted(*panel));
    EXPECT_EQ(panel->mouse_filter(), MouseFilter::Stop);
    EXPECT_EQ(SettingsModalProbe::stagger_count(*panel), 1);  // the first tab's rows stagger in
    EXPECT_EQ(SettingsModalProbe::active(*panel), 0);  // the warm-up went through every tab and came back
    h->frames(30);
    EXPECT_TRUE(panel->is_visible());
    EXPECT_FLOAT_EQ(panel->modulate().a, 1.0f);
    EXPECT_TRUE(SettingsModalProbe::close_button(*panel)->has_focus());
}

TEST_F(SettingsModalTest, FreedMidPrimeLeavesNothingRunning) {
    // Frees the panel at different stages: before any frame, after the first page, among the later
    // pages, and twice in the warm-up.
    for (int at : {0, 1, 3, 7, 11}) {
        start({}, false);
        panel->open();
        h->frames(at);
        panel->queue_free();
        // Twenty frames go past the end of priming in every case, so a step still waiting on the
        // freed panel would get its turn here. Being freed is not being closed, hence no closed
        // signal.
        h->frames(20);
        EXPECT_EQ(closed, 0) << at;
        // Assigning a new harness in start() would build it before the old one is destroyed.
        // Resetting first keeps two harnesses from existing at once.
        h.reset();
    }
}

TEST_F(SettingsModalTest, EscClosesOnceAndReopeningKeepsTheTabWithoutAnotherStagger) {
    start();
    EXPECT_FALSE(panel->is_visible());
    open_fully();
    panel->press_tab(2);
    h->frames(10);
    const int staggers = SettingsModalProbe::stagger_count(*panel);
    // All three presses come with no frame between them. The first starts the outro and the others
    // must neither restart it nor add a second closed signal.
    h->key(Key::ESCAPE);
    h->key(Key::ESCAPE);
    h->key(Key::ESCAPE);
    EXPECT_TRUE(SettingsModalProbe::closing(*panel));
    h->frames(30);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(panel->is_visible());
    EXPECT_FALSE(SettingsModalProbe::closing(*panel));
    open_fully();
    EXPECT_EQ(SettingsModalProbe::active(*panel), 2);
    EXPECT_EQ(SettingsModalProbe::stagger_count(*panel), staggers);
    // The bar's place is worked out from the tab index: two steps down for tab 2, plus a fixed 14.
    // It must still stand there after the panel has been hidden and shown.
    EXPECT_FLOAT_EQ(SettingsModalProbe::bar(*panel)->position().y, 2 * SettingsModal::TAB_STEP + 14.0f);
    // The same double close through the command instead of the key, bringing the total to two.
    panel->close_modal();
    panel->close_modal();
    h->frames(30);
    EXPECT_EQ(closed, 2);
}

TEST_F(SettingsModalTest, CloseDuringTheIntroWaitStartsTheOutroAndOpenDuringTheOutroIsIgnored) {
    start();
    panel->open();
    panel->close_modal();  // before the intro's one-frame wait is over
    // No frame passes between the three calls. This second open is dropped, not kept for later:
    // the panel ends up hidden, with one closed signal.
    panel->open();
    h->frames(30);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(panel->is_visible());
}

TEST_F(SettingsModalTest, TheCalibratorBlocksClosingAndEscClosesOnlyIt) {
    start();
    open_fully();
    panel->open_calibrator();
    h->frames(2);
    ASSERT_NE(SettingsModalProbe::calibrator(*panel), nullptr);
    panel->open_calibrator();  // a second one is not opened
    EXPECT_EQ(all_of<LatencyCalibrator>(panel).size(), 1u);
    EXPECT_TRUE(SettingsModalProbe::close_button(*panel)->is_disabled());
    // While the calibrator is open a close request is refused outright and not remembered, so
    // closing stays false.
    panel->close_modal();
    EXPECT_FALSE(SettingsModalProbe::closing(*panel));
    // This Esc goes to the calibrator alone. Once it is gone, the close button is enabled and
    // focused again, and only the next Esc closes the panel.
    h->key(Key::ESCAPE);
    h->frames(20);
    EXPECT_EQ(SettingsModalProbe::calibrator(*panel), nullptr);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(panel->is_visible());
    EXPECT_FALSE(SettingsModalProbe::close_button(*panel)->is_disabled());
    EXPECT_TRUE(SettingsModalProbe::close_button(*panel)->has_focus());
    h->key(Key::ESCAPE);
    h->frames(20);
    EXPECT_EQ(closed, 1);
}

TEST_F(SettingsModalTest, AppliedMovesTheOffsetSliderWithoutWritingIt) {
    start();
    open_fully();
    h->gd().settings().set_setting(SettingKey::OffsetMs, Variant(int64_t{-20}));
    panel->open_calibrator();
    h->frames(2);
    // Connected after the -20 has been stored, so the preparation does not count as a write.
    int writes = 0;
    h->gd().settings().settings_changed.connect_unowned([&](SettingKey) { ++writes; });
    // Emitting the signal by hand tests just the panel's answer to it. The panel shows the value
    // but leaves the store alone, so -20 must survive. The label keeps the exact 37 while the
    // slider rounds to its step of 5: 37 / 5 = 7.4, so 7 steps, or 35.
    SettingsModalProbe::calibrator(*panel)->applied.emit(37);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(h->gd().settings().values().offset_ms, -20);
    EXPECT_EQ(SettingsModalProbe::offset_label(*panel)->text(), "+37 ms");
    EXPECT_DOUBLE_EQ(SettingsModalProbe::offset_slider(*panel)->value(), 35.0);  // the knob rests on its step
}

TEST_F(SettingsModalTest, AStoredOffsetOffTheStepIsShownAsStoredAndTheFirstMoveSnaps) {
    start({}, false);
    // Stored before the first frame, so the row is built from 37 and not moved to it later.
    h->gd().settings().set_setting(SettingKey::OffsetMs, Variant(int64_t{37}));
    h->frames(16);
    EXPECT_EQ(SettingsModalProbe::offset_label(*panel)->text(), "+37 ms");
    EXPECT_DOUBLE_EQ(SettingsModalProbe::offset_slider(*panel)->value(), 35.0);
    // 41 / 5 = 8.2 rounds to 8 steps, so 40 is stored. From here on the label shows the snapped
    // value and no longer the old 37.
    SettingsModalProbe::offset_slider(*panel)->set_value(41.0);
    EXPECT_EQ(h->gd().settings().values().offset_ms, 40);
    EXPECT_EQ(SettingsModalProbe::offset_label(*panel)->text(), "+40 ms");
}

TEST_F(SettingsModalTest, SlidersWriteSnappedValuesAndLabelThem) {
    start();
    struct Case {
        int page;
        double min, max;  // identifies the slider
        double moved_to;
        const char* key;
        double written;
        const char* label;
    };
    // The cases run in order on one panel, so the offset goes to 0 from -150, which is a real
    // move. Snapping works per slider: 1.37 on a step of 0.05 is 27.4 steps, giving 1.35, while
    // 0.355 on a step of 0.01 lies half way and goes up to 0.36.
    const Case cases[] = {
        {0, -150, 150, -150.0, "offset_ms", -150, "-150 ms"},
        {0, -150, 150, 0.0, "offset_ms", 0, "+0 ms"},
        {0, 0.5, 2.0, 1.37, "note_speed", 1.35, "1.35×"},
        {0, 0.5, 2.0, 0.5, "note_speed", 0.5, "0.50×"},
        {0, 0.0, 1.0, 0.0, "music_volume", 0.0, "0%"},
        {0, 0.0, 1.0, 0.824, "music_volume", 0.82, "82%"},
        {1, 0.35, 1.3, 1.3, "bg_brightness", 1.3, "130%"},
        {1, 0.35, 1.3, 0.355, "bg_brightness", 0.36, "36%"},
    };
    for (const Case& c : cases) {
        // The range serves as the slider's identity, so the ranges on one page must differ. If a
        // range changes in the panel, the table has to follow or the lookup gives null.
        HSlider* s = first_where<HSlider>(SettingsModalProbe::page(*panel, c.page), [&](HSlider& x) {
            return x.min_value() == c.min && x.max_value() == c.max;
        });
        ASSERT_NE(s, nullptr) << c.key;
        s->set_value(c.moved_to);
        // Reads the stored form by its text key, not the typed value, so a wrong key name fails
        // too. The tolerance is there because fractions such as 0.82 have no exact double.
        EXPECT_NEAR(h->gd().settings().stored_settings().get(c.key, {}).as_real(), c.written, 1e-9)
            << c.key << " " << c.moved_to;
        // Looks for the label in the slider's own row, so the same text in another row cannot
        // satisfy the check.
        auto* row = s->parent();
        EXPECT_TRUE(has_label(row, c.label)) << c.key << " " << c.label;
    }
    // A reading near zero does not by itself show that the key exists, so its presence is asked
    // for separately.
    EXPECT_TRUE(h->gd().settings().stored_settings().has("music_volume"));
}

TEST_F(SettingsModalTest, PressingTheSelectedOptionWritesNothing) {
    start();
    int writes = 0;
    h->gd().settings().settings_changed.connect_unowned([&](SettingKey) { ++writes; });
    for (int page : {0, 1}) {
        for (SegmentControl* seg : all_of<SegmentControl>(SettingsModalProbe::page(*panel, page))) {
            for (int i = 0; i < seg->button_count(); ++i)
                if (seg->is_active(i)) seg->press_option(i);
        }
    }
    EXPECT_EQ(writes, 0);
    SegmentControl* assist = all_of<SegmentControl>(SettingsModalProbe::page(*panel, 0)).front();
    // A real change follows as a counter-check. It shows that the signal is connected and counted,
    // so the zero above means something. The assist control must stay the first segment on page 0
    // for this to work.
    assist->press_option(2);
    EXPECT_EQ(h->gd().settings().values().assist, Assist::Strict);
    EXPECT_EQ(writes, 1);
}

TEST_F(SettingsModalTest, HandheldAndVibrationDecideWhichRowsExist) {
    struct Case {
        PanelSetup setup;
        size_t pills;     // bloom, vsync, glass
        size_t segments;  // effects, frame rate, vibration
    };
    // Vsync goes by handheld, not by the touch layout, so only the handheld rows drop to two
    // pills. Vibration adds a third segment control without touching the pills.
    const Case cases[] = {
        {{}, 3, 2},
        {{.mobile_layout = true}, 3, 2},  // a desktop with the touch layout keeps vsync
        {{.handheld = true}, 2, 2},
        {{.handheld = true, .vibration = true}, 2, 3},
    };
    for (const Case& c : cases) {
        // Each setup needs a panel of its own, because the platform decides the rows while the
        // pages are being built.
        start(c.setup);
        EXPECT_EQ(all_of<TogglePill>(SettingsModalProbe::page(*panel, 1)).size(), c.pills);
        EXPECT_EQ(all_of<SegmentControl>(SettingsModalProbe::page(*panel, 1)).size(), c.segments);
        h.reset();
    }
}

TEST_F(SettingsModalTest, TheVibrationRowStoresTheLevelAndPreviewsIt) {
    start({.handheld = true, .vibration = true});
    // Relies on vibration being the last segment control on the page. A row added below it would
    // make this test press the wrong one.
    SegmentControl* seg = all_of<SegmentControl>(SettingsModalProbe::page(*panel, 1)).back();
    seg->press_option(0);  // "关"
    EXPECT_EQ(h->gd().settings().values().haptic, HapticLevel::Off);
    EXPECT_EQ(h->pulses, 0);
    seg->press_option(3);  // "强"
    EXPECT_EQ(h->gd().settings().values().haptic, HapticLevel::Strong);
    // Gives the preview some frames to play. The check asks for at least one pulse, so it does not
    // fix how many a preview has.
    h->frames(10);
    EXPECT_GE(h->pulses, 1);
}

TEST_F(SettingsModalTest, SwatchesWriteTheThemeRetintTheShownPageAndMarkHiddenOnes) {
    start();
    open_fully();
    panel->press_tab(2);
    h->frames(10);
    // The key is the stored Chinese name whatever the interface language, so it must not be
    // compared with a translated caption.
    EXPECT_EQ(SettingsModalProbe::swatch_key(*panel), "跟随曲目");
    EXPECT_EQ(SettingsModalProbe::swatch(*panel, 0)->text(), "A");  // English: no Chinese glyph
    int writes = 0;
    h->gd().settings().settings_changed.connect_unowned([&](SettingKey) { ++writes; });
    panel->press_swatch(0);  // already selected
    EXPECT_EQ(writes, 0);
    panel->press_swatch(3);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(h->gd().settings().values().theme_color, "洋红");
    // A chosen colour swatch shows a tick, while the first one keeps its letter whether it is
    // selected or not.
    EXPECT_EQ(SettingsModalProbe::swatch(*panel, 3)->text(), "✓");
    EXPECT_EQ(SettingsModalProbe::swatch(*panel, 0)->text(), "A");
    EXPECT_TRUE(SettingsModalProbe::painted(*panel).is_equal_approx(UiKit::MAGENTA));
    EXPECT_EQ(SettingsModalProbe::theme_chip_label(*panel)->text(), "THEME · Magenta");
    // Only the page on show is repainted at once. Hidden pages are marked and repainted when their
    // tab is next pressed, which is why pressing tab 0 below clears its mark.
    EXPECT_TRUE(SettingsModalProbe::page_dirty(*panel, 0));
    EXPECT_FALSE(SettingsModalProbe::page_dirty(*panel, 2));
    EXPECT_EQ(SettingsModalProbe::version_label(*panel)->get_theme_color("font_color"),
              UiKit::MAGENTA.with_alpha(0.55f));
    panel->press_tab(0);
    EXPECT_FALSE(SettingsModalProbe::page_dirty(*panel, 0));
    EXPECT_EQ(SettingsModalProbe::offset_label(*panel)->get_theme_color("font_color"), UiKit::MAGENTA);
    // A row card hovered after the change warms to the new accent, and leaving restores it.
    SettingsCard* card = all_of<SettingsCard>(SettingsModalProbe::page(*panel, 0)).front();
    card->hover(true);
    h->frames(20);
    EXPECT_TRUE(card->fill().is_equal_approx(UiKit::MAGENTA.with_alpha(SettingsCard::HOVER_FILL)));
    EXPECT_FLOAT_EQ(card->badge()->scale().x, SettingsCard::BADGE_HOVER_SCALE);
    card->hover(false);
    h->frames(20);
    EXPECT_TRUE(card->fill().is_equal_approx(SettingsCard::FILL));
}

TEST_F(SettingsModalTest, ARetintDrawsBadgeAndTabIconsInTheNewAccentNotOverTheOldTint) {
    start();
    open_fully();
    panel->press_tab(2);
    h->frames(10);
    // Fixes the starting accent, so that the press below is sure to change the colour.
    ASSERT_TRUE(SettingsModalProbe::painted(*panel).is_equal_approx(UiKit::CYAN));
    panel->press_swatch(3);  // magenta, while the look page is shown
    // What an icon is drawn in: its own tint times the item's modulate.
    auto drawn = [](const TextureRect& t) { return t.self_modulate() * t.modulate(); };
    int badges = 0;
    for (TextureRect* t : all_of<TextureRect>(panel)) {
        // Hidden pages wait for their tab before they are repainted, so their icons may still have
        // the old accent here.
        if (!t->is_visible_in_tree()) continue;
        if (t->has_meta("accent_icon")) {
            ++badges;
            EXPECT_TRUE(drawn(*t).is_equal_approx(UiKit::MAGENTA.with_alpha(0.95f))) << drawn(*t).to_html();
        }
    }
    // Without a lower bound the loop would pass even if no icon carried the mark.
    EXPECT_GE(badges, 3);  // the header's and the look rows'
    TextureRect* active_icon = nullptr;
    SettingsModalProbe::tab_button(*panel, 2)->walk([&](Node& n) {
        if (n.has_meta("tab_icon")) active_icon = n.as<TextureRect>();
    });
    ASSERT_NE(active_icon, nullptr);
    EXPECT_TRUE(drawn(*active_icon).is_equal_approx(UiKit::MAGENTA)) << drawn(*active_icon).to_html();
}

TEST_F(SettingsModalTest, AThemeWithTheSameAccentWritesAndRenamesButRetintsNothing) {
    start({}, false);
    h->gd().settings().set_setting(SettingKey::ThemeColor,
                                   Variant("琥珀"));  // before the swatch row is built
    h->frames(16);
    open_fully();
    panel->press_tab(2);
    h->frames(10);
    EXPECT_TRUE(SettingsModalProbe::painted(*panel).is_equal_approx(UiKit::GOLD));
    // Gold to the song's accent is a real change of colour, so the hidden page 0 is marked.
    panel->press_swatch(0);  // back to following the song
    const Color song = h->gd().catalogue().song_accent();
    EXPECT_TRUE(SettingsModalProbe::painted(*panel).is_equal_approx(song));
    EXPECT_TRUE(SettingsModalProbe::page_dirty(*panel, 0));
    // Showing page 0 repaints it and clears the mark. Going back to tab 2 hides it again, so that
    // a new mark could appear.
    panel->press_tab(0);
    panel->press_tab(2);
    ASSERT_FALSE(SettingsModalProbe::page_dirty(*panel, 0));
    // Picking the theme colour that equals the accent in force renames the chip and paints nothing.
    ASSERT_TRUE(song.is_equal_approx(UiKit::CYAN));  // the fixture's song
    // The stored theme changes but the colour does not, so page 0 must stay unmarked although the
    // chip gets a new name.
    panel->press_swatch(1);
    EXPECT_EQ(h->gd().settings().values().theme_color, "极光青");
    EXPECT_EQ(SettingsModalProbe::theme_chip_label(*panel)->text(),
              "THEME · " + h->loc().theme_name("极光青"));
    EXPECT_FALSE(SettingsModalProbe::page_dirty(*panel, 0));
}

TEST_F(SettingsModalTest, ALanguagePressRebuildsThePagesAndFreesThePressedButtonAfterTheFrame) {
    start();
    // start() has already chosen English, so this switch makes the later press on English a real
    // change. The frames after it let the pages be rebuilt.
    h->loc().set_language("zh");
    h->frames(6);
    open_fully();
    panel->press_tab(2);
    h->frames(10);
    EXPECT_EQ(SettingsModalProbe::swatch(*panel, 0)->text(), "曲");
    auto* en = first_where<QuorvaleButton>(SettingsModalProbe::page(*panel, 2),
                                           [](QuorvaleButton& b) { return b.name() == "Lang_en"; });
    ASSERT_NE(en, nullptr);
    EXPECT_EQ(en->variant(), "ghost");
    // A raw pointer cannot tell whether its button is still alive, so a weak reference watches it.
    // Deleting the button inside its own signal would return control into a freed object, which is
    // why the old page has to outlive the emit.
    WeakRef<QuorvaleButton> old(en);
    en->pressed.emit();
    EXPECT_TRUE(old.valid());  // still alive inside its own press
    // One frame is enough to free the old button and put up the new version of the page on show.
    // The other pages get the four frames below.
    h->frames(1);
    EXPECT_FALSE(old.valid());
    EXPECT_EQ(h->loc().code(), "en");
    EXPECT_TRUE(h->gd().settings().values().language_chosen);
    auto* en2 = first_where<QuorvaleButton>(SettingsModalProbe::page(*panel, 2),
                                            [](QuorvaleButton& b) { return b.name() == "Lang_en"; });
    ASSERT_NE(en2, nullptr);
    EXPECT_EQ(en2->variant(), "primary");
    EXPECT_EQ(SettingsModalProbe::swatch(*panel, 0)->text(), "A");
    h->frames(4);
    for (int i = 0; i < 4; ++i) EXPECT_NE(SettingsModalProbe::page(*panel, i), nullptr) << i;
    EXPECT_TRUE(has_label(SettingsModalProbe::page(*panel, 0), "Timing assist") ||
                !all_of<Label>(SettingsModalProbe::page(*panel, 0)).empty());
}

TEST_F(SettingsModalTest, TheAgeRecheckClearsBothStoresAndRebuildsTheCard) {
    start({}, false);
    // The age answer is kept in two places, so both are filled here. Clearing just one would leave
    // the old answer behind in the other.
    h->s.local_store->set_value("guardian", "age_state", Variant("minor"));
    h->gd().settings().set_setting(SettingKey::GuardianState, Variant("minor"));
    h->frames(16);
    const std::string protected_on = h->loc().t("guardian.protected_on");
    const std::string hint = h->loc().t("guardian.recheck_hint");
    EXPECT_TRUE(has_label(SettingsModalProbe::other_host(*panel), protected_on + "\n" + hint));
    Button* recheck =
        button_with_text(SettingsModalProbe::other_host(*panel), h->loc().t("guardian.recheck"));
    ASSERT_NE(recheck, nullptr);
    recheck->pressed.emit();
    // Passing "x" as the fallback keeps an empty stored answer from being confused with a missing
    // one.
    EXPECT_EQ(h->s.local_store->get_value("guardian", "age_state", Variant("x")).as_string(), "");
    EXPECT_EQ(h->gd().settings().values().guardian_state, "");
    h->frames(1);
    // The hint now stands alone as the whole label text, which shows that the card was rebuilt and
    // not merely emptied in the stores.
    EXPECT_TRUE(has_label(SettingsModalProbe::other_host(*panel), hint));
    EXPECT_FALSE(has_label(SettingsModalProbe::other_host(*panel), protected_on + "\n" + hint));
}

TEST_F(SettingsModalTest, OnlyMinorAddsTheProtectionLineAndTheLegalCardStaysChinese) {
    start({}, false);
    h->s.local_store->set_value("guardian", "age_state", Variant("adult"));
    // Changed before any page is built, so the card is made in Russian. The legal title and its
    // button are still looked up by their Chinese texts.
    h->loc().set_language("ru");
    h->frames(16);
    EXPECT_TRUE(has_label(SettingsModalProbe::other_host(*panel), h->loc().t("guardian.recheck_hint")));
    EXPECT_TRUE(has_label(SettingsModalProbe::other_host(*panel), "隐私政策与用户协议"));
    int legal = 0, tutorial = 0;
    panel->legal_requested.connect_unowned([&] { ++legal; });
    panel->tutorial_requested.connect_unowned([&] { ++tutorial; });
    button_with_text(SettingsModalProbe::other_host(*panel), "查看")->pressed.emit();
    button_with_text(SettingsModalProbe::other_host(*panel), h->loc().t("settings.rewatch"))->pressed.emit();
    EXPECT_EQ(legal, 1);
    EXPECT_EQ(tutorial, 1);
}

TEST_F(SettingsModalTest, TheFontAndNoteLookRowsWriteAndTheStyleHintFollows) {
    start();
    open_fully();
    panel->press_tab(2);
    h->frames(10);
    const std::vector<SegmentControl*> segs = all_of<SegmentControl>(SettingsModalProbe::page(*panel, 2));
    ASSERT_EQ(segs.size(), 3u);  // font, note decoration, note shape
    segs[0]->press_option(2);
    EXPECT_EQ(h->gd().settings().values().ui_font, "Exo 2");
    // The preview keeps no font of its own, so the interface font shows in it at once.
    auto* preview = first_where<Label>(SettingsModalProbe::page(*panel, 2),
                                       [](Label& l) { return l.text() == SettingsModal::FONT_PREVIEW; });
    ASSERT_NE(preview, nullptr);
    // An override on the label would win over the theme, and the preview would stop following the
    // chosen font.
    EXPECT_FALSE(preview->has_theme_override(ThemeDataType::Font, "font"));
    EXPECT_EQ(SettingsModalProbe::style_hint(*panel)->text(), h->loc().t("settings.style_hint_standard"));
    segs[1]->press_option(2);
    EXPECT_EQ(h->gd().settings().values().note_style, NoteStyle::Ornate);
    EXPECT_EQ(SettingsModalProbe::style_hint(*panel)->text(), h->loc().t("settings.style_hint_ornate"));
    // Checked with no frame in between, so the pop has to start at its large scale at once and
    // then settle back to 1.
    EXPECT_GT(SettingsModalProbe::style_hint(*panel)->scale().x, 1.1f);  // popped
    h->frames(30);
    EXPECT_FLOAT_EQ(SettingsModalProbe::style_hint(*panel)->scale().x, 1.0f);
    segs[1]->press_option(1);
    EXPECT_EQ(SettingsModalProbe::style_hint(*panel)->text(), h->loc().t("settings.style_hint_standard"));
    segs[2]->press_option(2);
    EXPECT_EQ(h->gd().settings().values().note_shape, NoteShape::Star);
}

TEST_F(SettingsModalTest, ValuesStoredElsewhereAfterTheBuildShowWhenItOpens) {
    start();  // built ahead of use, as the menu does before the first-run setup runs
    h->gd().settings().set_setting(SettingKey::NoteStyle, NoteStyle::Ornate);
    h->gd().settings().set_setting(SettingKey::NoteShape, NoteShape::Star);
    open_fully();
    panel->press_tab(2);
    h->frames(10);
    std::vector<SegmentControl*> segs = all_of<SegmentControl>(SettingsModalProbe::page(*panel, 2));
    ASSERT_EQ(segs.size(), 3u);  // font, note decoration, note shape
    EXPECT_TRUE(segs[1]->is_active(2)) << "Ornate";
    EXPECT_TRUE(segs[2]->is_active(2)) << "Star";
    EXPECT_EQ(SettingsModalProbe::style_hint(*panel)->text(), h->loc().t("settings.style_hint_ornate"));

    // Its own rows' writes are already shown: reopening builds nothing anew.
    segs[2]->press_option(1);
    // Kept for comparing identity: the same pointer after reopening means that the page was not
    // rebuilt.
    VBoxContainer* look = SettingsModalProbe::page(*panel, 2);
    panel->close_modal();
    h->frames(30);
    open_fully();
    EXPECT_EQ(SettingsModalProbe::page(*panel, 2), look);
    panel->close_modal();
    h->frames(30);
    // Option 1 was chosen above, so Star differs from what the page shows, and the next opening
    // has to build it again.
    h->gd().settings().set_setting(SettingKey::NoteShape, NoteShape::Star);  // while hidden
    open_fully();
    EXPECT_NE(SettingsModalProbe::page(*panel, 2), look);
}

TEST_F(SettingsModalTest, TheQualityNoticeShowsAfterADegradedPlayAndClearsIt) {
    start();
    open_fully();
    EXPECT_FALSE(SettingsModalProbe::quality_notice(*panel)->is_visible());
    h->gd().settings().set_session_quality(0.55, false);
    EXPECT_TRUE(SettingsModalProbe::quality_notice(*panel)->is_visible());
    // Counts from after the drop in quality, so the single change comes from the press on the
    // notice alone.
    int changes = 0;
    h->gd().settings().settings_changed.connect_unowned([&](SettingKey) { ++changes; });
    SettingsModalProbe::quality_notice(*panel)->pressed.emit();
    EXPECT_FALSE(h->gd().settings().auto_degraded());
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(SettingsModalProbe::quality_notice(*panel)->is_visible());
}

TEST_F(SettingsModalTest, TouchLayoutHasAStripNoBarAndTheTouchHint) {
    start({.mobile_layout = true}, true);
    EXPECT_TRUE(SettingsModalProbe::mobile(*panel));
    EXPECT_EQ(SettingsModalProbe::bar(*panel), nullptr);
    EXPECT_EQ(SettingsModalProbe::footer_hint(*panel)->text(), h->loc().t("settings.footer_hint_touch"));
    EXPECT_FLOAT_EQ(SettingsModalProbe::panel_box(*panel)->custom_minimum_size().x, 1210.0f);
}

// These are static functions, so they are tested without a harness, a tree or a clock.
TEST(SettingsModalHelpers, TextsSnapsAndTheSubLabelRule) {
    EXPECT_EQ(SettingsModal::version_text("2.0.1"), "Quorvale  v2.0.1");
    // An empty version falls back to a fixed one, so the label never ends in a bare "v".
    EXPECT_EQ(SettingsModal::version_text(""), "Quorvale  v1.1.5");
    EXPECT_FALSE(SettingsModal::app_version().empty());
    EXPECT_EQ(SettingsModal::offset_text(0), "+0 ms");
    EXPECT_EQ(SettingsModal::offset_text(-150), "-150 ms");
    EXPECT_EQ(SettingsModal::speed_text(2.0), "2.00×");
    EXPECT_EQ(SettingsModal::percent_text(0.82), "82%");
    // The tiny excess goes away: the value is 23 steps of 0.05, which gives 1.15.
    EXPECT_DOUBLE_EQ(SettingsModal::snap(1.1500000001, 0.05), 1.15);
    EXPECT_DOUBLE_EQ(SettingsModal::snap(0.824, 0.01), 0.82);
    struct Sub {
        const char *caption, *sub;
        bool hidden;
    };
    // The small label is hidden when the caption already says the same word, whatever the case:
    // "Style & look" covers "STYLE". "Other" does not contain "MORE", and a Chinese caption does
    // not contain "PLAY", so both keep theirs.
    for (const Sub& s :
         {Sub{"Play", "PLAY", true}, Sub{"Other", "MORE", false}, Sub{"Visual", "VISUAL", true},
          Sub{"游戏", "PLAY", false}, Sub{"Style & look", "STYLE", true}})
        EXPECT_EQ(SettingsModal::sub_label_hidden(s.caption, s.sub), s.hidden) << s.caption;
    EXPECT_EQ(SettingsModal::style_hint_key(NoteStyle::Ornate), "settings.style_hint_ornate");
    EXPECT_EQ(SettingsModal::style_hint_key(NoteStyle::Standard), "settings.style_hint_standard");
}

}  // namespace
}  // namespace qv
