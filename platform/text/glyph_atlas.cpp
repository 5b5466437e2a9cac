/*
 * Rasterises glyphs on first request and packs their images into CPU pages, returning a cached
 * slot that says where the image is and how to draw it. A request is snapped to a pixel size and
 * subpixel bin, looked up by key, and on a miss goes through FreeType to an RGBA buffer, then to
 * place for a spot and blit for the copy. Pages, shelves and page bottoms are parallel lists that
 * must grow and empty together. Each blit widens the page's dirty rectangle, which take_dirty
 * hands over and resets.
 */
#include "platform/text/glyph_atlas.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/text/font_face_impl.h"
// After the FreeType base header, which defines these macros.
#include FT_GLYPH_H
#include FT_STROKER_H

namespace qv {
namespace {

// Gaps around each image: linear filtering reads one texel over; a mipmapped page keeps them apart
// down to its third level.
constexpr int PADDING = 1;
constexpr int MIP_PADDING = 4;

uint64_t hash_mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

}  // namespace

// A collision costs only time, since the map still compares whole keys. Mixing depends on order,
// so equal numbers in different fields, such as size and outline, do not cancel out.
size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
    uint64_t h = k.face;
    for (uint64_t v : {static_cast<uint64_t>(k.glyph), static_cast<uint64_t>(k.size64),
                       static_cast<uint64_t>(k.frac4), static_cast<uint64_t>(k.outline64),
                       static_cast<uint64_t>(k.raster64), static_cast<uint64_t>(k.flags)})
        h = hash_mix(h, v);
    return static_cast<size_t>(h);
}

namespace {

// Area-average resampling of a colour strike to the drawn size.
std::vector<uint8_t> resample(const std::vector<uint8_t>& src, int sw, int sh, int dw, int dh) {
    std::vector<uint8_t> out(static_cast<size_t>(dw) * dh * 4, 0);
    const float fx = static_cast<float>(sw) / dw, fy = static_cast<float>(sh) / dh;
    for (int y = 0; y < dh; ++y) {
        for (int x = 0; x < dw; ++x) {
            // Each output texel averages the source texels it covers, and at least one. Shrinking
            // 4 to 2, x = 1 covers columns 2 and 3; enlarging 2 to 4, x = 1 covers only column 0,
            // so texels are repeated.
            const int x0 = static_cast<int>(x * fx), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * fx));
            const int y0 = static_cast<int>(y * fy), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * fy));
            float acc[4] = {0, 0, 0, 0};
            int n = 0;
            for (int yy = y0; yy < std::min(y1, sh); ++yy) {
                for (int xx = x0; xx < std::min(x1, sw); ++xx) {
                    const uint8_t* p = &src[(static_cast<size_t>(yy) * sw + xx) * 4];
                    for (int c = 0; c < 4; ++c) acc[c] += p[c];
                    ++n;
                }
            }
            uint8_t* o = &out[(static_cast<size_t>(y) * dw + x) * 4];
            // n is 0 only for an empty source; adding 0.5 rounds to nearest.
            for (int c = 0; c < 4; ++c) o[c] = static_cast<uint8_t>(n ? acc[c] / n + 0.5f : 0);
        }
    }
    return out;
}

}  // namespace

GlyphAtlas::GlyphAtlas(int page_size) : _page_size(std::max(64, page_size)) {}

uint64_t GlyphAtlas::next_epoch() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// References returned by glyph() die here, and the new epoch tells holders of copied slots that
// their coordinates no longer apply.
void GlyphAtlas::clear() {
    _epoch = next_epoch();
    _pages.clear();
    _shelves.clear();
    _page_bottom.clear();
    _slots.clear();
}

float GlyphAtlas::snap_fraction(float fraction, SubpixelPositioning mode) {
    // Wraps negative positions too: -0.25 becomes 0.75.
    fraction -= std::floor(fraction);
    switch (mode) {
        case SubpixelPositioning::OneHalf:
            return std::floor(fraction * 2.0f + 0.5f) / 2.0f;
        case SubpixelPositioning::OneQuarter:
            // The result can reach a whole pixel: 0.9 gives floor(4.1) / 4 = 1. It is not wrapped
            // to 0, because the image is then shifted by that full pixel and the slot's offset
            // takes it back.
            return std::floor(fraction * 4.0f + 0.5f) / 4.0f;
        default:
            return 0.0f;
    }
}

float GlyphAtlas::raster_pixels(float size, float oversampling, float raster_scale) {
    const float px = size * oversampling * raster_scale;
    // Written as a negated test so that NaN also ends up here.
    if (!(px > 0.0f) || !std::isfinite(px)) return 1.0f;
    if (px <= 64.0f) return std::max(1.0f, std::round(px));
    // For example 70 becomes round(17.5) * 4 = 72.
    return std::min(512.0f, std::round(px / 4.0f) * 4.0f);
}

// Finds room for an image and sets page, x and y to its first texel inside the padding. On each
// page of the same kind it tries a shelf of close height, then a new shelf below; failing that,
// any shelf tall enough, and last a new page. False means the image is too big for even an empty
// page, and the outputs are then untouched.
bool GlyphAtlas::place(int w, int h, bool mipmaps, bool color, int& page, int& x, int& y) {
    const int pad = mipmaps ? MIP_PADDING : PADDING;
    w += pad * 2;
    h += pad * 2;
    if (mipmaps) {
        // Images start on multiples of four, so the first smaller levels average the same texels
        // wherever a glyph lands.
        w = (w + 3) & ~3;
        h = (h + 3) & ~3;
    }
    // A fresh plain page starts below its white block.
    if (w > _page_size || h + (mipmaps ? 0 : WHITE_BLOCK + PADDING) > _page_size) return false;
    for (size_t p = 0; p < _pages.size(); ++p) {
        if (_pages[p].mipmaps != mipmaps || _pages[p].color != color) continue;
        for (Shelf& s : _shelves[p]) {
            // A close shelf is one at least three quarters filled by the image's height: a padded
            // height of 20 may use a shelf of 26 (80 >= 78) but not one of 27 (80 < 81).
            if (h <= s.height && s.x + w <= _page_size && h * 4 >= s.height * 3) {
                page = static_cast<int>(p);
                x = s.x + pad;
                y = s.y + pad;
                s.x += w;
                return true;
            }
        }
        // Shelves are stacked downwards and keep their height, so the page bottom only moves down
        // until clear().
        if (_page_bottom[p] + h <= _page_size) {
            _shelves[p].push_back({_page_bottom[p], h, w});
            page = static_cast<int>(p);
            x = pad;
            y = _page_bottom[p] + pad;
            _page_bottom[p] += h;
            return true;
        }
    }
    // No close shelf and no room for a new one: a taller shelf with room to its right beats a new
    // page. Text that grows and shrinks (a pulsing counter) leaves tall shelves holding a few large
    // glyphs each, and those would otherwise fill a page's height at a quarter of its area.
    // The lowest such shelf wastes the least.
    Shelf* best = nullptr;
    for (size_t p = 0; p < _pages.size(); ++p) {
        if (_pages[p].mipmaps != mipmaps || _pages[p].color != color) continue;
        for (Shelf& s : _shelves[p])
            if (h <= s.height && s.x + w <= _page_size && (!best || s.height < best->height)) {
                best = &s;
                page = static_cast<int>(p);
            }
    }
    if (best) {
        x = best->x + pad;
        y = best->y + pad;
        best->x += w;
        return true;
    }
    AtlasPage np;
    np.width = np.height = _page_size;
    np.mipmaps = mipmaps;
    np.color = color;
    const int bpp = np.bytes_per_texel();
    // The allocator hands out zeroed memory and skips writing it, so untouched rows cost nothing
    // yet.
    np.texels.resize(static_cast<size_t>(_page_size) * _page_size * bpp);
    _shelves.emplace_back();
    _page_bottom.push_back(0);
    if (!mipmaps) {
        // A white block in the corner lets plain shapes drawn between glyphs share the page's batch.
        np.white_block = true;
        for (int row = 0; row < WHITE_BLOCK; ++row)
            std::fill_n(np.texels.begin() + static_cast<ptrdiff_t>(row) * _page_size * bpp, WHITE_BLOCK * bpp,
                        uint8_t{255});
        // The block sits on an ordinary shelf that begins past it, so small glyphs can still fill
        // the rest of that row.
        _shelves.back().push_back({0, WHITE_BLOCK + PADDING, WHITE_BLOCK + PADDING});
        _page_bottom.back() = WHITE_BLOCK + PADDING;
    }
    _pages.push_back(std::move(np));
    // Padding is taken off because the call adds it again; sizes already rounded to four stay the
    // same. The size check at the top guarantees that the new page has room, so this goes only one
    // level deep.
    return place(w - pad * 2, h - pad * 2, mipmaps, color, page, x, y);
}

void GlyphAtlas::blit(int page, int x, int y, int w, int h, const uint8_t* rgba) {
    AtlasPage& p = _pages[page];
    for (int row = 0; row < h; ++row) {
        const uint8_t* from = rgba + static_cast<size_t>(row) * w * 4;
        const auto to =
            p.texels.begin() +
            static_cast<ptrdiff_t>((static_cast<size_t>(y + row) * p.width + x) * p.bytes_per_texel());
        // Colour pages take the four bytes as they are; coverage pages keep just the alpha, the
        // fourth byte.
        if (p.color) {
            std::copy_n(from, w * 4, to);
        } else {
            for (int i = 0; i < w; ++i) to[i] = from[i * 4 + 3];
        }
    }
    ++p.version;
    // An empty rectangle is replaced, not merged: its zero corner would otherwise stretch the
    // upload to the top-left of the page.
    if (p.dirty_x1 <= p.dirty_x0 || p.dirty_y1 <= p.dirty_y0) {
        p.dirty_x0 = x, p.dirty_y0 = y, p.dirty_x1 = x + w, p.dirty_y1 = y + h;
    } else {
        p.dirty_x0 = std::min(p.dirty_x0, x), p.dirty_y0 = std::min(p.dirty_y0, y);
        p.dirty_x1 = std::max(p.dirty_x1, x + w), p.dirty_y1 = std::max(p.dirty_y1, y + h);
    }
}

Rect2 GlyphAtlas::take_dirty(int page) {
    if (page < 0 || page >= static_cast<int>(_pages.size())) return {};
    AtlasPage& p = _pages[page];
    const Rect2 r(static_cast<float>(p.dirty_x0), static_cast<float>(p.dirty_y0),
                  static_cast<float>(std::max(0, p.dirty_x1 - p.dirty_x0)),
                  static_cast<float>(std::max(0, p.dirty_y1 - p.dirty_y0)));
    // Each change is handed out once, so a second consumer of the same page would miss what the
    // first one took.
    p.dirty_x0 = p.dirty_y0 = p.dirty_x1 = p.dirty_y1 = 0;
    return r;
}

// The returned reference stays valid as more glyphs are added, since the map does not move its
// elements, but not past clear().
const GlyphSlot& GlyphAtlas::glyph(FontFace& face, uint32_t glyph_id, float size,
                                   const FontSettings& settings, float pen_x_fraction, float outline,
                                   float raster_scale) {
    static const GlyphSlot none;
    if (!(size > 0.0f) || !std::isfinite(size) || size > 4096.0f) return none;
    const float over = std::clamp(settings.oversampling, 0.25f, 8.0f);
    const float scale = std::isfinite(raster_scale) ? std::clamp(raster_scale, 1.0f / 16.0f, 16.0f) : 1.0f;
    const float frac = snap_fraction(pen_x_fraction, settings.subpixel);
    const float raster_px = raster_pixels(size, over, scale);
    // Lengths are keyed in 1/64 units and the fraction in quarters, so sizes closer than that can
    // share an image. In the flags, bit 0 is antialiasing, bits 1 and 2 the hinting and bit 3
    // mipmaps; a hinting value above 3 would run into the mipmap bit.
    const Key key{face.id(),
                  glyph_id,
                  static_cast<int32_t>(std::lround(size * 64.0f)),
                  static_cast<int32_t>(std::lround(frac * 4.0f)),
                  static_cast<int32_t>(std::lround(outline * 64.0f)),
                  static_cast<int32_t>(std::lround(raster_px * 64.0f)),
                  (settings.antialiased ? 1u : 0u) | (static_cast<unsigned>(settings.hinting) << 1) |
                      (settings.mipmaps ? 8u : 0u)};
    // The slot is stored before any rasterising. Every early return below leaves it at page -1, so
    // spaces and glyphs that fail are remembered as nothing to draw and not tried again until
    // clear().
    auto [it, fresh] = _slots.try_emplace(key);
    GlyphSlot& slot = it->second;
    if (!fresh) return slot;
    FontFace::Impl& im = face.impl();
    // Raster pixels per unit of `size`, and per device pixel.
    const float eff = raster_px / size;
    const float per_device = eff / scale;
    // 1 for outline faces; for bitmap faces, the factor from the chosen strike to raster_px.
    const float strike_scale = im.set_pixel_size(raster_px);
    FT_Int32 flags = FT_LOAD_DEFAULT;
    if (face.is_color()) flags |= FT_LOAD_COLOR;
    switch (settings.hinting) {
        case FontHinting::None:
            flags |= FT_LOAD_NO_HINTING;
            break;
        case FontHinting::Light:
            flags |= FT_LOAD_TARGET_LIGHT;
            break;
        case FontHinting::Normal:
            flags |= settings.antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
            break;
    }
    if (FT_Load_Glyph(im.face, glyph_id, flags) != 0) return slot;
    FT_GlyphSlot gs = im.face->glyph;

    std::vector<uint8_t> rgba;
    int w = 0, h = 0, left = 0, top = 0;
    bool color = false;
    if (gs->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Glyph g = nullptr;
        // Takes a copy of the glyph, so stroking and rendering leave the face's own slot alone;
        // the copy has to be released on every path.
        if (FT_Get_Glyph(gs, &g) != 0) return slot;
        if (outline > 0.0f) {
            FT_Stroker stroker = nullptr;
            if (FT_Stroker_New(im.library->lib, &stroker) == 0) {
                // The radius is in 1/64 raster pixel: an outline of 2 at eff 3 is 6 pixels, or
                // 384.
                FT_Stroker_Set(stroker, static_cast<FT_Fixed>(outline * eff * 64.0f),
                               FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
                // The 0 picks the outer border, and the 1 frees the unstroked glyph and puts the
                // result in g.
                FT_Glyph_StrokeBorder(&g, stroker, 0, 1);
                FT_Stroker_Done(stroker);
            }
        }
        // Shifts the outline by the subpixel bin before rendering: a quarter device pixel at
        // per_device 2 is half a raster pixel, or 32.
        FT_Vector origin{static_cast<FT_Pos>(std::lround(frac * per_device * 64.0f)), 0};
        if (FT_Glyph_To_Bitmap(&g, settings.antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO,
                               &origin, 1) != 0) {
            // On success the call has already swapped g for the bitmap and freed the outline; on
            // failure g is still the outline and is released here.
            FT_Done_Glyph(g);
            return slot;
        }
        auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
        const FT_Bitmap& bm = bg->bitmap;
        w = static_cast<int>(bm.width);
        h = static_cast<int>(bm.rows);
        left = bg->left;
        top = bg->top;
        // Starts as opaque white, so only the alpha has to be written below.
        rgba.assign(static_cast<size_t>(w) * h * 4, 255);
        for (int y = 0; y < h; ++y) {
            // Rows are pitch bytes apart, which can differ from the width.
            const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            for (int x = 0; x < w; ++x) {
                uint8_t a = 0;
                // Mono bitmaps hold eight pixels per byte, leftmost in the highest bit: x = 10 is
                // bit 0x20 of byte 1.
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                    a = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                else
                    a = row[x];
                rgba[(static_cast<size_t>(y) * w + x) * 4 + 3] = a;
            }
        }
        FT_Done_Glyph(g);
    } else if (gs->format == FT_GLYPH_FORMAT_BITMAP) {
        if (outline > 0.0f) return slot;  // colour images have no outline to stroke
        const FT_Bitmap& bm = gs->bitmap;
        const int sw = static_cast<int>(bm.width), sh = static_cast<int>(bm.rows);
        std::vector<uint8_t> src(static_cast<size_t>(sw) * sh * 4, 255);
        for (int y = 0; y < sh; ++y) {
            const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            for (int x = 0; x < sw; ++x) {
                uint8_t* o = &src[(static_cast<size_t>(y) * sw + x) * 4];
                if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
                    // Premultiplied BGRA to straight RGBA.
                    const uint8_t b = row[x * 4], gch = row[x * 4 + 1], r = row[x * 4 + 2],
                                  a = row[x * 4 + 3];
                    // Undoes the premultiplication: c = 64 at a = 128 gives 127. Alpha 0 would
                    // divide by zero, and a channel above its alpha is capped at 255.
                    auto un = [a](uint8_t c) {
                        return a ? static_cast<uint8_t>(std::min(255, c * 255 / a)) : 0;
                    };
                    o[0] = un(r);
                    o[1] = un(gch);
                    o[2] = un(b);
                    o[3] = a;
                    // Set only by BGRA pixels, so grey and mono strikes go to the coverage pages.
                    color = true;
                } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    o[3] = row[x];
                } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                    o[3] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                }
            }
        }
        // A strike scaled far down keeps at least one texel each way; a strike that was empty to
        // begin with is put back to zero below.
        w = std::max(1, static_cast<int>(std::lround(sw * strike_scale)));
        h = std::max(1, static_cast<int>(std::lround(sh * strike_scale)));
        left = static_cast<int>(std::lround(gs->bitmap_left * strike_scale));
        top = static_cast<int>(std::lround(gs->bitmap_top * strike_scale));
        rgba = (w == sw && h == sh) ? std::move(src) : resample(src, sw, sh, w, h);
        if (sw == 0 || sh == 0) w = h = 0;
    }
    if (w <= 0 || h <= 0) return slot;
    int page = 0, x = 0, y = 0;
    // An image too large for a page is also remembered as nothing to draw.
    if (!place(w, h, settings.mipmaps, color, page, x, y)) return slot;
    blit(page, x, y, w, h, rgba.data());
    slot.page = page;
    slot.source =
        Rect2(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h));
    // Raster pixels go back to units of size, and top changes sign because FreeType measures it
    // upwards: left 3 and top 36 at eff 3 give (1, -12).
    slot.offset = Vec2(static_cast<float>(left), static_cast<float>(-top)) / eff;
    slot.offset.x -=
        frac / scale;  // the image already holds the fraction; the caller draws from the pen's bin
    slot.size = Vec2(static_cast<float>(w), static_cast<float>(h)) / eff;
    slot.color = color;
    return slot;
}

}  // namespace qv
