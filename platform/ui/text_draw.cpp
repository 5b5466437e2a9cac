#include "platform/ui/text_draw.h"

#include <cstdint>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/glyph_cache.h"
#include "platform/text/glyph_quad.h"

namespace qv {
namespace {

// The recorder's glyph images, or null (said in the log) when the recorder lent none.
GlyphCache* lent_cache(const DrawList& list) {
    GlyphCache* cache = list.glyph_cache();
    if (!cache) log_error("文字绘制缺少字形缓存，未绘制");
    return cache;
}

// One pass of a paragraph's glyph quads, into the list's scratch: the outlines of `outline` pixels,
// or the glyphs themselves at 0. `keep` adds to what the scratch holds instead of starting afresh.
std::vector<GlyphQuad>& pass_quads(DrawList& list, GlyphCache& cache, TextParagraph& paragraph, Vec2 origin,
                                   float outline, bool keep = false) {
    std::vector<GlyphQuad>& quads = list.glyph_scratch().quads;
    if (!keep) quads.clear();
    build_glyph_quads(paragraph, origin, cache.atlas(), quads, outline, list.raster_scale(),
                      list.raster_origin());
    return quads;
}

// A span past `span_colors` takes `color`.
void emit_quads(DrawList& list, GlyphCache& cache, const std::vector<GlyphQuad>& quads, Vec2 shift,
                Color color, std::span<const Color> span_colors = {}) {
    for (const GlyphQuad& q : quads) {
        const auto& tex = cache.page_texture(q.page);
        if (!tex) continue;
        const Rect2 r(q.rect.position + shift, q.rect.size);
        const Color c = q.span < span_colors.size() ? span_colors[q.span] : color;
        // Colour glyphs keep their own colours; only the alpha of the text colour applies.
        list.draw_texture_rect_region(tex, r, q.source, q.color ? Color(1, 1, 1, c.a) : c);
    }
}

// The outline pass, when the style has one, then the glyphs.
void draw_outline_and_glyphs(DrawList& list, GlyphCache& cache, TextParagraph& paragraph, Vec2 origin,
                             const TextStyle& style, std::span<const Color> span_colors) {
    if (style.outline_size > 0.0f && style.outline_color.a > 0.0f)
        emit_quads(list, cache, pass_quads(list, cache, paragraph, origin, style.outline_size), {},
                   style.outline_color);
    emit_quads(list, cache, pass_quads(list, cache, paragraph, origin, 0.0f), {}, style.color, span_colors);
}

}  // namespace

void draw_paragraph(DrawList& list, TextParagraph& paragraph, Vec2 origin, const TextStyle& style) {
    GlyphCache* cache = lent_cache(list);
    if (!cache) return;
    if (style.shadow_color.a > 0.0f) {
        // Its outline and glyphs in one colour, so they go out as one pass.
        const bool outlined = style.shadow_outline_size > 0.0f;
        if (outlined) (void)pass_quads(list, *cache, paragraph, origin, style.shadow_outline_size);
        emit_quads(list, *cache, pass_quads(list, *cache, paragraph, origin, 0.0f, outlined),
                   style.shadow_offset, style.shadow_color);
    }
    draw_outline_and_glyphs(list, *cache, paragraph, origin, style, {});
}

void draw_paragraph_spans(DrawList& list, TextParagraph& paragraph, Vec2 origin, const TextStyle& style,
                          std::span<const Color> span_colors) {
    GlyphCache* cache = lent_cache(list);
    if (!cache) return;
    draw_outline_and_glyphs(list, *cache, paragraph, origin, style, span_colors);
}

namespace {

// The list's one-line paragraph for draw_string*: laid out, and its top-left for a baseline at `pos`.
TextParagraph& line_paragraph(DrawList& list, const Font& font, Vec2 pos, std::string_view text,
                              HorizontalAlignment align, float width, float size, Vec2& top_left) {
    TextParagraph& p = list.glyph_scratch().line;
    p.set_font(&font);
    p.set_font_size(size);
    p.set_text(text);
    p.set_autowrap(false);
    p.set_width(width);
    p.set_alignment(align);
    const float ascent = p.lines().empty() ? font.ascent(size) : p.lines().front().ascent;
    top_left = {pos.x, pos.y - ascent};
    return p;
}

}  // namespace

void draw_string(DrawList& list, const Font& font, Vec2 pos, std::string_view text, HorizontalAlignment align,
                 float width, float size, Color color) {
    if (!lent_cache(list)) return;
    TextStyle s;
    s.color = color;
    Vec2 origin;
    TextParagraph& p = line_paragraph(list, font, pos, text, align, width, size, origin);
    draw_paragraph(list, p, origin, s);
    p.set_font(nullptr);  // the font may die before the next call
}

void draw_string_outline(DrawList& list, const Font& font, Vec2 pos, std::string_view text,
                         HorizontalAlignment align, float width, float size, float outline_size,
                         Color color) {
    // Only the outline: the caller draws the fill on top with draw_string when it wants both.
    GlyphCache* cache = lent_cache(list);
    if (!cache) return;
    Vec2 origin;
    TextParagraph& p = line_paragraph(list, font, pos, text, align, width, size, origin);
    emit_quads(list, *cache, pass_quads(list, *cache, p, origin, outline_size), {}, color);
    p.set_font(nullptr);
}

}  // namespace qv
