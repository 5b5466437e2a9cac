#pragma once
// RichTextLabel: text with the markup "[b]…[/b]" (bold font) and "[color=…]…[/color]", where the
// colour is "#rrggbb", "rrggbb", with alpha, or a name (white, black, red, green, blue, yellow,
// gray). Unknown or broken tags stay as text. Wraps at word boundaries; `fit_content` makes the
// minimum height the text's height. Theme (type "RichTextLabel"): normal_font, bold_font,
// normal_font_size, bold_font_size, default_color, line_separation, outline_size, font_outline_color.
#include <string>
#include <vector>

#include "platform/text/text_paragraph.h"
#include "platform/ui/control.h"

namespace qv {

class RichTextLabel : public Control {
  public:
    explicit RichTextLabel(std::string name = {});
    [[nodiscard]] const char* class_name() const override { return "RichTextLabel"; }

    void set_text(std::string_view bbcode);
    [[nodiscard]] const std::string& text() const { return _source; }
    void set_fit_content(bool on);
    void set_autowrap_mode(bool wrap);

    // The text without markup, and the spans it was cut into (for tests).
    struct Run {
        uint32_t end = 0;
        bool bold = false;
        bool has_color = false;
        Color color;
    };
    [[nodiscard]] std::string get_parsed_text() const;
    [[nodiscard]] const std::vector<Run>& runs() const;
    [[nodiscard]] TextParagraph& paragraph();

  protected:
    Vec2 _get_minimum_size() const override;
    void _draw(DrawList& list) override;
    void _size_changed_hook() override;

  private:
    void parse() const;
    void refresh() const;

    std::string _source;
    bool _fit_content = false;
    bool _wrap = true;
    mutable bool _parsed = false;
    mutable std::string _plain;
    mutable std::vector<Run> _runs;
    mutable TextParagraph _para;
    mutable std::shared_ptr<Font> _normal, _bold;
    mutable std::vector<Color> _colors;
};

}  // namespace qv
