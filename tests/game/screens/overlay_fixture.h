#pragma once
// A headless tree with a Gui, the UI kit over a fake resource folder and an audio server without a
// device, for the start-up overlays. Frames advance a stepped clock.
#include <memory>

#include "game/ui_kit/ui_kit.h"
#include "platform/audio/audio_server.h"
#include "platform/input/input_event.h"
#include "platform/input/key.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/gui.h"
#include "support/key_event.h"
#include "tests/game/ui_kit/kit_fixture.h"

namespace qv::test {

inline InputEvent mouse_event(Vec2 at, bool pressed = true, MouseButton b = MouseButton::Left) {
    InputEvent e;
    e.kind = InputKind::MouseButton;
    e.button = b;
    e.pressed = pressed;
    e.position = at;
    return e;
}

struct OverlayHarness {
    KitFiles files;
    AudioServer audio{AudioServer::Options{.open_device = false}};
    SceneTree tree;
    Gui* gui = nullptr;
    UiKit* kit = nullptr;
    explicit OverlayHarness(Vec2 viewport = {1920, 1080}) {
        add_all_fonts(files);
        gui = Gui::install(tree);
        gui->set_viewport_size(viewport);
        kit = tree.add_service_of(std::make_unique<UiKit>(kit_options(files)));
    }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) tree.step(dt);
    }
    // Steps until `done` holds or `limit` seconds pass; returns the tree time at that point.
    template <class F>
    double run_until(F done, double limit = 30.0, double dt = 1.0 / 60.0) {
        const double start = tree.time();
        while (!done() && tree.time() - start < limit) tree.step(dt);
        return tree.time() - start;
    }
    bool send(InputEvent e) {
        tree.dispatch_input(e);
        return e.handled;
    }
};

}  // namespace qv::test
