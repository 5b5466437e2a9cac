/*
 * Keeps a value snapped and within bounds: set_value and changes of minimum, maximum or page go
 * through store(), which applies clean() before the signals are emitted.
 */
#include "platform/ui/range.h"

#include <algorithm>
#include <cmath>

namespace qv {

double Range::clean(double v) const {
    if (std::isnan(v)) v = _min;
    // Snapping counts from the minimum and comes before the clamp, so an end off the grid stays
    // reachable: with 0 to 10 and step 3, 11 rounds to 12 and is clamped to 10.
    if (_step > 0.0) v = std::round((v - _min) / _step) * _step + _min;
    const double hi = _max - _page;
    v = std::max(std::min(v, std::max(_min, hi)), _min);
    return v;
}

// Runs the hook on a change but emits no signal; value_changed comes from set_value alone.
bool Range::store(double v) {
    v = clean(v);
    if (v == _value) return false;
    _value = v;
    queue_redraw();
    _value_changed_hook();
    return true;
}

void Range::set_value(double v) {
    if (store(v)) value_changed.emit(_value);
}

void Range::set_value_no_signal(double v) {
    store(v);
}

void Range::set_min(double v) {
    _min = v;
    _max = std::max(_max, _min);
    store(_value);
    changed.emit();
}

void Range::set_max(double v) {
    _max = std::max(v, _min);
    store(_value);
    changed.emit();
}

void Range::set_step(double v) {
    _step = std::max(0.0, v);
    changed.emit();
}

void Range::set_page(double v) {
    _page = std::clamp(v, 0.0, _max - _min);
    store(_value);
    changed.emit();
}

void Range::set_as_ratio(double ratio) {
    set_value(_min + std::clamp(ratio, 0.0, 1.0) * (_max - _page - _min));
}

double Range::as_ratio() const {
    const double span = _max - _page - _min;
    return span > 0.0 ? std::clamp((_value - _min) / span, 0.0, 1.0) : 0.0;
}

}  // namespace qv
