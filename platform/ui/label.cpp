/*
 * Lays out a string in a paragraph and draws it inside a themed box. The setters store a value and
 * queue a redraw, plus a new minimum size where the change can affect it; the layout itself waits
 * for refresh_paragraph, which copies text, theme values and the current width into the shared
 * _para. Code that reads _para has to refresh it first, and _draw does so through text_rect. When
 * an unwrapped first line is too wide and trimming is on, _draw builds a shortened copy in
 * _trimmed and draws that.
 */
#include "platform/ui/label.h"

#include <cmath>

#include "platform/text/text_case.h"
#include "platform/ui/text_draw.h"

namespace qv {

Label::Label(std::string text) : Control("Label"), _text(std::move(text)) {
    set_mouse_filter(MouseFilter::Ignore);
}

void Label::set_text(std::string_view text) {
    // Setting the same text again costs neither a redraw nor a layout pass.
    if (text == _text) return;
    _text.assign(text);
    queue_redraw();
    update_minimum_size();
}

void Label::set_autowrap_mode(AutowrapMode mode) {
    _autowrap = mode;
    queue_redraw();
    update_minimum_size();
}

void Label::set_horizontal_alignment(HorizontalAlignment a) {
    _h_align = a;
    queue_redraw();
}

void Label::set_vertical_alignment(VerticalAlignment a) {
    _v_align = a;
    queue_redraw();
}

void Label::set_clip_text(bool on) {
    _clip_text = on;
    queue_redraw();
    update_minimum_size();
}

void Label::set_text_overrun_behavior(OverrunBehavior b) {
    _overrun = b;
    queue_redraw();
    update_minimum_size();
}

void Label::set_uppercase(bool on) {
    _uppercase = on;
    queue_redraw();
    update_minimum_size();
}

void Label::set_language(std::string_view language) {
    _language.assign(language);
    queue_redraw();
    update_minimum_size();
}

std::string Label::display_text() const {
    return _uppercase ? to_upper_text(_text) : _text;
}

void Label::refresh_paragraph() const {
    _font = get_theme_font("font");
    _para.set_font(_font.get());
    _para.set_font_size(static_cast<float>(get_theme_font_size("font_size")));
    _para.set_text(display_text());
    _para.set_language(_language);
    _para.set_line_spacing(static_cast<float>(get_theme_constant("line_spacing")));
    _para.set_alignment(_h_align);
    const auto style = get_theme_stylebox("normal");
    const float margins = style ? style->get_minimum_size().x : 0.0f;
    const float width = size().x - margins;
    _para.set_autowrap(_autowrap != AutowrapMode::Off);
    // A box no wider than its margins leaves no room for text. A wrapping label then gets a width
    // of 1, so there is still a positive width to break at, and any other label gets -1.
    _para.set_width(width > 0.0f ? width : (_autowrap != AutowrapMode::Off ? 1.0f : -1.0f));
}

TextParagraph& Label::paragraph() {
    refresh_paragraph();
    return _para;
}

int Label::get_line_count() {
    return static_cast<int>(paragraph().lines().size());
}

Vec2 Label::_get_minimum_size() const {
    refresh_paragraph();
    const auto style = get_theme_stylebox("normal");
    const Vec2 margins = style ? style->get_minimum_size() : Vec2{};
    Vec2 text = _para.size();
    if (_autowrap != AutowrapMode::Off) {
        // A wrapping label can shrink to any width; its height follows the width it gets.
        text.x = 1.0f;
        // While the width is no more than the margins, the text is wrapped at 1 unit and would
        // report a very tall column, so the height of one line stands in. _size_changed_hook asks
        // again once the width changes.
        if (size().x <= margins.x) {
            text.y =
                _para.lines().empty() ? 0.0f : _para.lines().front().ascent + _para.lines().front().descent;
        }
    } else if (_clip_text || _overrun != OverrunBehavior::NoTrimming) {
        // Text that may be cut asks for no width of its own, which lets a parent make the label
        // narrower than its text.
        text.x = 0.0f;
        text.y = _para.lines().empty() ? 0.0f : _para.lines().front().ascent + _para.lines().front().descent;
    }
    return text + margins;
}

void Label::_size_changed_hook() {
    if (_autowrap != AutowrapMode::Off) update_minimum_size();  // the height depends on the width
}

void Label::_theme_changed_hook() {
    queue_redraw();
}

Rect2 Label::text_rect() {
    refresh_paragraph();
    const auto style = get_theme_stylebox("normal");
    const Rect2 content = style ? style->content_rect(local_rect()) : local_rect();
    const Vec2 text = _para.size();
    float y = content.position.y;
    switch (_v_align) {
        case VerticalAlignment::Center:
            // Rounded down to a whole offset: a content height of 31 and a text height of 20 give
            // 5, not 5.5. Text taller than the content gets a negative offset and sticks out at
            // both ends.
            y += std::floor((content.size.y - text.y) * 0.5f);
            break;
        case VerticalAlignment::Bottom:
            y += content.size.y - text.y;
            break;
        default:
            break;
    }
    return {{content.position.x, y}, {content.size.x, text.y}};
}

void Label::_draw(DrawList& list) {
    const auto style = get_theme_stylebox("normal");
    if (style) style->draw(list, local_rect());
    if (_text.empty()) return;
    // This call refreshes _para and _font, so it must come before anything below reads them.
    const Rect2 tr = text_rect();
    TextStyle ts;
    ts.color = get_theme_color("font_color");
    ts.outline_size = static_cast<float>(get_theme_constant("outline_size"));
    ts.outline_color = get_theme_color("font_outline_color");
    ts.shadow_color = get_theme_color("font_shadow_color");
    ts.shadow_offset = {static_cast<float>(get_theme_constant("shadow_offset_x")),
                        static_cast<float>(get_theme_constant("shadow_offset_y"))};
    ts.shadow_outline_size = static_cast<float>(get_theme_constant("shadow_outline_size"));
    TextParagraph* para = &_para;
    const bool trim = _overrun != OverrunBehavior::NoTrimming && _autowrap == AutowrapMode::Off &&
                      !_para.lines().empty() && _para.lines().front().width > tr.size.x;
    if (trim) {
        // Cut the first line where it and the ellipsis still fit.
        const auto& glyphs = _para.glyphs();
        const auto& line = _para.lines().front();
        const std::string ellipsis = _overrun == OverrunBehavior::TrimEllipsis ? "…" : "";
        const float ell_w = ellipsis.empty() ? 0.0f : _font->get_string_size(ellipsis, _para.font_size()).x;
        // Starts at the beginning of the line, so if not even one glyph fits beside the ellipsis,
        // none of the line's text is kept.
        uint32_t cut = line.byte_begin;
        for (uint32_t g = line.glyph_begin; g < line.glyph_end; ++g) {
            // Subtracting x_shift measures the glyph's right edge from the start of the line,
            // whatever the alignment. With 100 units of room and an ellipsis 12 wide, a glyph
            // ending at 88 stays and one ending at 89 stops the loop.
            if (glyphs[g].x + glyphs[g].advance - line.x_shift + ell_w > tr.size.x) break;
            // The cut is a byte offset for substr, so it moves to where the next glyph's cluster
            // starts; counting glyphs would split multibyte characters.
            cut = g + 1 < line.glyph_end ? glyphs[g + 1].cluster : line.byte_end;
        }
        // The offsets belong to the string that was laid out, and a change of case can change byte
        // lengths, so _text itself would not do here.
        const std::string shown = display_text();
        _trimmed.set_font(_font.get());
        _trimmed.set_font_size(_para.font_size());
        _trimmed.set_language(_language);
        _trimmed.set_text(shown.substr(0, cut) + ellipsis);
        _trimmed.set_width(tr.size.x);
        _trimmed.set_alignment(_h_align);
        para = &_trimmed;
    }
    if (_clip_text || trim) {
        set_clip_rect(local_rect());
    } else if (!is_clipping_contents()) {
        // Drops a clip rect left by an earlier draw that clipped or trimmed, unless content
        // clipping is on and still needs one.
        set_clip_rect(std::nullopt);
    }
    draw_paragraph(list, *para, tr.position, ts);
}

}  // namespace qv
