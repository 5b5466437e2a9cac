/*
 * Lays out text in two stages, each run only when its inputs changed. Shaping splits the text at
 * newlines into hard lines and shapes each span's part into one shared glyph array, with pens
 * counted from the hard line's start. Wrapping cuts those glyph ranges into lines, then stacks and
 * aligns them. Setters only mark a stage as dirty; the getters for lines, glyphs, size and missing
 * glyphs call update() first.
 */
#include "platform/text/text_paragraph.h"

#include <unicode/uchar.h>

#include <algorithm>

#include "platform/text/text_shaper.h"

namespace qv {

void TextParagraph::set_text(std::string_view text) {
    if (text == _text) return;
    _text.assign(text);
    _shape_dirty = true;
}

// Only the pointer is compared; a change inside the same font is noticed by update() through its
// version.
void TextParagraph::set_font(const Font* font) {
    if (font == _font) return;
    _font = font;
    _shape_dirty = true;
}

void TextParagraph::set_font_size(float size) {
    if (size == _size) return;
    _size = size;
    _shape_dirty = true;
}

void TextParagraph::set_language(std::string_view language) {
    if (language == _language) return;
    _language.assign(language);
    _shape_dirty = true;
}

void TextParagraph::set_spans(std::vector<TextSpan> spans) {
    if (spans == _spans) return;
    _spans = std::move(spans);
    _shape_dirty = true;
}

// An index past the last span stands for the text after the spans, and takes the paragraph's own
// font just as a span without a font does.
const Font* TextParagraph::span_font(uint16_t span) const {
    if (span < _spans.size() && _spans[span].font) return _spans[span].font;
    return _font;
}

float TextParagraph::span_size(uint16_t span) const {
    if (span < _spans.size() && _spans[span].size > 0.0f) return _spans[span].size;
    return _size;
}

void TextParagraph::set_autowrap(bool on) {
    if (on == _autowrap) return;
    _autowrap = on;
    _wrap_dirty = true;
}

// Glyphs do not depend on the width, so resizing wraps again without shaping. Zero or less turns
// wrapping off.
void TextParagraph::set_width(float width) {
    if (width == _width) return;
    _width = width;
    _wrap_dirty = true;
}

void TextParagraph::set_line_spacing(float extra) {
    if (extra == _line_spacing) return;
    _line_spacing = extra;
    _wrap_dirty = true;
}

void TextParagraph::set_alignment(HorizontalAlignment align) {
    if (align == _align) return;
    _align = align;
    _wrap_dirty = true;
}

const std::vector<TextParagraph::Line>& TextParagraph::lines() {
    update();
    return _lines;
}

const std::vector<ShapedGlyph>& TextParagraph::glyphs() {
    update();
    return _glyphs;
}

Vec2 TextParagraph::size() {
    update();
    return _size_px;
}

int TextParagraph::missing_glyphs() {
    update();
    return _missing;
}

void TextParagraph::update() {
    uint64_t v = _font ? _font->version() : 0;
    // Folds the font versions into one number: a paragraph font at version 3 and one span at 5
    // give 3 * 31 + 5 = 98. reshape() must store the same formula, or each update would shape
    // again.
    for (const TextSpan& sp : _spans) v = v * 31 + (sp.font ? sp.font->version() : 0);
    if (v != _font_version) _shape_dirty = true;
    if (_shape_dirty) {
        reshape();
        _shape_dirty = false;
        // New glyphs make the old lines' glyph indices meaningless, so shaping forces a wrap, and
        // has to come first.
        _wrap_dirty = true;
    }
    if (_wrap_dirty) {
        rewrap();
        _wrap_dirty = false;
    }
}

void TextParagraph::reshape() {
    _glyphs.clear();
    _hard.clear();
    _missing = 0;
    _font_version = _font ? _font->version() : 0;
    for (const TextSpan& sp : _spans) _font_version = _font_version * 31 + (sp.font ? sp.font->version() : 0);
    ShapedText& shaped = _shaped;
    size_t start = 0;
    while (true) {
        size_t end = _text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = _text.size();
        size_t content_end = end;
        // For "ab\r\ncd" the first line covers bytes 0 to 2 and the next starts at 4. A final
        // newline gives one more, empty line.
        if (content_end > start && _text[content_end - 1] == '\r') --content_end;  // CRLF line ends
        HardLine hl;
        hl.byte_begin = static_cast<uint32_t>(start);
        hl.byte_end = static_cast<uint32_t>(content_end);
        hl.glyph_begin = static_cast<uint32_t>(_glyphs.size());
        // Each span inside this line is shaped on its own and continues the pen of the one before.
        float pen = 0.0f;
        bool any = false;
        uint32_t span_start = 0;
        // The extra index covers the text after the last span, or all of it when there are no
        // spans.
        const size_t span_count = _spans.size() + 1;
        // Letters of the line that a fallback draws set the size of the own faces' runs in every span
        // (a Latin name in a Chinese sentence), so the first span that has any decides for the line.
        FontFace* line_fallback = nullptr;
        uint32_t from = 0;
        for (size_t si = 0; si < span_count && !line_fallback; ++si) {
            const uint32_t to = si < _spans.size() ? _spans[si].end : static_cast<uint32_t>(_text.size());
            const uint32_t a = std::max(from, static_cast<uint32_t>(start));
            const uint32_t b = std::min(to, static_cast<uint32_t>(content_end));
            from = std::max(from, to);
            const Font* f = span_font(static_cast<uint16_t>(si));
            if (f && b > a)
                line_fallback = _shaper.fallback_letter_face(*f, std::string_view(_text.data() + a, b - a));
        }
        for (size_t si = 0; si < span_count; ++si) {
            const uint32_t span_end =
                si < _spans.size() ? _spans[si].end : static_cast<uint32_t>(_text.size());
            // A span runs from the previous end to its own, clipped to this line. With ends at 3
            // and 8 and a line of bytes 5 to 10, the first span is empty, the second gives 5 to 8
            // and the tail 8 to 10.
            const uint32_t a = std::max(span_start, static_cast<uint32_t>(start));
            const uint32_t b = std::min(span_end, static_cast<uint32_t>(content_end));
            span_start = std::max(span_start, span_end);
            const auto index = static_cast<uint16_t>(si);
            const Font* f = span_font(index);
            if (!f) continue;
            if (b <= a) {
                if (!any && si + 1 == span_count) {  // an empty line still has the metrics of its font
                    hl.ascent = f->ascent(span_size(index));
                    hl.descent = f->descent(span_size(index));
                }
                continue;
            }
            _shaper.shape(*f, std::string_view(_text.data() + a, b - a), span_size(index), shaped, _language,
                          own_face_scale(*f, line_fallback));
            for (ShapedGlyph g : shaped.glyphs) {
                // The shaper counts from the start of the piece, so a cluster at 2 in a piece that
                // begins at byte 5 becomes 7. Wrapping compares clusters with offsets in the whole
                // text.
                g.cluster += a;
                g.x += pen;
                g.span = index;
                _glyphs.push_back(g);
            }
            pen += shaped.width;
            _missing += shaped.missing;
            // The first shaped piece sets the metrics and later ones can only raise them, so the
            // tallest span decides the line's height.
            hl.ascent = any ? std::max(hl.ascent, shaped.ascent) : shaped.ascent;
            hl.descent = any ? std::max(hl.descent, shaped.descent) : shaped.descent;
            any = true;
        }
        if (!any && _font && hl.ascent == 0.0f) {
            hl.ascent = _font->ascent(_size);
            hl.descent = _font->descent(_size);
        }
        hl.glyph_end = static_cast<uint32_t>(_glyphs.size());
        _hard.push_back(std::move(hl));
        if (last) break;
        start = end + 1;
    }
}

namespace {

// Expects the offset of a character's first byte. Among ASCII only space and tab count, so a lone
// '\r' inside a line is treated as visible.
bool is_space_at(const std::string& text, uint32_t offset) {
    if (offset >= text.size()) return false;
    size_t pos = offset;
    const char32_t cp = decode_utf8(text, pos);
    return cp == ' ' || cp == '\t' || cp == 0x3000 ||
           (cp > 0x7F && u_isUWhiteSpace(static_cast<UChar32>(cp)));
}

}  // namespace

void TextParagraph::rewrap() {
    _lines.clear();
    for (size_t i = 0; i < _hard.size(); ++i) wrap_hard_line(i);
    float y = 0.0f, widest = 0.0f;
    for (size_t i = 0; i < _lines.size(); ++i) {
        Line& l = _lines[i];
        // Extra spacing goes between lines only. Two lines with ascent 12, descent 4 and spacing 2
        // have baselines at 12 and 30 and a total height of 34.
        if (i > 0) y += _line_spacing;
        l.baseline = y + l.ascent;
        y += l.ascent + l.descent;
        widest = std::max(widest, l.width);
    }
    // Without a set width, shorter lines align against the widest one.
    const float box = _width > 0.0f ? _width : widest;
    for (Line& l : _lines) {
        switch (_align) {
            case HorizontalAlignment::Center:
                l.x = std::floor((box - l.width) * 0.5f);
                break;
            case HorizontalAlignment::Right:
                l.x = box - l.width;
                break;
            default:
                l.x = 0.0f;
                break;
        }
    }
    _size_px = {widest, y};
}

// Fills lines greedily: each piece between two break opportunities joins the current line if its
// visible part fits, and otherwise starts a new one. At least one line is added even for an empty
// hard line, which keeps blank lines in the layout.
void TextParagraph::wrap_hard_line(size_t hard_index) {
    HardLine& hl = _hard[hard_index];
    auto start_line = [&](uint32_t glyph) {
        Line l;
        l.glyph_begin = l.glyph_end = glyph;
        l.byte_begin = glyph < hl.glyph_end ? _glyphs[glyph].cluster : hl.byte_begin;
        if (glyph == hl.glyph_begin) l.byte_begin = hl.byte_begin;
        l.ascent = hl.ascent;
        l.descent = hl.descent;
        // Pens run on through the whole hard line, so a wrapped line records its first glyph's pen
        // as the amount to subtract when measuring and drawing.
        l.x_shift = glyph < _glyphs.size() && glyph < hl.glyph_end ? _glyphs[glyph].x : 0.0f;
        return l;
    };
    auto close_line = [&](Line& l, uint32_t byte_end) {
        // The width ignores trailing spaces, so a line that breaks after a space still fits.
        float w = 0.0f;
        for (uint32_t g = l.glyph_end; g > l.glyph_begin; --g) {
            // With advances of 10, 10 and 5 for "ab ", the width is 20; a line of spaces alone has
            // width 0.
            if (!is_space_at(_text, _glyphs[g - 1].cluster)) {
                w = _glyphs[g - 1].x + _glyphs[g - 1].advance - l.x_shift;
                break;
            }
        }
        l.width = w;
        l.byte_end = byte_end;
        _lines.push_back(l);
    };

    const bool wrap = _autowrap && _width > 0.0f;
    Line line = start_line(hl.glyph_begin);
    if (!wrap || hl.glyph_begin == hl.glyph_end) {
        line.glyph_end = hl.glyph_end;
        close_line(line, hl.byte_end);
        return;
    }
    if (!hl.breaks_found) {
        // Found on the first wrap rather than at each shaping: most text never wraps, and a counter
        // that changes every frame would pay for the breaks each time.
        hl.breaks_found = true;
        _breaker.opportunities(std::string_view(_text.data() + hl.byte_begin, hl.byte_end - hl.byte_begin),
                               hl.breaks);
        // Offsets move from the hard line to the whole text, to be comparable with clusters. The
        // hard flag is dropped because newlines were already split off by reshape().
        for (LineBreak& b : hl.breaks) b = {b.offset + hl.byte_begin, false};
    }
    auto pen_end = [&](uint32_t g_end) { return _glyphs[g_end - 1].x + _glyphs[g_end - 1].advance; };
    auto visible_end = [&](uint32_t g_begin, uint32_t g_end) {
        for (uint32_t g = g_end; g > g_begin; --g) {
            if (!is_space_at(_text, _glyphs[g - 1].cluster)) return pen_end(g);
        }
        return g_begin < _glyphs.size() ? _glyphs[g_begin].x : 0.0f;
    };
    uint32_t g = hl.glyph_begin;
    for (const LineBreak& brk : hl.breaks) {
        uint32_t seg_end = g;
        while (seg_end < hl.glyph_end && _glyphs[seg_end].cluster < brk.offset) ++seg_end;
        // A break inside a cluster adds no glyphs of its own. If one cluster covers bytes 3 to 5,
        // a break at 4 already takes it whole and the break at 5 finds nothing left.
        if (seg_end == g) continue;
        const float fits_to = visible_end(g, seg_end) - line.x_shift;
        // The line must already hold something, or a long first word would leave an empty line
        // before it.
        if (line.glyph_end > line.glyph_begin && fits_to > _width) {
            close_line(line, _glyphs[g].cluster);
            line = start_line(g);
        }
        // A piece wider than the whole width (a long word) is cut between clusters.
        auto next_cluster = [&](uint32_t from) {
            uint32_t n = from + 1;
            while (n < seg_end && _glyphs[n].cluster == _glyphs[from].cluster) ++n;
            return n;
        };
        // With a width of 25 and four clusters of 10, the cut falls after the second, since a
        // third would reach 30. The rest then measures 20 from its new shift and stays together.
        while (line.glyph_end == line.glyph_begin && visible_end(g, seg_end) - line.x_shift > _width) {
            uint32_t cut = next_cluster(g);  // at least one cluster per line
            while (cut < seg_end) {
                const uint32_t n = next_cluster(cut);
                if (pen_end(n) - line.x_shift > _width) break;
                cut = n;
            }
            // A single cluster wider than the width cannot be cut, so it overflows on a line of
            // its own rather than looping forever.
            if (cut >= seg_end) break;
            line.glyph_end = cut;
            close_line(line, _glyphs[cut].cluster);
            g = cut;
            line = start_line(g);
        }
        line.glyph_end = seg_end;
        g = seg_end;
    }
    // The last line is still open after the loop; it takes the remaining glyphs and ends at the
    // hard line's last byte.
    line.glyph_end = hl.glyph_end;
    close_line(line, hl.byte_end);
}

}  // namespace qv
