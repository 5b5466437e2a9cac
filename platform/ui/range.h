#pragma once
// Range: a value between a minimum and a maximum, snapped to a step. Base of sliders and scroll bars.
#include "platform/ui/control.h"

namespace qv {

class Range : public Control {
  public:
    explicit Range(std::string name = {}) : Control(std::move(name)) {}
    [[nodiscard]] const char* class_name() const override { return "Range"; }

    void set_value(double v);            // clamped and snapped; emits value_changed when it moves
    void set_value_no_signal(double v);  // the same without the signal
    [[nodiscard]] double value() const { return _value; }
    void set_min(double v);
    void set_max(double v);
    void set_step(double v);  // 0 = continuous
    void set_page(double v);  // the visible part (scroll bars); the value goes up to max - page
    [[nodiscard]] double min_value() const { return _min; }
    [[nodiscard]] double max_value() const { return _max; }
    [[nodiscard]] double step() const { return _step; }
    [[nodiscard]] double page() const { return _page; }
    void set_as_ratio(double ratio);  // 0..1 over the usable range
    [[nodiscard]] double as_ratio() const;

    Signal<double> value_changed;
    Signal<> changed;  // the range (min, max, step, page) changed

  protected:
    virtual void _value_changed_hook() {}

  private:
    [[nodiscard]] double clean(double v) const;
    bool store(double v);

    double _min = 0.0, _max = 100.0, _step = 1.0, _page = 0.0, _value = 0.0;
};

}  // namespace qv
