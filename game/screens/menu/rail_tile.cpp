#include "game/screens/menu/rail_tile.h"

namespace qv {

RailTile::RailTile() : Button() {
    set_name("RailTile");
    set_focus_mode(FocusMode::None);
    set_default_cursor_shape(CursorShape::PointingHand);
    set_custom_minimum_size({122, 124});
    set_v_size_flags(SIZE_SHRINK_CENTER);
}

void RailTile::_gui_input(const InputEvent& e) {
    if (e.kind == InputKind::MouseButton && e.button == MouseButton::Left) {
        if (e.pressed) {
            _armed = true;
            _dragging = false;
            _press_at = e.position;
            Button::_gui_input(e);
            return;
        }
        _armed = false;
        if (_dragging) {
            // A drag is never a tap: release as if outside, so no `pressed` follows.
            _dragging = false;
            InputEvent away = e;
            away.position = {-1e9f, -1e9f};
            Button::_gui_input(away);
            return;
        }
        Button::_gui_input(e);
        return;
    }
    if (e.kind == InputKind::MouseMotion && _armed && (e.button_mask & 1u)) {
        if (!_dragging && e.position.distance_to(_press_at) > DRAG_DEADZONE) {
            _dragging = true;
            accept_event();
            return;  // the dead zone itself does not scroll
        }
        if (_dragging) {
            if (dragged) dragged(e.relative.x);
            accept_event();
            return;
        }
    }
    Button::_gui_input(e);
}

}  // namespace qv
