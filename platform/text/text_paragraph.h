#pragma once
// A paragraph: text shaped with a font and size, split into lines at "\n" and (when wrapping) at
// line-break opportunities within a width, each line aligned. Shaping is redone only when the text,
// font or size change; wrapping only when the width changes. A paragraph shapes and breaks with
// buffers of its own, so laying one out never disturbs another.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/vec2.h"
#include "platform/text/font.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/line_breaker.h"
#include "platform/text/shaped_text.h"
#include "platform/text/text_shaper.h"

namespace qv {

enum class HorizontalAlignment : uint8_t { Left, Center, Right, Fill };
enum class VerticalAlignment : uint8_t { Top, Center, Bottom, Fill };

// A stretch of the text drawn with its own font and size (rich text); `end` is a byte offset.
struct TextSpan {
    uint32_t end = 0;
    const Font* font = nullptr;  // null = the paragraph's font
    float size = 0.0f;           // <= 0 = the paragraph's size
    bool operator==(const TextSpan&) const = default;
};

class TextParagraph {
  public:
    struct Line {
        uint32_t glyph_begin = 0, glyph_end = 0;  // range in glyphs()
        uint32_t byte_begin = 0, byte_end = 0;    // range in text()
        float width = 0.0f;                       // without trailing spaces
        float ascent = 0.0f, descent = 0.0f;
        float x = 0.0f;         // alignment offset from the paragraph's left
        float baseline = 0.0f;  // from the paragraph's top
        float x_shift = 0.0f;   // subtracted from glyph pen positions (a wrapped line starts at 0)
    };

    void set_text(std::string_view text);
    [[nodiscard]] const std::string& text() const { return _text; }
    void set_font(const Font* font);  // not owned: the caller keeps the font alive
    [[nodiscard]] const Font* font() const { return _font; }
    void set_font_size(float size);
    [[nodiscard]] float font_size() const { return _size; }
    void set_language(std::string_view language);
    // Spans in order, covering the text (what is left after the last uses the paragraph's font).
    void set_spans(std::vector<TextSpan> spans);
    [[nodiscard]] const Font* span_font(uint16_t span) const;
    [[nodiscard]] float span_size(uint16_t span) const;
    void set_autowrap(bool on);
    void set_width(float width);  // the wrap and alignment width; <= 0 = none
    void set_line_spacing(float extra);
    void set_alignment(HorizontalAlignment align);

    [[nodiscard]] const std::vector<Line>& lines();
    [[nodiscard]] const std::vector<ShapedGlyph>& glyphs();
    [[nodiscard]] Vec2 size();  // widest line × all lines with their spacing
    [[nodiscard]] int missing_glyphs();
    // Whether the paragraph has opened its line-break iterator (some 10 KB): only wrapping needs it.
    [[nodiscard]] bool holds_break_iterator() const { return _breaker.is_open(); }

    // The atlas images its glyphs were last drawn with, by glyph index, and what they were looked up
    // for: a redraw that asks for the same finds them here instead of in the atlas (build_glyph_quads).
    // One set for the glyphs and one for their outlines, which are drawn in turn.
    struct DrawnGlyph {
        uint64_t face = 0;  // its id (0: none yet)
        uint32_t glyph = 0;
        float size = 0.0f, fraction = 0.0f, outline = 0.0f, raster_scale = 0.0f;
        FontSettings settings;
        GlyphSlot slot;
    };
    struct DrawnGlyphs {
        const GlyphAtlas* atlas = nullptr;
        uint64_t epoch = 0;
        std::vector<DrawnGlyph> glyphs;
    };
    [[nodiscard]] DrawnGlyphs& drawn_glyphs(bool outline) { return _drawn[outline ? 1 : 0]; }

  private:
    void update();
    void reshape();
    void rewrap();
    void wrap_hard_line(size_t hard_index);

    struct HardLine {
        uint32_t byte_begin = 0, byte_end = 0;
        uint32_t glyph_begin = 0, glyph_end = 0;
        float ascent = 0.0f, descent = 0.0f;
        std::vector<LineBreak> breaks;  // absolute offsets, found on the first wrap
        bool breaks_found = false;
    };

    std::string _text;
    const Font* _font = nullptr;
    float _size = 16.0f;
    std::string _language;
    std::vector<TextSpan> _spans;
    bool _autowrap = false;
    float _width = -1.0f;
    float _line_spacing = 0.0f;
    HorizontalAlignment _align = HorizontalAlignment::Left;

    bool _shape_dirty = true;
    bool _wrap_dirty = true;
    uint64_t _font_version = 0;
    std::vector<ShapedGlyph> _glyphs;
    std::vector<HardLine> _hard;
    std::vector<Line> _lines;
    Vec2 _size_px;
    int _missing = 0;
    // Working buffers of reshape() and the wrap, kept to spare the allocations.
    TextShaper _shaper;
    LineBreaker _breaker;
    ShapedText _shaped;
    DrawnGlyphs _drawn[2];
};

}  // namespace qv
