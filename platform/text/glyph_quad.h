#pragma once
// Turning a laid-out paragraph into textured quads on glyph atlas pages (what a draw call needs).
#include <vector>

#include "platform/core/rect2.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/text_paragraph.h"

namespace qv {

struct GlyphQuad {
    int page = 0;
    Rect2 rect;    // on screen, in the caller's coordinates
    Rect2 source;  // pixels in the atlas page
    bool color = false;
    uint16_t span = 0;  // the paragraph span of its glyph
};

// What drawing text needs between calls and keeps to spare the allocations: the quads of the
// paragraph being drawn and the one-line paragraph of a drawn string. Whoever records draw lists
// owns one (the renderer) and lends it to each list it records.
struct GlyphScratch {
    std::vector<GlyphQuad> quads;
    TextParagraph line;
};

// Appends the quads of every line; `origin` is the paragraph's top-left. `outline` > 0 gives the
// stroked borders instead of the glyphs (draw them first, under the glyphs). `raster_scale` is the
// number of device pixels per unit of the caller's coordinates: glyphs are rasterised for it, and
// baselines and subpixel bins fall on device pixels. `raster_origin` is where the caller's (0, 0)
// falls inside its device pixel (DrawList::raster_origin): pens and baselines snap to the real pixel
// grid, not to one shifted by that fraction, which would spread each glyph over a pixel more.
void build_glyph_quads(TextParagraph& paragraph, Vec2 origin, GlyphAtlas& atlas, std::vector<GlyphQuad>& out,
                       float outline = 0.0f, float raster_scale = 1.0f, Vec2 raster_origin = {});

}  // namespace qv
