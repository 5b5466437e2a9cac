#pragma once
// The desktop strip of the nine lane key caps A to L: a cap lights up while a note of its column is
// near, fills while its key is held and flashes in the grade colour after a judged key hit. The play
// screen pushes the state every frame; the rail redraws only when something changed.
#include <array>
#include <memory>
#include <span>

#include "game/data/palette.h"
#include "platform/core/color.h"
#include "platform/ui/control.h"
#include "platform/ui/style_box_flat.h"

namespace qv {

class FieldUi;

class KeyRail : public Control {
  public:
    static constexpr Vec2 PANEL_SIZE{960, 108};
    static constexpr Vec2 CAP_SIZE{56, 56};
    static constexpr float CAP_GAP = 40;
    static constexpr float CAP_TOP = 42;
    static constexpr int KEYS = 9;

    // `ui` is the owner's (the play screen or the results), which outlives the view.
    explicit KeyRail(const FieldUi& ui);
    [[nodiscard]] const char* class_name() const override { return "KeyRail"; }

    void set_accent(Color color);
    // Held keys and near columns, by key column; missing entries count as false.
    void set_state(std::span<const bool> down, std::span<const bool> near);
    void pulse(int index, Color color = palette::CYAN);

    [[nodiscard]] bool held(int i) const { return _held[static_cast<size_t>(i)]; }
    [[nodiscard]] bool near(int i) const { return _near[static_cast<size_t>(i)]; }
    [[nodiscard]] float pulse_level(int i) const { return _pulse[static_cast<size_t>(i)]; }
    [[nodiscard]] Color accent() const { return _accent; }
    [[nodiscard]] int redraw_count() const { return _redraws; }
    [[nodiscard]] Rect2 cap_rect(int i) const;
    [[nodiscard]] const StyleBoxFlat& near_style() const { return *_near_style; }
    [[nodiscard]] const StyleBoxFlat& held_style() const { return *_held_style; }

  protected:
    void _enter_tree() override;
    void _process(double delta) override;
    void _draw(DrawList& list) override;

  private:
    void build_styles();
    void redraw();

    std::array<bool, KEYS> _held{};
    std::array<bool, KEYS> _near{};
    std::array<float, KEYS> _pulse{};
    std::array<Color, KEYS> _pulse_color{};
    Color _accent = palette::CYAN;
    bool _set_up = false;
    int _redraws = 0;
    std::shared_ptr<StyleBoxFlat> _panel, _normal_style, _near_style, _held_style;
    const FieldUi* _ui;
};

}  // namespace qv
