#include "platform/ui/text_draw.h"

#include <cstdint>
#include <vector>

#include "platform/text/glyph_atlas.h"
#include "platform/text/glyph_quad.h"

namespace qv {
namespace {

std::vector<std::shared_ptr<Texture>>& page_textures() {
    // Touch the textures' release list first (asking for a backend that never exists), so it is
    // destroyed after these pages at exit.
    (void)Texture::take_released_handles(UINT32_MAX);
    static std::vector<std::shared_ptr<Texture>> pages;
    return pages;
}

void emit_quads(DrawList& list, const std::vector<GlyphQuad>& quads, Vec2 shift, Color color) {
    for (const GlyphQuad& q : quads) {
        const auto& tex = glyph_page_texture(q.page);
        if (!tex) continue;
        const Rect2 r(q.rect.position + shift, q.rect.size);
        // Colour glyphs keep their own colours; only the alpha of the text colour applies.
        list.draw_texture_rect_region(tex, r, q.source, q.color ? Color(1, 1, 1, color.a) : color);
    }
}

}  // namespace

const std::shared_ptr<Texture>& glyph_page_texture(int page) {
    static const std::shared_ptr<Texture> none;
    GlyphAtlas& atlas = GlyphAtlas::shared();
    if (page < 0 || page >= static_cast<int>(atlas.pages().size())) return none;
    auto& pages = page_textures();
    while (static_cast<int>(pages.size()) < static_cast<int>(atlas.pages().size())) pages.push_back(nullptr);
    const AtlasPage& ap = atlas.pages()[page];
    auto& tex = pages[page];
    if (!tex || tex->width() != ap.width) {
        tex = Texture::create_from_image(Image::from_data(ap.width, ap.height, ImageFormat::Rgba8, ap.rgba),
                                         ap.mipmaps);
        // The atlas keeps the page's pixels: the texture needs no copy of its own once uploaded. New
        // glyphs then go up as patches; a mipmapped page (rare) takes the page again for its next
        // whole upload and makes its levels from it.
        tex->set_pixel_source([page, width = ap.width] {
            const auto& now = GlyphAtlas::shared().pages();
            if (page >= static_cast<int>(now.size()) || now[page].width != width) return Image{};
            const AtlasPage& p = now[page];
            return Image::from_data(p.width, p.height, ImageFormat::Rgba8, p.rgba);
        });
        tex->set_linear_uses_mipmaps(ap.mipmaps);
        if (ap.white_block) {
            const float c = GlyphAtlas::WHITE_BLOCK * 0.5f;  // between texels: linear sampling stays white
            tex->set_white_texel({c / static_cast<float>(ap.width), c / static_cast<float>(ap.height)});
        }
        (void)atlas.take_dirty(page);
        return tex;
    }
    const Rect2 d = atlas.take_dirty(page);
    if (d.size.x > 0 && d.size.y > 0) {
        const int x = static_cast<int>(d.position.x), y = static_cast<int>(d.position.y);
        const int w = static_cast<int>(d.size.x), h = static_cast<int>(d.size.y);
        const size_t offset = (static_cast<size_t>(y) * ap.width + x) * 4;
        tex->update_region(x, y, w, h,
                           std::span<const uint8_t>(ap.rgba.data() + offset, ap.rgba.size() - offset),
                           ap.width * 4);
    }
    return tex;
}

void draw_paragraph(DrawList& list, TextParagraph& paragraph, Vec2 origin, const TextStyle& style) {
    std::vector<GlyphQuad>& quads = list.glyph_scratch().quads;
    GlyphAtlas& atlas = GlyphAtlas::shared();
    if (style.shadow_color.a > 0.0f) {
        quads.clear();
        if (style.shadow_outline_size > 0.0f)
            build_glyph_quads(paragraph, origin, atlas, quads, style.shadow_outline_size, list.raster_scale(),
                              list.raster_origin());
        build_glyph_quads(paragraph, origin, atlas, quads, 0.0f, list.raster_scale(), list.raster_origin());
        emit_quads(list, quads, style.shadow_offset, style.shadow_color);
    }
    if (style.outline_size > 0.0f && style.outline_color.a > 0.0f) {
        quads.clear();
        build_glyph_quads(paragraph, origin, atlas, quads, style.outline_size, list.raster_scale(),
                          list.raster_origin());
        emit_quads(list, quads, {}, style.outline_color);
    }
    quads.clear();
    build_glyph_quads(paragraph, origin, atlas, quads, 0.0f, list.raster_scale(), list.raster_origin());
    emit_quads(list, quads, {}, style.color);
}

void draw_paragraph_spans(DrawList& list, TextParagraph& paragraph, Vec2 origin, const TextStyle& style,
                          std::span<const Color> span_colors) {
    std::vector<GlyphQuad>& quads = list.glyph_scratch().quads;
    GlyphAtlas& atlas = GlyphAtlas::shared();
    if (style.outline_size > 0.0f && style.outline_color.a > 0.0f) {
        quads.clear();
        build_glyph_quads(paragraph, origin, atlas, quads, style.outline_size, list.raster_scale(),
                          list.raster_origin());
        emit_quads(list, quads, {}, style.outline_color);
    }
    quads.clear();
    build_glyph_quads(paragraph, origin, atlas, quads, 0.0f, list.raster_scale(), list.raster_origin());
    for (const GlyphQuad& q : quads) {
        const auto& tex = glyph_page_texture(q.page);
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
    std::vector<GlyphQuad>& quads = list.glyph_scratch().quads;
    Vec2 origin;
    TextParagraph& p = line_paragraph(list, font, pos, text, align, width, size, origin);
    quads.clear();
    build_glyph_quads(p, origin, GlyphAtlas::shared(), quads, outline_size, list.raster_scale(),
                      list.raster_origin());
    emit_quads(list, quads, {}, color);
    p.set_font(nullptr);
}

}  // namespace qv
