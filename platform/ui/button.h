#pragma once
// Button: text and an optional icon over a style per state. Theme (type "Button"): styles normal,
// hover, pressed, hover_pressed, disabled, focus; colours font_color, font_hover_color,
// font_pressed_color, font_hover_pressed_color, font_focus_color, font_disabled_color,
// font_outline_color, icon_normal_color, icon_disabled_color; constants h_separation,
// outline_size, icon_max_width; font, font_size.
#include <memory>
#include <string>

#include "platform/render/texture.h"
#include "platform/text/text_paragraph.h"
#include "platform/ui/base_button.h"

namespace qv {

class Button : public BaseButton {
  public:
    explicit Button(std::string text = {});
    [[nodiscard]] const char* class_name() const override { return "Button"; }

    void set_text(std::string_view text);
    [[nodiscard]] const std::string& text() const { return _text; }
    void set_icon(std::shared_ptr<Texture> icon);
    [[nodiscard]] const std::shared_ptr<Texture>& icon() const { return _icon; }
    void set_flat(bool on);  // no style boxes, only the content
    void set_text_alignment(HorizontalAlignment a);
    void set_clip_text(bool on);

    [[nodiscard]] std::string_view current_style_name() const;  // the state style drawn now

  protected:
    Vec2 _get_minimum_size() const override;
    void _draw(DrawList& list) override;

  private:
    std::string _text;
    std::shared_ptr<Texture> _icon;
    bool _flat = false;
    bool _clip_text = false;
    HorizontalAlignment _align = HorizontalAlignment::Center;
    mutable TextParagraph _para;
    mutable std::shared_ptr<Font> _font;
};

}  // namespace qv
