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

void emit_quads(DrawList& list, GlyphCache& cache, const std::vector<GlyphQuad>& quads, Vec2 shift,
                Color color) {
    for (const GlyphQuad& q : quads) {
        const auto& tex = cache.page_texture(q.page);
        if (!tex) continue;
        const Rect2 r(q.rect.position + shift, q.rect.size);
        // Colour glyphs keep their own colours; only the alpha of the text colour applies.
        list.draw_texture_rect_region(tex, r, q.source, q.color ? Color(1, 1, 1, color.a) : color);
    }
}

}  // namespace

void draw_paragraph(DrawList& list, TextParagraph& paragraph, Vec2 origin, const TextStyle& style) {
    GlyphCache* cache = lent_cache(list);
    if (!cache) return;
    std::vector<GlyphQuad>& quads = list.glyph_scratch().quads;
    GlyphAtlas& atlas = cache->atlas();
    if (style.shadow_color.a > 0.0f) {
        quads.clear();
        if (style.shadow_outline_size > 0.0f)
            build_glyph_quads(paragraph, origin, atlas, quads, style.shadow_outline_size, list.raster_scale(),
                              list.raster_origin());
        build_glyph_quads(paragraph, origin, atlas, quads, 0.0f, list.raster_scale(), list.raster_origin());
        emit_quads(list, *cache, quads, style.shadow_offset, style.shadow_color);
    }
    if (style.outline_size > 0.0f && style.outline_color.a > 0.0f) {
        quads.clear();
        build_glyph_quads(paragraph, origin, atlas, quads, style.outline_size, list.raster_scale(),
                          list.raster_origin());
        emit_quads(list, *cache, quads, {}, style.outline_color);
    }
    quads.clear();
    build_glyph_quads(paragraph, origin, atlas, quads, 0.0f, list.raster_scale(), list.raster_origin());
    emit_quads(list, *cache, quads, {}, style.color);
}

void draw_paragraph_spans(DrawList& list, TextParagraph& paragraph, Vec2 origin, const TextStyle& style,
                          std::span<const Color> span_colors) {
    GlyphCache* cache = lent_cache(list);
    if (!cache) return;
    std::vector<GlyphQuad>& quads = list.glyph_scratch().quads;
    GlyphAtlas& atlas = cache->atlas();
    if (style.outline_size > 0.0f && style.outline_color.a > 0.0f) {
        quads.clear();
        build_glyph_quads(paragraph, origin, atlas, quads, style.outline_size, list.raster_scale(),
                          list.raster_origin());
        emit_quads(list, *cache, quads, {}, style.outline_color);
    }
    quads.clear();
    build_glyph_quads(paragraph, origin, atlas, quads, 0.0f, list.raster_scale(), list.raster_origin());
    for (const GlyphQuad& q : quads) {
        const auto& tex = cache->page_texture(q.page);
        if (!tex) continue;
        const Color c = q.span < span_colors.size() ? span_colors[q.span] : style.color;
        list.draw_texture_rect_region(tex, q.rect, q.source, q.color ? Color(1, 1, 1, c.a) : c);
    }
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
    std::vector<GlyphQuad>& quads = list.glyph_scratch().quads;
    Vec2 origin;
    TextParagraph& p = line_paragraph(list, font, pos, text, align, width, size, origin);
    quads.clear();
    build_glyph_quads(p, origin, cache->atlas(), quads, outline_size, list.raster_scale(),
                      list.raster_origin());
    emit_quads(list, *cache, quads, {}, color);
    p.set_font(nullptr);
}

}  // namespace qv
