#pragma once
// SettingsCard: one row card of the settings panel. A faint rounded box that warms to the accent
// while the pointer is over it and nudges its badge up a little; clicks go through to its controls.
#include <memory>

#include "platform/core/color.h"
#include "platform/scene/tween.h"
#include "platform/ui/panel_container.h"

namespace qv {

class StyleBoxFlat;

class SettingsCard : public PanelContainer {
  public:
    static constexpr Color FILL = Color(1, 1, 1, 0.026f);
    static constexpr Color BORDER = Color(1, 1, 1, 0.06f);
    static constexpr float HOVER_FILL = 0.085f;
    static constexpr float HOVER_BORDER = 0.34f;
    static constexpr double FADE_SECONDS = 0.18;
    static constexpr double BADGE_SECONDS = 0.28;
    static constexpr float BADGE_HOVER_SCALE = 1.1f;

    explicit SettingsCard(Color accent);
    [[nodiscard]] const char* class_name() const override { return "SettingsCard"; }
    void theme_type_chain(std::vector<std::string_view>& out) const override;

    void set_badge(Control* badge) { _badge = WeakRef<Control>(badge); }
    [[nodiscard]] Control* badge() const { return _badge.get(); }
    void set_accent(Color accent);  // a hovered card takes the new accent at once
    void hover(bool entered);       // what the pointer entering or leaving does
    [[nodiscard]] Color fill() const;
    [[nodiscard]] Color border() const;

  protected:
    void _mouse_hover_changed() override { hover(is_hovered()); }

  private:
    void set_mix(float t);  // 0 = resting, 1 = hovered

    Color _accent;
    float _mix = 0.0f;
    std::shared_ptr<StyleBoxFlat> _style;
    WeakRef<Control> _badge;
    WeakRef<Tween> _tween;
};

}  // namespace qv
