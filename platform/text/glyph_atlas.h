#pragma once
// Glyph images packed into RGBA pages on the CPU: white with coverage in alpha for outline glyphs,
// real colours for emoji. The renderer uploads a page when its version changes. Entries are keyed
// by face, glyph, size, subpixel offset, outline width and the font settings.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/rect2.h"
#include "platform/text/font.h"

namespace qv {

struct AtlasPage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    uint64_t version = 0;                                        // bumped whenever pixels change
    int dirty_x0 = 0, dirty_y0 = 0, dirty_x1 = 0, dirty_y1 = 0;  // changed since take_dirty (x1/y1 exclusive)
};

struct GlyphSlot {
    int page = -1;       // -1: nothing to draw (a space)
    Rect2 source;        // pixels in the page
    Vec2 offset;         // from the pen position on the baseline to the image's top-left, in pixels
    Vec2 size;           // drawn size in pixels (the source is `oversampling` times larger)
    bool color = false;  // keeps its own colours (emoji): tint only by alpha
};

class GlyphAtlas {
  public:
    explicit GlyphAtlas(int page_size = 1024);
    [[nodiscard]] static GlyphAtlas& shared();  // the one the controls draw with

    // The image of a glyph drawn at a pen position whose fractional x is `pen_x_fraction`.
    // `outline` > 0 gives the stroked border of that width instead of the glyph itself.
    const GlyphSlot& glyph(FontFace& face, uint32_t glyph, float size, const FontSettings& settings,
                           float pen_x_fraction = 0.0f, float outline = 0.0f);
    // The subpixel bin a fractional pen position falls into (0 when positioning is disabled).
    [[nodiscard]] static float snap_fraction(float fraction, SubpixelPositioning mode);

    [[nodiscard]] const std::vector<AtlasPage>& pages() const { return _pages; }
    [[nodiscard]] size_t glyph_count() const { return _slots.size(); }
    // The changed rectangle of a page since the last call (empty when clean), for texture uploads.
    [[nodiscard]] Rect2 take_dirty(int page);
    void clear();

  private:
    bool place(int w, int h, int& page, int& x, int& y);
    void blit(int page, int x, int y, int w, int h, const uint8_t* rgba);

    struct Shelf {
        int y = 0, height = 0, x = 0;
    };
    int _page_size;
    std::vector<AtlasPage> _pages;
    std::vector<std::vector<Shelf>> _shelves;  // per page
    std::vector<int> _page_bottom;
    struct Key {
        uint32_t face, glyph;
        int32_t size64, frac4, outline64, over64;
        uint32_t flags;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    std::unordered_map<Key, GlyphSlot, KeyHash> _slots;
};

}  // namespace qv
