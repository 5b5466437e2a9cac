/*
 * Each input helper fills in one InputEvent, dispatches it through the tree and returns its
 * handled flag, so a test sees at once whether something took the input. Tests build controls
 * under the root with add() and call settle() before aiming at positions, so that the layout is
 * current for the 800x600 viewport.
 */
#pragma once
// A scene tree with the Gui installed, and helpers to send pointer and key events through it.
#include <gtest/gtest.h>

#include "platform/input/key.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/gui.h"

namespace qv {

class UiTest : public ::testing::Test {
  protected:
    // A derived fixture with a SetUp of its own has to call this one first, as `gui` is null until
    // then.
    void SetUp() override {
        gui = Gui::install(tree);
        gui->set_viewport_size({800, 600});
    }
    template <class T, class... A>
    T* add(A&&... args) {
        return tree.root()->make_child<T>(std::forward<A>(args)...);
    }
    void settle() { gui->update_layout(); }

    bool send(InputEvent e) {
        tree.dispatch_input(e);
        return e.handled;
    }
    bool click(Vec2 p, bool pressed, MouseButton b = MouseButton::Left) {
        InputEvent e;
        e.kind = InputKind::MouseButton;
        e.button = b;
        e.pressed = pressed;
        e.position = p;
        e.button_mask = pressed ? 1u : 0u;
        return send(e);
    }
    bool tap(Vec2 p) {
        // Two statements rather than one `||` expression: short-circuiting would drop the release
        // whenever the press was handled and leave the button down.
        const bool a = click(p, true);
        const bool b = click(p, false);
        return a || b;
    }
    bool move(Vec2 p, uint32_t mask = 0, Vec2 rel = {}) {
        InputEvent e;
        e.kind = InputKind::MouseMotion;
        e.position = p;
        e.relative = rel;
        e.button_mask = mask;
        return send(e);
    }
    // One finger's touch (`pressed` says down or up) or drag.
    bool finger(int index, InputKind kind, Vec2 at, bool pressed = true, Vec2 rel = {}) {
        InputEvent e;
        e.kind = kind;
        e.index = index;
        e.position = at;
        e.relative = rel;
        e.pressed = pressed;
        return send(e);
    }
    // One notch is a lone press; no release follows it.
    bool wheel(Vec2 p, bool up) {
        InputEvent e;
        e.kind = InputKind::MouseButton;
        e.button = up ? MouseButton::WheelUp : MouseButton::WheelDown;
        e.pressed = true;
        e.position = p;
        return send(e);
    }
    bool key(int32_t code, bool pressed = true, bool shift = false) {
        InputEvent e;
        e.kind = InputKind::Key;
        e.keycode = code;
        e.pressed = pressed;
        e.shift = shift;
        return send(e);
    }

    SceneTree tree;
    Gui* gui = nullptr;
};

}  // namespace qv
