/*
 * Measures and draws a button with an optional icon followed by text. The theme's style box,
 * colours and font are looked up on each call, and the draw mode from the base class picks among
 * them. Measuring and drawing load the same paragraph member with the current font, size and text
 * before using it, so neither depends on the other having run first.
 */
#include "platform/ui/button.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/text_draw.h"

namespace qv {

Button::Button(std::string text) : BaseButton("Button"), _text(std::move(text)) {}

void Button::set_text(std::string_view text) {
    if (text == _text) return;
    _text.assign(text);
    queue_redraw();
    update_minimum_size();
}

void Button::set_icon(std::shared_ptr<Texture> icon) {
    _icon = std::move(icon);
    queue_redraw();
    update_minimum_size();
}

void Button::set_flat(bool on) {
    _flat = on;
    queue_redraw();
}

void Button::set_text_alignment(HorizontalAlignment a) {
    _align = a;
    queue_redraw();
}

void Button::set_clip_text(bool on) {
    _clip_text = on;
    queue_redraw();
    update_minimum_size();
}

// Falls back to "pressed" when the theme has no "hover_pressed" box. The views point at string
// literals, so they stay valid after the call.
std::string_view Button::current_style_name() const {
    switch (get_draw_mode()) {
        case DrawMode::Disabled:
            return "disabled";
        case DrawMode::HoverPressed:
            return has_theme_item(ThemeDataType::StyleBox, "hover_pressed") ? "hover_pressed" : "pressed";
        case DrawMode::Pressed:
            return "pressed";
        case DrawMode::Hover:
            return "hover";
        case DrawMode::Normal:
            break;
    }
    return "normal";
}

Vec2 Button::_get_minimum_size() const {
    // The paragraph stores only a raw font pointer, so `_font` holds the shared reference that
    // keeps the font alive. Replace the two together.
    _font = get_theme_font("font");
    _para.set_font(_font.get());
    _para.set_font_size(static_cast<float>(get_theme_font_size("font_size")));
    _para.set_text(_text);
    Vec2 content = _para.size();
    // Any line height the paragraph reports for empty text is dropped, so an icon-only button is
    // sized by its icon.
    if (_text.empty()) content = {0.0f, 0.0f};
    // Clipped text asks for no width but keeps its height, so the button can be made narrower than
    // its label.
    if (_clip_text) content.x = 0.0f;
    if (_icon) {
        Vec2 is = _icon->size();
        const int max_w = get_theme_constant("icon_max_width");
        // Shrinks both axes by one factor: a 64 by 32 icon with a maximum width of 16 becomes 16
        // by 8. Zero or less means no limit, and _draw() repeats this rule so the drawn icon
        // matches the measured one.
        if (max_w > 0 && is.x > static_cast<float>(max_w)) is = is * (static_cast<float>(max_w) / is.x);
        content.x += is.x + (_text.empty() ? 0.0f : static_cast<float>(get_theme_constant("h_separation")));
        content.y = std::max(content.y, is.y);
    }
    // Measured with the "normal" box in every state, so hovering or pressing does not change the
    // minimum size.
    const auto style = get_theme_stylebox("normal");
    return style ? content + style->get_minimum_size() : content;
}

void Button::_draw(DrawList& list) {
    const std::string_view state = current_style_name();
    const auto style = get_theme_stylebox(state);
    if (!_flat && style) style->draw(list, local_rect());
    const auto normal = get_theme_stylebox("normal");
    // The content area comes from the state's box, then the "normal" box, then the full rect. A
    // flat button skips drawing the box but keeps its margins.
    const Rect2 content =
        (style ? style : normal) ? (style ? style : normal)->content_rect(local_rect()) : local_rect();

    Color color = get_theme_color("font_color");
    switch (get_draw_mode()) {
        case DrawMode::Disabled:
            color = get_theme_color("font_disabled_color");
            break;
        case DrawMode::HoverPressed:
            color = has_theme_item(ThemeDataType::Color, "font_hover_pressed_color")
                        ? get_theme_color("font_hover_pressed_color")
                        : get_theme_color("font_pressed_color");
            break;
        case DrawMode::Pressed:
            color = get_theme_color("font_pressed_color");
            break;
        case DrawMode::Hover:
            color = get_theme_color("font_hover_color");
            break;
        case DrawMode::Normal:
            // Focus changes the text colour only in the normal state; hover, press and disabled
            // colours take precedence.
            if (has_focus()) color = get_theme_color("font_focus_color");
            break;
    }

    float icon_w = 0.0f;
    if (_icon) {
        Vec2 is = _icon->size();
        const int max_w = get_theme_constant("icon_max_width");
        if (max_w > 0 && is.x > static_cast<float>(max_w)) is = is * (static_cast<float>(max_w) / is.x);
        // The gap is added only when text follows, as in the minimum size.
        icon_w = is.x + (_text.empty() ? 0.0f : static_cast<float>(get_theme_constant("h_separation")));
        float x = content.position.x;
        // An icon alone is centred; with text it sits at the left edge of the content. Offsets are
        // floored to avoid adding half pixels.
        if (_text.empty()) x += std::floor((content.size.x - is.x) * 0.5f);
        const Rect2 r({x, content.position.y + std::floor((content.size.y - is.y) * 0.5f)}, is);
        const Color tint = get_draw_mode() == DrawMode::Disabled ? get_theme_color("icon_disabled_color")
                                                                 : get_theme_color("icon_normal_color");
        list.draw_texture_rect(_icon, r, false, tint);
    }
    if (!_text.empty()) {
        _font = get_theme_font("font");
        _para.set_font(_font.get());
        _para.set_font_size(static_cast<float>(get_theme_font_size("font_size")));
        _para.set_text(_text);
        // The text is aligned within the room left beside the icon, not within the whole button.
        _para.set_width(content.size.x - icon_w);
        _para.set_alignment(_align);
        const Vec2 ts = _para.size();
        TextStyle s;
        s.color = color;
        s.outline_size = static_cast<float>(get_theme_constant("outline_size"));
        s.outline_color = get_theme_color("font_outline_color");
        if (_clip_text) set_clip_rect(local_rect());
        draw_paragraph(
            list, _para,
            {content.position.x + icon_w, content.position.y + std::floor((content.size.y - ts.y) * 0.5f)},
            s);
    }
    // Drawn last so the focus box lies over the icon and text; flat buttons get it too.
    if (has_focus()) {
        if (const auto focus = get_theme_stylebox("focus")) focus->draw(list, local_rect());
    }
}

}  // namespace qv
