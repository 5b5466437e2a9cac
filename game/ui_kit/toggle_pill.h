#pragma once
// TogglePill: a drawn on/off switch whose knob slides over with a little overshoot. A left press
// flips it and reports the new state; the caller writes the setting.
#include "platform/core/color.h"
#include "platform/scene/tween.h"
#include "platform/ui/control.h"

namespace qv {

class TogglePill : public Control {
  public:
    static constexpr float WIDTH = 66.0f;
    static constexpr float HEIGHT = 32.0f;
    static constexpr float KNOB = 24.0f;
    static constexpr float PAD = 4.0f;
    static constexpr float TRAVEL = WIDTH - 2.0f * PAD - KNOB;  // 34 px
    static constexpr double KNOB_SECONDS = 0.34;

    TogglePill();
    [[nodiscard]] const char* class_name() const override { return "TogglePill"; }

    void setup(bool is_on, Color color);
    void set_accent(Color color);
    void set_state(bool is_on, bool animate = true);

    [[nodiscard]] bool is_on() const { return _on; }
    [[nodiscard]] Color accent() const { return _accent; }
    [[nodiscard]] double knob() const { return _knob; }
    [[nodiscard]] double hover() const { return _hover; }
    // Where the knob's centre is drawn, for a knob position (clamped to the overshoot range).
    [[nodiscard]] static float knob_center_x(double knob);

    Signal<bool> toggled;

  protected:
    void _enter_tree() override;
    void _draw(DrawList& list) override;
    void _gui_input(const InputEvent& event) override;
    void _size_changed_hook() override { queue_redraw(); }

  private:
    void animate_knob();
    void animate_hover(double target);

    bool _on = false;
    Color _accent;
    double _knob = 0.0;
    double _hover = 0.0;
    bool _entered_once = false;
    WeakRef<Tween> _knob_tween;
    WeakRef<Tween> _hover_tween;
};

}  // namespace qv
