#pragma once
// BaseButton: press logic shared by buttons. Left click or Enter/Space while focused; toggle mode
// keeps the pressed state; fires on release (or on press with ActionMode::Press).
// Signals: button_down, button_up, pressed, toggled(bool).
#include "platform/ui/control.h"

namespace qv {

enum class ActionMode : uint8_t { Press, Release };
enum class DrawMode : uint8_t { Normal, Pressed, Hover, Disabled, HoverPressed };

class BaseButton : public Control {
  public:
    explicit BaseButton(std::string name = {});
    [[nodiscard]] const char* class_name() const override { return "BaseButton"; }

    void set_disabled(bool on);
    [[nodiscard]] bool is_disabled() const { return _disabled; }
    void set_toggle_mode(bool on);
    [[nodiscard]] bool is_toggle_mode() const { return _toggle_mode; }
    void set_pressed(bool on);  // toggle mode only; emits toggled when it changes
    void set_pressed_no_signal(bool on);
    [[nodiscard]] bool is_pressed() const { return _toggle_mode ? _pressed : _pressing; }
    void set_action_mode(ActionMode m) { _action = m; }
    [[nodiscard]] DrawMode get_draw_mode() const;

    Signal<> pressed;
    Signal<> button_down;
    Signal<> button_up;
    Signal<bool> toggled;

  protected:
    void _gui_input(const InputEvent& event) override;
    void _mouse_hover_changed() override { queue_redraw(); }
    virtual void _pressed_hook() {}
    virtual void _toggled_hook(bool on) {}

  private:
    void on_press();
    void on_release(bool inside);
    void activate();

    bool _disabled = false;
    bool _toggle_mode = false;
    bool _pressed = false;   // toggle state
    bool _pressing = false;  // held down right now
    bool _press_inside = false;
    ActionMode _action = ActionMode::Release;
};

}  // namespace qv
