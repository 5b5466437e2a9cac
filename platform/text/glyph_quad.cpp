/*
 * Turns each drawable glyph of a laid-out paragraph into a quad that pairs a screen rectangle with
 * a rectangle on an atlas page. Positions are worked out in device pixels, snapped there, then
 * divided back into the caller's units. The atlas is asked for an image only when the paragraph's
 * draw record holds no matching slot for that glyph index.
 */
#include "platform/text/glyph_quad.h"

#include <cmath>

namespace qv {

void build_glyph_quads(TextParagraph& paragraph, Vec2 origin, GlyphAtlas& atlas, std::vector<GlyphQuad>& out,
                       float outline, float raster_scale, Vec2 raster_origin) {
    // A zero, negative or non-finite scale becomes 1, because positions are divided by it below.
    const float s = raster_scale > 0.0f && std::isfinite(raster_scale) ? raster_scale : 1.0f;
    const Vec2 off =
        std::isfinite(raster_origin.x) && std::isfinite(raster_origin.y) ? raster_origin : Vec2{};
    const auto& glyphs = paragraph.glyphs();
    // Most texts are drawn again at the same pens frame after frame: their images come from the
    // paragraph's record of the last draw, which spares a hash lookup per glyph.
    TextParagraph::DrawnGlyphs& drawn = paragraph.drawn_glyphs(outline > 0.0f);
    // Recorded slots hold for one atlas at one epoch, so a change of either drops them all before
    // any is reused.
    if (drawn.atlas != &atlas || drawn.epoch != atlas.epoch()) {
        drawn.atlas = &atlas;
        drawn.epoch = atlas.epoch();
        drawn.glyphs.clear();
    }
    if (drawn.glyphs.size() < glyphs.size()) drawn.glyphs.resize(glyphs.size());
    for (const auto& line : paragraph.lines()) {
        const float base_x = origin.x + line.x - line.x_shift;
        // Rounds in device pixels: with s = 2, off.y = 0 and a baseline at 10.3, 20.6 rounds to 21
        // and gives 10.5.
        const float base_y = (std::round((origin.y + line.baseline) * s + off.y) - off.y) / s;
        for (uint32_t i = line.glyph_begin; i < line.glyph_end; ++i) {
            const ShapedGlyph& g = glyphs[i];
            const Font* font = paragraph.span_font(g.span);
            if (!g.face || !font) continue;
            const FontSettings& settings = font->settings();
            const float size = paragraph.span_size(g.span) * g.size_scale;
            const float pen_x = (base_x + g.x + g.x_offset) * s + off.x;  // device pixels
            const float whole = std::floor(pen_x);
            // The whole pixel only moves the quad, while the snapped fraction selects the image,
            // so a glyph moved by whole pixels keeps its slot.
            const float frac = GlyphAtlas::snap_fraction(pen_x - whole, settings.subpixel);
            TextParagraph::DrawnGlyph& d = drawn.glyphs[i];
            // Everything passed to atlas.glyph has to be compared here, or a changed input would
            // go on showing the old image.
            if (d.face != g.face->id() || d.glyph != g.glyph || d.size != size || d.fraction != frac ||
                d.outline != outline || d.raster_scale != s || !(d.settings == settings)) {
                d.slot = atlas.glyph(*g.face, g.glyph, size, settings, frac, outline, s);
                d.face = g.face->id();
                d.glyph = g.glyph;
                d.size = size;
                d.fraction = frac;
                d.outline = outline;
                d.raster_scale = s;
                d.settings = settings;
            }
            const GlyphSlot& slot = d.slot;
            // A negative page means there is nothing to draw; the slot stays recorded, so the next
            // draw skips the atlas too.
            if (slot.page < 0) continue;
            GlyphQuad q;
            q.page = slot.page;
            q.rect = Rect2({(whole + frac - off.x) / s + slot.offset.x, base_y + g.y_offset + slot.offset.y},
                           slot.size);
            q.source = slot.source;
            q.color = slot.color;
            q.span = g.span;
            out.push_back(q);
        }
    }
}

}  // namespace qv
