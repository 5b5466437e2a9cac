#pragma once
// TrackKeysDemo: a drawn row of the nine lane key caps A to L for trying the keys. Pointer presses
// on the caps are reported; the owner mirrors the keyboard onto the caps with set_key. It judges
// nothing and changes no game state.
#include <array>
#include <memory>

#include "platform/core/color.h"
#include "platform/scene/signal.h"
#include "platform/ui/control.h"

namespace qv {

class StyleBoxFlat;

class TrackKeysDemo : public Control {
  public:
    static constexpr int CAPS = 9;
    static constexpr float CAP = 48.0f;
    static constexpr float GAP = 10.0f;
    static constexpr float INDEX_Y = 62.0f;
    static constexpr float ROW_WIDTH = CAPS * CAP + (CAPS - 1) * GAP;  // 512
    static constexpr float HIT_MARGIN = 3.0f;
    static constexpr float FLASH_FALL = 3.2f;  // per second
    static constexpr float RING_RADIUS = 27.0f;
    static constexpr Color LETTER_DOWN = Color(0.01f, 0.06f, 0.08f, 1.0f);

    TrackKeysDemo();
    ~TrackKeysDemo() override;
    [[nodiscard]] const char* class_name() const override { return "TrackKeysDemo"; }

    Signal<int> demo_pressed;
    Signal<int> demo_released;

    void set_accent(Color accent);
    void set_key(int index, bool down);
    void reset();

    [[nodiscard]] Rect2 cap_rect(int index) const;  // local
    [[nodiscard]] int hit_cap(Vec2 local) const;    // -1: none
    [[nodiscard]] bool held(int index) const { return valid(index) && _held[static_cast<size_t>(index)]; }
    [[nodiscard]] float flash(int index) const {
        return valid(index) ? _flash[static_cast<size_t>(index)] : 0.0f;
    }
    [[nodiscard]] Color flash_color(int index) const {
        return valid(index) ? _flash_color[static_cast<size_t>(index)] : Color();
    }
    [[nodiscard]] int hover() const { return _hover; }
    [[nodiscard]] Color accent() const { return _accent; }

  protected:
    void _enter_tree() override;
    void _process(double delta) override;
    void _draw(DrawList& list) override;
    void _gui_input(const InputEvent& event) override;
    void _mouse_hover_changed() override;
    [[nodiscard]] Vec2 _get_minimum_size() const override { return {532.0f, 70.0f}; }

  private:
    [[nodiscard]] static bool valid(int index) { return index >= 0 && index < CAPS; }
    void build_styles();

    std::array<bool, CAPS> _held = {};
    std::array<float, CAPS> _flash = {};
    std::array<Color, CAPS> _flash_color = {};
    int _hover = -1;
    Color _accent;
    bool _entered = false;
    std::shared_ptr<StyleBoxFlat> _normal, _hovered, _down;
};

}  // namespace qv
