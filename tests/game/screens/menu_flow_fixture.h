#pragma once
// The menu on the headless tree of menu_fixture.h, plus a stand-in for the main scene's overlay layers
// and a reader for the modal host.
#include <memory>

#include "game/screens/documents/credits_modal.h"
#include "game/screens/documents/legal_modal.h"
#include "game/screens/guides/settings_modal.h"
#include "game/screens/guides/tutorial_modal.h"
#include "game/screens/guides/tutorial_run.h"
#include "game/screens/startup/onboarding_prompt.h"
#include "game/ui_kit/quorvale_button.h"
#include "menu_fixture.h"
#include "platform/input/key.h"
#include "platform/render/canvas_layer.h"
#include "platform/ui/button.h"
#include "support/key_event.h"

namespace qv {

struct MenuFlowProbe {
    using Settings = SettingsModal;
    static Settings* settings(MenuScreen& m) { return m._settings_modal.get(); }
    static TutorialModal* guide(MenuScreen& m) { return m._tutorial_modal.get(); }
    static CreditsModal* credits(MenuScreen& m) { return m._credits_modal.get(); }
    static LegalModal* legal(MenuScreen& m) { return m._legal_modal.get(); }
    static OnboardingPrompt* prompt(MenuScreen& m) { return m._onboard_prompt.get(); }
    static TutorialRun* run(MenuScreen& m) { return m._tutorial_run.get(); }
    static bool pending(MenuScreen& m) { return m._pending_onboarding; }
    static int retries(MenuScreen& m) { return m._onboard_retries; }
    static void open_settings(MenuScreen& m) { m._open_settings(); }
    static void open_guide(MenuScreen& m) { m._open_tutorial(); }
    static void open_credits(MenuScreen& m) { m._open_credits(); }
    static void open_legal(MenuScreen& m) { m._open_legal(); }
    static void open_run(MenuScreen& m) { m._open_interactive_tutorial(); }
    static void ask_prompt(MenuScreen& m) { m._maybe_open_onboarding(); }
    static BoxContainer* footer_left(MenuScreen& m) { return m._footer_left; }
    static BoxContainer* footer_right(MenuScreen& m) { return m._footer_right; }
    static QuorvaleButton* top_button(MenuScreen& m, int i) {
        return m._top_buttons[static_cast<size_t>(i)].get();
    }
};

namespace test {

class FlowWorld : public MenuWorld {
  public:
    // `service_prompt`: leave the prompt the tutorial service raises on a fresh save for the menu to
    // find; otherwise each test asks for the prompt itself.
    explicit FlowWorld(std::string lang = "en", Vec2 viewport = {1920, 1080}, bool service_prompt = false)
        : MenuWorld(4, viewport, false, std::move(lang)) {
        // The main scene's layers, by the names the menu looks for.
        main_node = tree->root()->add(std::make_unique<Node>("Main"));
        // Above the screens, as in the main scene.
        guardian = main_node->add(std::make_unique<CanvasLayer>("GuardianLayer", 130));
        keep_service_prompt = service_prompt;
    }
    void key(int32_t code, bool pressed = true, bool echo = false) {
        InputEvent e = test::key_event(code, pressed, echo);
        tree->dispatch_input(e);
    }
    void tap(int32_t code) {
        key(code, true);
        key(code, false);
    }
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }
    // As the real ones do, it covers the window and stops the pointer.
    Node* add_guardian_overlay() {
        auto* c = guardian->add(std::make_unique<Control>("Consent"));
        c->set_rect({{}, gui->viewport_size()});
        c->set_mouse_filter(MouseFilter::Stop);
        return c;
    }
    Node* add_first_run_layer() { return main_node->add(std::make_unique<Node>("FirstRunLayer")); }

    Node* main_node = nullptr;
    Node* guardian = nullptr;
};

}  // namespace test
}  // namespace qv
