#pragma once
// Input: the polled state behind the events. Physical keys held, mouse position and buttons, touch
// points, and the accelerometer (zero where the device has none). The window keeps the one its events
// feed.
#include <cstdint>
#include <unordered_set>

#include "platform/core/vec2.h"
#include "platform/core/vec3.h"
#include "platform/input/input_event.h"

namespace qv {

class Input {
  public:
    [[nodiscard]] bool is_physical_key_pressed(int32_t physical_keycode) const;
    [[nodiscard]] bool is_key_pressed(int32_t keycode) const;
    [[nodiscard]] bool is_mouse_button_pressed(MouseButton button) const;
    [[nodiscard]] Vec2 mouse_position() const { return _mouse; }  // in design units
    [[nodiscard]] Vec3 accelerometer() const { return _accel; }   // m/s², zero when absent
    [[nodiscard]] int touch_count() const { return static_cast<int>(_touches.size()); }

    // Fed by the window's event pump (and by tests).
    void update(const InputEvent& event);
    void set_accelerometer(Vec3 value) { _accel = value; }
    void release_all();  // focus lost: nothing stays held

  private:
    std::unordered_set<int32_t> _physical;
    std::unordered_set<int32_t> _logical;
    std::unordered_set<int32_t> _touches;
    uint32_t _buttons = 0;
    Vec2 _mouse;
    Vec3 _accel;
};

}  // namespace qv
