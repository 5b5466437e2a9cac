#pragma once
// SegmentControl: a row of mutually exclusive option buttons. Pressing another option makes it
// current, pops its button and reports the value; the caller writes the setting.
#include <vector>

#include "game/ui_kit/segment_option.h"
#include "platform/core/color.h"
#include "platform/scene/tween.h"
#include "platform/ui/box_container.h"

namespace qv {

class Button;

class SegmentControl : public HBoxContainer {
  public:
    SegmentControl();
    [[nodiscard]] const char* class_name() const override { return "SegmentControl"; }

    void setup(std::vector<SegmentOption> opts, Variant current_value);
    void refresh_accent();  // takes the song accent again; restyles when it differs

    [[nodiscard]] const std::vector<SegmentOption>& options() const { return _options; }
    [[nodiscard]] const Variant& value() const { return _value; }
    [[nodiscard]] Color accent() const { return _accent; }
    [[nodiscard]] int button_count() const { return static_cast<int>(_buttons.size()); }
    [[nodiscard]] Button* button_at(int i) const;
    [[nodiscard]] bool is_active(int i) const;  // the option at i holds the current value
    void press_option(int i);                   // what a press on button i does

    Signal<Variant> changed;

  private:
    void rebuild();
    void restyle();
    void pop(int i);
    void hover_scale(int i, bool entered);
    [[nodiscard]] Tween* replace_tween(int i);

    std::vector<SegmentOption> _options;
    Variant _value;
    Color _accent;
    std::vector<WeakRef<Button>> _buttons;
    std::vector<WeakRef<Tween>> _tweens;
};

}  // namespace qv
