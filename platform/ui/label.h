#pragma once
// Label: text in a box. Wrapping at word boundaries (which also breaks Chinese, Japanese and Thai),
// horizontal and vertical alignment, clipping with an optional ellipsis, outline and shadow.
// Theme items (type "Label"): font, font_size, font_color, font_outline_color, font_shadow_color,
// outline_size, shadow_offset_x/y, shadow_outline_size, line_spacing, style "normal".
#include <string>

#include "platform/text/text_paragraph.h"
#include "platform/ui/control.h"

namespace qv {

enum class AutowrapMode : uint8_t { Off, Arbitrary, Word, WordSmart };
enum class OverrunBehavior : uint8_t { NoTrimming, TrimChar, TrimEllipsis };

class Label : public Control {
  public:
    explicit Label(std::string text = {});
    [[nodiscard]] const char* class_name() const override { return "Label"; }

    void set_text(std::string_view text);
    [[nodiscard]] const std::string& text() const { return _text; }
    void set_autowrap_mode(AutowrapMode mode);
    void set_horizontal_alignment(HorizontalAlignment a);
    void set_vertical_alignment(VerticalAlignment a);
    void set_clip_text(bool on);
    void set_text_overrun_behavior(OverrunBehavior b);
    void set_uppercase(bool on);
    void set_language(std::string_view language);  // BCP 47, picks regional glyph forms

    // Laid out at the current width (for tests and custom drawing).
    [[nodiscard]] int get_line_count();
    [[nodiscard]] TextParagraph& paragraph();
    [[nodiscard]] Rect2 text_rect();  // where the lines are drawn, in local space

  protected:
    Vec2 _get_minimum_size() const override;
    void _draw(DrawList& list) override;
    void _size_changed_hook() override;
    void _theme_changed_hook() override;

  private:
    void refresh_paragraph() const;
    [[nodiscard]] std::string display_text() const;

    std::string _text;
    AutowrapMode _autowrap = AutowrapMode::Off;
    HorizontalAlignment _h_align = HorizontalAlignment::Left;
    VerticalAlignment _v_align = VerticalAlignment::Top;
    bool _clip_text = false;
    OverrunBehavior _overrun = OverrunBehavior::NoTrimming;
    bool _uppercase = false;
    std::string _language;
    mutable TextParagraph _para;
    mutable std::shared_ptr<Font> _font;  // keeps the paragraph's font alive
    mutable TextParagraph _trimmed;       // the ellipsised line, when trimming
};

}  // namespace qv
