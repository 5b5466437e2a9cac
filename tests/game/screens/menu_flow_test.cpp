// The menu flow: start request and keys, the back order, the modal host and the onboarding prompt.
#include <gtest/gtest.h>

#include "settings_modal_probe.h"

#include "menu_flow_fixture.h"

namespace qv::test {
namespace {

using P = MenuFlowProbe;

// A null button gives an empty text, so a missing one fails a comparison instead of crashing the
// test.
std::string text_of(const Button* b) {
    return b ? b->text() : std::string();
}

// ---- start and keys ----

TEST(MenuFlowKeys, FocusByKeyTable) {
    enum class Focus { None, Start, Prev, TopAction };
    struct Case {
        Focus focus;
        int32_t key;
        bool starts;
    };
    // With no focus or with Start focused, all three keys start a play. With another button
    // focused the key belongs to that button and must not start one as well.
    const Case cases[] = {
        {Focus::None, Key::ENTER, true},          {Focus::None, Key::KP_ENTER, true},
        {Focus::None, Key::SPACE, true},          {Focus::Start, Key::ENTER, true},
        {Focus::Start, Key::KP_ENTER, true},      {Focus::Start, Key::SPACE, true},
        {Focus::Prev, Key::ENTER, false},         {Focus::Prev, Key::KP_ENTER, false},
        {Focus::Prev, Key::SPACE, false},         {Focus::TopAction, Key::ENTER, false},
        {Focus::TopAction, Key::KP_ENTER, false}, {Focus::TopAction, Key::SPACE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "focus " << static_cast<int>(c.focus) << " key " << c.key);
        // Each row gets a fresh world, because an accepted start leaves the menu in its starting
        // state.
        FlowWorld w;
        MenuScreen* m = w.open_menu();
        const int song = w.data->catalogue().selected_song();
        QuorvaleButton* guide_btn = P::top_button(*m, 0);
        switch (c.focus) {
            case Focus::None:
                w.gui->set_focus(nullptr);
                break;
            case Focus::Start:
                MenuScreenProbe::start_btn(*m)->grab_focus();
                break;
            case Focus::Prev:
                MenuScreenProbe::prev_btn(*m)->grab_focus();
                break;
            case Focus::TopAction:
                guide_btn->grab_focus();
                break;
        }
        w.tap(c.key);
        w.frames(1);
        // The exact count matters most with Start focused, where both the button and the menu's
        // own key handling could answer the same press and ask twice.
        EXPECT_EQ(w.starts.size(), c.starts ? 1u : 0u);
        if (c.focus == Focus::Prev) {
            EXPECT_NE(w.data->catalogue().selected_song(), song) << "the key pressed ‹";
        }
        if (c.focus == Focus::TopAction) {
            EXPECT_NE(P::guide(*m), nullptr) << "the key pressed the guide button";
        }
        if (c.starts) {
            // Nothing in the fixture answers the request, so the button stays in its loading state
            // and can be checked at leisure.
            EXPECT_TRUE(MenuScreenProbe::start_btn(*m)->is_disabled());
            EXPECT_EQ(text_of(MenuScreenProbe::start_btn(*m)), "Entering star map…");
        }
    }
}

TEST(MenuFlowKeys, SynchronousCancelLeavesStartEnabledLabelledAndFocused) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    // The cancel runs inside the emit, while the menu's start is still on the call stack. Whatever
    // the menu does after emitting must therefore not put the loading state back. The fixture's
    // own listener still records the request.
    m->start_requested.connect_unowned([m](const std::string&) { m->cancel_start(); });
    const std::string diff = MenuScreenProbe::difficulty(*m);
    w.gui->set_focus(nullptr);
    w.tap(Key::ENTER);
    w.frames(1);
    QuorvaleButton* start = MenuScreenProbe::start_btn(*m);
    EXPECT_EQ(w.starts.size(), 1u);
    EXPECT_FALSE(MenuScreenProbe::starting(*m));
    EXPECT_FALSE(start->is_disabled());
    EXPECT_EQ(start->text(), "PLAY");
    EXPECT_TRUE(start->has_focus());
    EXPECT_EQ(MenuScreenProbe::difficulty(*m), diff);
    // The label stays bound: a language change keeps "PLAY", not the loading text.
    w.services.locale->set_language("zh", false);
    w.frames(1);
    // The expected text comes from the locale itself, so the check outlasts a change of wording.
    EXPECT_EQ(start->text(), w.services.locale->t("menu.start"));
}

TEST(MenuFlowKeys, TwoEntersInOneFrameGiveOneRequest) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    w.gui->set_focus(nullptr);
    // Both keys go in before any frame runs, so the guard against a second start has to be set
    // during the first press, not on the next frame.
    w.tap(Key::ENTER);
    w.tap(Key::KP_ENTER);
    w.frames(1);
    EXPECT_EQ(w.starts.size(), 1u);
    EXPECT_TRUE(MenuScreenProbe::start_btn(*m)->is_disabled());
}

TEST(MenuFlowKeys, HeldDownStepsOnceAndArrowsWrapDifficulty) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    const int song = w.data->catalogue().selected_song();
    w.key(Key::DOWN, true);
    // These five are marked as echoes, the repeats of a held key, and must not step the song
    // again.
    for (int i = 0; i < 5; ++i) w.key(Key::DOWN, true, true);
    w.key(Key::DOWN, false);
    w.frames(2);
    // The remainder covers the wrap: of four songs, the one after index 3 is index 0.
    EXPECT_EQ(w.data->catalogue().selected_song(), (song + 1) % w.data->catalogue().song_count());

    // IN is the last of EZ, HD and IN, so Right has to wrap to the first and Left has to wrap
    // back.
    MenuScreenProbe::select_difficulty(*m, "IN");
    w.tap(Key::RIGHT);
    EXPECT_EQ(MenuScreenProbe::difficulty(*m), "EZ");
    w.tap(Key::LEFT);
    EXPECT_EQ(MenuScreenProbe::difficulty(*m), "IN");
}

TEST(MenuFlowKeys, ArrowsInertWhileSettingsVisibleAndBackAfterItsFade) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    P::open_settings(*m);
    w.seconds(1.0);  // the panel's pre-build, then its intro
    const int song = w.data->catalogue().selected_song();
    w.tap(Key::DOWN);
    EXPECT_EQ(w.data->catalogue().selected_song(), song);
    P::settings(*m)->close_modal();
    // At 0.1 s the panel is still fading and has to hold the keys; at 0.3 s in all the fade is
    // over and they work again.
    w.seconds(0.1);
    w.tap(Key::DOWN);
    EXPECT_EQ(w.data->catalogue().selected_song(), song) << "still fading out";
    w.seconds(0.2);
    w.tap(Key::DOWN);
    EXPECT_NE(w.data->catalogue().selected_song(), song);
}

// The mend: a start-up overlay or the tutorial over the menu never lets a key start a play.
TEST(MenuFlowKeys, OverlayGateStopsEveryStart) {
    // The three kinds of cover sit in different places: an overlay in the guardian layer, a
    // separate node under the main one, and the tutorial that the menu itself opened.
    enum class Over { Consent, FirstRun, Tutorial };
    for (Over over : {Over::Consent, Over::FirstRun, Over::Tutorial}) {
        SCOPED_TRACE(static_cast<int>(over));
        FlowWorld w;
        MenuScreen* m = w.open_menu();
        if (over == Over::Consent) w.add_guardian_overlay();
        if (over == Over::FirstRun) w.add_first_run_layer();
        if (over == Over::Tutorial) P::open_run(*m);
        w.frames(1);
        QuorvaleButton* start = MenuScreenProbe::start_btn(*m);
        if (over == Over::Tutorial) {
            EXPECT_FALSE(start->has_focus()) << "Start let go of the keys";
        }
        // The two rounds take the two ways a key can start a play: without focus through the
        // menu's own key handling, with focus through the Start button. Both have to be blocked.
        for (bool focused : {false, true}) {
            if (focused)
                start->grab_focus();
            else
                w.gui->set_focus(nullptr);
            for (int32_t k : {Key::ENTER, Key::KP_ENTER, Key::SPACE}) w.tap(k);
            w.frames(1);
        }
        w.gui->set_focus(nullptr);
        m->cancel_start();  // a focus request while the tutorial runs is refused
        // Checked once after six taps, three keys in each round, so a single one getting through
        // is enough to fail.
        EXPECT_TRUE(w.starts.empty());
        EXPECT_FALSE(MenuScreenProbe::starting(*m));
        if (over == Over::Tutorial) {
            EXPECT_FALSE(start->has_focus());
        }
    }
}

// ---- back request ----

TEST(MenuFlowBack, ClosesTheFirstOpenKindInOrder) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    // The opening order is chosen so that neither it nor its reverse is the expected closing
    // order; only a fixed ranking of the kinds passes.
    P::ask_prompt(*m);
    P::open_run(*m);
    P::open_legal(*m);
    P::open_credits(*m);
    P::open_guide(*m);
    P::open_settings(*m);
    w.seconds(1.0);  // the panel's pre-build, then its intro
    w.frames(2);
    // The list stands in the expected closing order. Settings is judged by visibility because the
    // menu keeps that panel after closing it, while the others are gone once their pointer is
    // null.
    auto open = [&] {
        return std::vector<bool>{P::run(*m) != nullptr,
                                 P::prompt(*m) != nullptr,
                                 P::settings(*m) && P::settings(*m)->is_visible(),
                                 P::guide(*m) != nullptr,
                                 P::credits(*m) != nullptr,
                                 P::legal(*m) != nullptr};
    };
    ASSERT_EQ(open(), std::vector<bool>(6, true));
    for (int kind = 0; kind < 6; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(m->handle_back());
        w.seconds(0.5);
        std::vector<bool> expect(6, true);
        // Everything up to the current kind must be closed and the rest untouched: after the third
        // request, kind 2, the first three are false and the last three still true.
        for (int k = 0; k <= kind; ++k) expect[static_cast<size_t>(k)] = false;
        EXPECT_EQ(open(), expect);
    }
    // With nothing left open the menu turns the request down, which tells the caller that it is
    // free to act on it.
    EXPECT_FALSE(m->handle_back());
}

TEST(MenuFlowBack, SettingsThatRefusesToCloseStillCountsAsHandled) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    P::open_settings(*m);
    w.seconds(1.0);
    // The panel refuses to close while its latency calibrator is open.
    P::settings(*m)->open_calibrator();
    ASSERT_NE(SettingsModalProbe::calibrator(*P::settings(*m)), nullptr);
    // True although the panel stays open: a false would say that nothing in the menu took the
    // request, as with no modal at all.
    EXPECT_TRUE(m->handle_back());
    w.seconds(0.5);
    EXPECT_TRUE(P::settings(*m)->is_visible());
    EXPECT_TRUE(m->handle_back());
}

// ---- modal host ----

TEST(MenuFlowHost, SettingsWarmedOnceAndEarlyOpenMakesNoSecond) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    // Asks for the panel just after the menu has opened, ahead of the pre-build that the menu does
    // on its own.
    P::open_settings(*m);
    auto* first = P::settings(*m);
    ASSERT_NE(first, nullptr);
    // Half a second gives a pre-build that was still due the chance to run; it has to find the
    // existing panel and leave it alone.
    w.seconds(0.5);
    EXPECT_EQ(P::settings(*m), first);
    int panels = 0;
    // Counts the children, since the menu's single pointer would not show a second panel left in
    // the tree.
    for (const auto& c : m->children()) panels += c->is<MenuFlowProbe::Settings>() ? 1 : 0;
    EXPECT_EQ(panels, 1);
}

TEST(MenuFlowHost, EachDocumentPanelOpensOnce) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    P::open_credits(*m);
    auto* c = P::credits(*m);
    // Asking again while the panel is open must change nothing; the pointers are compared below to
    // show that it was not replaced.
    P::open_credits(*m);
    P::open_guide(*m);
    auto* g = P::guide(*m);
    P::open_guide(*m);
    P::open_legal(*m);
    auto* l = P::legal(*m);
    P::open_legal(*m);
    EXPECT_EQ(P::credits(*m), c);
    EXPECT_EQ(P::guide(*m), g);
    EXPECT_EQ(P::legal(*m), l);
    int docs = 0;
    // Three panels are open but only two of them are DocumentPanels, so two is the full count and
    // a duplicate of either would make it three.
    for (const auto& ch : m->children()) docs += ch->is<DocumentPanel>() ? 1 : 0;
    EXPECT_EQ(docs, 2);
    // Closing the credits gives Start the focus.
    c->close_modal();
    // The menu lets go of the panel during this wait, so c must not be used after it.
    w.seconds(0.3);
    EXPECT_EQ(P::credits(*m), nullptr);
    EXPECT_TRUE(MenuScreenProbe::start_btn(*m)->has_focus());
}

TEST(MenuFlowHost, LegalOpensAfterTheSettingsFade) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    P::open_settings(*m);
    w.seconds(1.0);  // the panel's pre-build, then its intro
    w.frames(1);
    // Emits the panel's signal directly, which stands for the player choosing the legal text
    // there.
    P::settings(*m)->legal_requested.emit();
    w.frames(11);  // 0.18 s
    EXPECT_EQ(P::legal(*m), nullptr);
    // Settings is already hidden while the legal panel is still to come, so the two are never seen
    // together at this point.
    EXPECT_FALSE(P::settings(*m)->is_visible());
    w.frames(2);  // 0.22 s
    EXPECT_NE(P::legal(*m), nullptr);
    // Either owner is accepted: the new panel may or may not have taken the focus for its close
    // button this soon after opening.
    EXPECT_TRUE(MenuScreenProbe::start_btn(*m)->has_focus() ||
                w.gui->focus_owner() == static_cast<Control*>(P::legal(*m)->close_button()));
}

TEST(MenuFlowHost, LegalOpensNothingWhenTheMenuLeftMeanwhile) {
    for (bool freed : {false, true}) {
        SCOPED_TRACE(freed);
        FlowWorld w;
        MenuScreen* m = w.open_menu();
        P::open_settings(*m);
        w.seconds(1.0);  // the panel's pre-build, then its intro
        P::settings(*m)->legal_requested.emit();
        // Three frames are 0.05 s, well inside the delay of about 0.2 s, so the opening is still
        // pending when the menu leaves.
        w.frames(3);
        // remove_child hands the ownership to the test. The delayed step then meets a menu that is
        // alive but out of the tree in the first round, and one already destroyed in the second.
        std::unique_ptr<Node> kept = w.host->remove_child(m);
        if (freed) kept.reset();
        w.seconds(0.5);
        // The freed round has nothing left to inspect; it passes if the delayed step runs out
        // without touching the destroyed menu.
        if (!freed) {
            auto* menu = static_cast<MenuScreen*>(kept.get());
            EXPECT_EQ(P::legal(*menu), nullptr);
        }
    }
}

// ---- onboarding ----

TEST(MenuFlowOnboarding, BusyGuardianLayerGivesTwentyFourRetriesAndOneWarning) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    w.add_guardian_overlay();
    LogCapture log;
    P::ask_prompt(*m);
    // Outlasts all the retries, so the counter stands at its limit and the request has been given
    // up, not merely put off.
    w.seconds(20.0);
    EXPECT_EQ(P::retries(*m), MenuScreen::ONBOARD_RETRY_MAX);
    EXPECT_EQ(P::prompt(*m), nullptr);
    EXPECT_FALSE(P::pending(*m));
    int warnings = 0;
    for (const auto& e : log.entries())
        warnings += e.message.find("新手询问重试次数用尽，本轮不再弹出") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1);
}

TEST(MenuFlowOnboarding, GuardianFreedAtFiveSecondsOpensAtTheNextTry) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    Node* consent = w.add_guardian_overlay();
    P::ask_prompt(*m);
    w.seconds(5.0);
    EXPECT_EQ(P::prompt(*m), nullptr);
    EXPECT_TRUE(P::pending(*m));
    consent->queue_free();
    // A little over half a second is enough for the next try to fall due after the overlay has
    // gone.
    w.seconds(0.62);
    EXPECT_NE(P::prompt(*m), nullptr);
    // Opening the prompt sets the counter back, so a later request has its full number of tries
    // again.
    EXPECT_EQ(P::retries(*m), 0);
    EXPECT_FALSE(P::pending(*m));
}

TEST(MenuFlowOnboarding, WaitsForTheStartUpChainWithoutSpendingRetries) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    m->set_startup_chain_running(true);
    P::ask_prompt(*m);
    w.seconds(20.0);  // longer than every retry behind a guardian overlay would last
    EXPECT_EQ(P::prompt(*m), nullptr);
    EXPECT_TRUE(P::pending(*m));
    // Waiting for the chain costs no tries; otherwise a slow start-up could use them up before the
    // prompt ever had a chance.
    EXPECT_EQ(P::retries(*m), 0);
    m->set_startup_chain_running(false);
    // No frame runs after the flag is cleared, so the prompt has to open within that call and not
    // at some later try.
    EXPECT_NE(P::prompt(*m), nullptr);
    EXPECT_FALSE(P::pending(*m));
}

TEST(MenuFlowOnboarding, ACoveredPromptStaysOutOfTheFocusChain) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    P::ask_prompt(*m);
    w.seconds(0.6);
    OnboardingPrompt* p = P::prompt(*m);
    ASSERT_NE(p, nullptr);
    // Walks the focus with Tab and reports whether either answer button held it at any time. The
    // owner may be null between controls, hence the test before the comparison.
    auto tab_reaches_prompt = [&] {
        MenuScreenProbe::start_btn(*m)->grab_focus();  // as the overlay's own buttons would hold it
        bool reached = false;
        for (int i = 0; i < 300; ++i) {  // round the whole chain, menu buttons and rail included
            w.tap(Key::TAB);
            const Control* f = w.gui->focus_owner();
            reached = reached || (f && (f == p->new_button() || f == p->old_button()));
        }
        return reached;
    };
    Node* consent = w.add_guardian_overlay();
    w.frames(1);
    EXPECT_FALSE(tab_reaches_prompt());
    w.tap(Key::ENTER);
    // An accepted answer closes the prompt with a short delay, so checking at once would pass even
    // if Enter had chosen one.
    w.seconds(0.4);
    EXPECT_EQ(P::prompt(*m), p) << "no answer chosen from beneath the overlay";
    consent->queue_free();
    w.frames(2);
    // The same walk now succeeds, which shows that it is long enough and that the overlay alone
    // caused the earlier result.
    EXPECT_TRUE(tab_reaches_prompt());
}

TEST(MenuFlowOnboarding, SettingsPanelClosesAndThePromptFollows) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    P::open_settings(*m);
    w.seconds(1.0);  // the panel's pre-build, then its intro
    // The request arrives with Settings open: the menu closes the panel itself and opens the
    // prompt on a later try.
    P::ask_prompt(*m);
    w.frames(18);  // 0.3 s: past the retry at 0.28 s
    EXPECT_FALSE(P::settings(*m)->is_visible());
    auto* p = P::prompt(*m);
    ASSERT_NE(p, nullptr);
    w.seconds(0.3);  // the extra attempt after the panel's `closed` finds the prompt
    EXPECT_EQ(P::prompt(*m), p);
}

TEST(MenuFlowOnboarding, ServicePromptOnAFreshSaveOpensItAndKeysWait) {
    // The last argument leaves the service's own request in place, so the prompt has to come
    // without the test asking for it.
    FlowWorld w("en", {1920, 1080}, true);
    MenuScreen* m = w.open_menu();
    w.seconds(0.4);  // the service decides on its first frame, with the menu listening
    ASSERT_NE(P::prompt(*m), nullptr);
    const int song = w.data->catalogue().selected_song();
    w.tap(Key::DOWN);
    EXPECT_EQ(w.data->catalogue().selected_song(), song) << "the menu's keys wait for the prompt";
    w.seconds(1.5);  // the poll at 1.5 s finds the prompt consumed
    // The menu's pointer shows one prompt at most, so a second one opened by the poll would be
    // seen only among the children.
    int prompts = 0;
    for (const auto& c : m->children()) prompts += c->is<OnboardingPrompt>() ? 1 : 0;
    EXPECT_EQ(prompts, 1);
}

TEST(MenuFlowOnboarding, StartUnderWayDropsThePromptSilently) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    MenuScreenProbe::start(*m);
    P::ask_prompt(*m);
    w.seconds(1.0);
    EXPECT_EQ(P::prompt(*m), nullptr);
    // Zero tries shows that the request was dropped outright and not put off until the start is
    // over.
    EXPECT_EQ(P::retries(*m), 0);
}

TEST(MenuFlowOnboarding, ChoiceTable) {
    enum class Answer { New, Returning, Dismiss };
    struct Case {
        // asked and seen are the saved settings expected afterwards; tutorial tells whether the
        // interactive tutorial should be open.
        Answer answer;
        bool asked, seen, tutorial;
    };
    // Each way out records that the question was asked. Only a returning player is marked as
    // having seen the tutorial, and only a new one is taken into it, so a dismissal does neither.
    const Case cases[] = {{Answer::New, true, false, true},
                          {Answer::Returning, true, true, false},
                          {Answer::Dismiss, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        FlowWorld w;
        MenuScreen* m = w.open_menu();
        P::ask_prompt(*m);
        w.seconds(0.6);
        OnboardingPrompt* p = P::prompt(*m);
        ASSERT_NE(p, nullptr);
        if (c.answer == Answer::Dismiss) {
            EXPECT_TRUE(m->handle_back());
        } else {
            Button* b = c.answer == Answer::New ? p->new_button() : p->old_button();
            // Answers by keyboard, which also shows that both buttons can hold the focus and react
            // to Enter.
            b->grab_focus();
            w.tap(Key::ENTER);
        }
        w.seconds(0.4);
        EXPECT_EQ(P::prompt(*m), nullptr);
        EXPECT_EQ(w.data->settings().values().onboard_asked, c.asked);
        EXPECT_EQ(w.data->settings().values().tutorial_seen, c.seen);
        EXPECT_EQ(P::run(*m) != nullptr, c.tutorial);
        // Start takes the focus back unless the tutorial has opened, since the keys then belong to
        // the tutorial.
        EXPECT_EQ(MenuScreenProbe::start_btn(*m)->has_focus(), !c.tutorial);
    }
}

TEST(MenuFlowOnboarding, TutorialFinishGivesStartTheFocus) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    P::open_run(*m);
    // Clears the focus first, so the last check cannot pass on a focus that Start had kept from
    // before.
    w.gui->set_focus(nullptr);
    EXPECT_TRUE(m->handle_back());  // skips it
    w.seconds(0.3);
    EXPECT_EQ(P::run(*m), nullptr);
    EXPECT_TRUE(MenuScreenProbe::start_btn(*m)->has_focus());
}

// ---- footer ----

TEST(MenuFlowFooter, TextsAreBoundAndFollowTheLanguage) {
    FlowWorld w;
    MenuScreen* m = w.open_menu();
    // Joins the texts of the direct Label children, with a bar after each so that neighbours
    // cannot run together into a false match. Labels nested deeper are not read.
    auto texts = [&](BoxContainer* g) {
        std::string all;
        for (const auto& c : g->children())
            if (auto* l = c->as<Label>()) all += l->text() + "|";
        return all;
    };
    const std::string left = texts(P::footer_left(*m));
    EXPECT_NE(left.find("Rapid flashing lights"), std::string::npos);
    EXPECT_NE(left.find("12+"), std::string::npos);
    EXPECT_NE(left.find("Age notice"), std::string::npos);
    EXPECT_NE(texts(P::footer_right(*m)).find("A–L LANES"), std::string::npos);
    w.services.locale->set_language("zh", false);
    w.frames(1);
    // The text is read afresh from the same footer, so labels that kept their first wording would
    // fail here.
    EXPECT_NE(texts(P::footer_left(*m)).find("光敏"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
