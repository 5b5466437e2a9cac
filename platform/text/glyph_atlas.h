#pragma once
// Glyph images packed into pages on the CPU: one coverage byte per texel for outline glyphs (drawn
// white with that alpha), RGBA on pages of their own for colour glyphs (emoji). The renderer uploads
// a page when its version changes. Entries are keyed
// by face, glyph, size, the pixel size they are rasterised at, subpixel offset, outline width and
// the font settings. Glyphs of fonts that ask for mipmaps live on pages of their own, which carry
// mipmaps (and wider gaps, so smaller levels do not bleed neighbours together).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/rect2.h"
#include "platform/text/font.h"

namespace qv {

// Bytes that start as zero without being written: a page's memory comes straight from the system,
// so the rows no glyph has reached yet take none.
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        void* p = std::calloc(n, sizeof(T));
        if (!p) std::abort();  // as the standard allocator ends a program without memory
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }
    // A value-initialised element is already zero.
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... A>
    void construct(U* p, A&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
    }
    template <class U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept {
        return true;
    }
};

struct AtlasPage {
    int width = 0;
    int height = 0;
    bool color = false;  // RGBA texels; otherwise one coverage byte per texel, a quarter of the memory
    std::vector<uint8_t, ZeroedAllocator<uint8_t>> texels;  // rows top to bottom, zero until a glyph lands
    bool mipmaps = false;                                   // its texture carries mipmaps
    bool white_block = false;  // plain pages keep WHITE_BLOCK x WHITE_BLOCK opaque white texels at (0, 0)
    uint64_t version = 0;      // bumped whenever pixels change
    int dirty_x0 = 0, dirty_y0 = 0, dirty_x1 = 0, dirty_y1 = 0;  // changed since take_dirty (x1/y1 exclusive)

    [[nodiscard]] int bytes_per_texel() const { return color ? 4 : 1; }
    [[nodiscard]] uint8_t coverage(int x, int y) const {  // the alpha at a texel inside the page
        const size_t at = static_cast<size_t>(y) * width + x;
        return color ? texels[at * 4 + 3] : texels[at];
    }
};

struct GlyphSlot {
    int page = -1;       // -1: nothing to draw (a space)
    Rect2 source;        // pixels in the page
    Vec2 offset;         // from the pen position on the baseline to the image's top-left, in pixels
    Vec2 size;           // drawn size in local units (the source is `oversampling` x scale larger)
    bool color = false;  // keeps its own colours (emoji): tint only by alpha
};

class GlyphAtlas {
  public:
    static constexpr int WHITE_BLOCK = 4;
    explicit GlyphAtlas(int page_size = 1024);

    // The image of a glyph drawn at a pen position whose fractional x (in device pixels) is
    // `pen_x_fraction`. `outline` > 0 gives the stroked border of that width instead of the glyph.
    // `raster_scale` is how many device pixels one unit of `size` covers on screen: the glyph is
    // rasterised at size x scale x oversampling, snapped (see raster_pixels), so it is drawn at
    // close to its own size rather than shrunk or stretched.
    const GlyphSlot& glyph(FontFace& face, uint32_t glyph, float size, const FontSettings& settings,
                           float pen_x_fraction = 0.0f, float outline = 0.0f, float raster_scale = 1.0f);
    // The pixel size a glyph of `size` is rasterised at: whole pixels up to 64, then steps of 4,
    // at most 512, so a text scaled smoothly makes a bounded number of strikes.
    [[nodiscard]] static float raster_pixels(float size, float oversampling, float raster_scale);
    // The subpixel bin a fractional pen position falls into (0 when positioning is disabled).
    [[nodiscard]] static float snap_fraction(float fraction, SubpixelPositioning mode);

    [[nodiscard]] const std::vector<AtlasPage>& pages() const { return _pages; }
    [[nodiscard]] size_t glyph_count() const { return _slots.size(); }
    // The changed rectangle of a page since the last call (empty when clean), for texture uploads.
    [[nodiscard]] Rect2 take_dirty(int page);
    void clear();
    // Names the atlas's images: it changes when they are cleared, and no two atlases share one, so
    // a copy of a slot taken under one epoch stays right while the epoch holds.
    [[nodiscard]] uint64_t epoch() const { return _epoch; }

  private:
    bool place(int w, int h, bool mipmaps, bool color, int& page, int& x, int& y);
    // `rgba` is the glyph's image; a coverage page takes its alpha.
    void blit(int page, int x, int y, int w, int h, const uint8_t* rgba);

    struct Shelf {
        int y = 0, height = 0, x = 0;
    };
    static uint64_t next_epoch();
    int _page_size;
    uint64_t _epoch = next_epoch();
    std::vector<AtlasPage> _pages;
    std::vector<std::vector<Shelf>> _shelves;  // per page
    std::vector<int> _page_bottom;
    struct Key {
        uint64_t face;  // its id: a face born at a dead one's address is another face
        uint32_t glyph;
        int32_t size64, frac4, outline64, raster64;
        uint32_t flags;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    std::unordered_map<Key, GlyphSlot, KeyHash> _slots;
};

}  // namespace qv
