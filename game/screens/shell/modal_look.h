#pragma once
// Small pieces the menu's modal panels share: filling the window, a flat rounded box, the opening in
// which the overlay fades in while its panel pops to full size about its centre, and the closing.
#include <memory>

#include "platform/core/color.h"
#include "platform/scene/signal.h"

namespace qv {

class Control;
class PanelContainer;
class StyleBoxFlat;

namespace modal_look {

void fill_parent(Control& c);  // full-rect anchors, no offsets
// A flat box; `margin` > 0 sets every content margin.
[[nodiscard]] std::shared_ptr<StyleBoxFlat> flat_box(Color bg, Color border, int width, int radius,
                                                     float margin = 0.0f);
// Fades `overlay` in over 0.18 s while `panel` (may be null) grows from `start_scale` to full size.
void pop_in(Control& overlay, PanelContainer* panel, float start_scale);
// Fades `overlay` out over 0.14 s while `panel` (may be null) shrinks a little, then emits `closed` (the
// overlay's own signal) and frees the overlay.
void pop_out(Control& overlay, PanelContainer* panel, Signal<>& closed);

}  // namespace modal_look
}  // namespace qv
