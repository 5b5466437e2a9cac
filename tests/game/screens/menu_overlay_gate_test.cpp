// The real main scene with the real menu: while the consent overlay, the first-run wizard or the
// interactive tutorial covers the menu, Space and Enter never start a play.
#include <gtest/gtest.h>

#include "game/screens/startup/privacy_consent.h"
#include "main_rig.h"
#include "menu_flow_fixture.h"
#include "support/key_event.h"

namespace qv {
namespace {

using test::MainRig;

void press_start_keys(MainRig& rig) {
    for (int32_t k : {Key::SPACE, Key::ENTER, Key::KP_ENTER}) {
        for (bool pressed : {true, false}) {
            InputEvent e = test::key_event(k, pressed);
            rig.tree->dispatch_input(e);
        }
        rig.frames(1);
    }
}

TEST(MenuOverlayGate, NoKeyStartsAPlayUnderAStartUpOverlayOrTheTutorial) {
    enum class Over { Consent, FirstRun, Tutorial };
    for (Over over : {Over::Consent, Over::FirstRun, Over::Tutorial}) {
        SCOPED_TRACE(static_cast<int>(over));
        MainRig rig;
        rig.env = {{"QV_SKIP_SPLASH", "1"}};
        if (over != Over::Consent) {
            rig.consented = true;
            rig.age = "adult";
        }
        rig.setup_done = over != Over::FirstRun;
        rig.start();
        rig.run(2.0);
        MenuScreen* menu = rig.menu();
        ASSERT_NE(menu, nullptr);
        switch (over) {
            case Over::Consent:
                ASSERT_NE(rig.overlay<PrivacyConsent>(), nullptr);
                break;
            case Over::FirstRun:
                ASSERT_NE(rig.main->find_child("FirstRunLayer"), nullptr);
                break;
            case Over::Tutorial:
                MenuFlowProbe::open_run(*menu);
                rig.frames(1);
                ASSERT_NE(MenuFlowProbe::run(*menu), nullptr);
                break;
        }
        // With nothing focused, and with Start focused by hand.
        Gui::of(rig.tree.get())->set_focus(nullptr);
        press_start_keys(rig);
        MenuScreenProbe::start_btn(*menu)->grab_focus();
        press_start_keys(rig);
        rig.run(1.5);
        EXPECT_EQ(rig.game(), nullptr);
        EXPECT_EQ(rig.menu(), menu);
        EXPECT_FALSE(menu->starting());
        EXPECT_FALSE(rig.main->busy());
    }
}

}  // namespace
}  // namespace qv
