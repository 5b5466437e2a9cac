/*
 * Builds detached widgets and hands each over as a unique_ptr, so the caller owns it until it is
 * added to a parent. All of them ignore the mouse, which leaves presses and the wheel to the
 * controls around them.
 */
#pragma once
// Small builders the menu screen's files share: labels by font role, spacers and faint rules.
#include <memory>
#include <string_view>

#include "game/ui_kit/ui_kit.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/label.h"

namespace qv::menu_parts {

// Selects which kit builder make_label uses.
enum class FontRole { Ui, Label, Number, Display };

inline std::unique_ptr<Label> make_label(std::string_view text, int size, Color color,
                                         FontRole role = FontRole::Ui) {
    const UiKit* kit = UiKit::get();
    std::unique_ptr<Label> l;
    if (kit) {
        switch (role) {
            case FontRole::Ui:
                l = kit->label(text, size, color);
                break;
            case FontRole::Label:
                l = kit->micro_label(text, size, color);
                break;
            case FontRole::Number:
                l = kit->display_label(text, size, color);
                break;
            case FontRole::Display:
                l = kit->label(text, size, color, true);
                break;
        }
    } else {
        // Without a kit the role has no effect: size and colour are set as overrides on a plain
        // label.
        l = std::make_unique<Label>(std::string(text));
        l->add_theme_font_size_override("font_size", size);
        l->add_theme_color_override("font_color", color);
    }
    l->set_mouse_filter(MouseFilter::Ignore);
    return l;
}

// Expands in width only; a column that needs it to push downwards must set the vertical flag
// itself.
inline std::unique_ptr<Control> make_spacer() {
    auto c = std::make_unique<Control>("Spacer");
    c->set_h_size_flags(SIZE_EXPAND_FILL);
    c->set_mouse_filter(MouseFilter::Ignore);
    return c;
}

inline std::unique_ptr<Control> make_gap(float px) {
    auto c = std::make_unique<Control>("Gap");
    // The size applies to both axes, so one gap suits rows and columns alike.
    c->set_custom_minimum_size({px, px});
    c->set_mouse_filter(MouseFilter::Ignore);
    return c;
}

inline std::unique_ptr<ColorRect> make_rule(float alpha) {
    auto r = std::make_unique<ColorRect>(Color(1, 1, 1, alpha), "Rule");
    // One pixel high with no width of its own: the parent has to stretch it.
    r->set_custom_minimum_size({0, 1});
    r->set_mouse_filter(MouseFilter::Ignore);
    return r;
}

}  // namespace qv::menu_parts
