/*
 * Sets the size of a font face, answers questions about its glyphs and measurements, and releases
 * its handles; opening the font data is left to the code that fills in Impl. Measurements are
 * taken in font units and scaled by size over upem, so they do not depend on the size FreeType is
 * set to. That size is state shared by all users of the face, so set_pixel_size has to run before
 * a glyph is loaded for drawing.
 */
#include "platform/text/font_face.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "platform/text/font_face_impl.h"
// After the FreeType base header, which defines the macro.
#include FT_TRUETYPE_TABLES_H

namespace qv {

FreeTypeLibrary::FreeTypeLibrary() {
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
}

FreeTypeLibrary::~FreeTypeLibrary() {
    if (lib) FT_Done_FreeType(lib);
}

float FontFace::Impl::set_pixel_size(float px) {
    if (FT_IS_SCALABLE(face)) {
        const long want = std::lround(px * 64.0f);
        // Sizes are in 1/64 pixel, so 12.5 px is 800; at 72 dpi a point equals a pixel.
        if (want != pixel_size_26_6) {
            FT_Set_Char_Size(face, 0, want, 72, 72);
            pixel_size_26_6 = want;
        }
        return 1.0f;
    }
    if (face->num_fixed_sizes <= 0) return 1.0f;
    // Bitmap faces (colour emoji) come in fixed strikes: take the smallest one at least as big.
    int best = 0;
    // With strikes of 20, 109 and 136, px 32 moves from 20 to 109 and stays there, for a scale of
    // 32/109. At px 200 none is big enough, so the loop climbs to the largest, 136.
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        const float ppem = face->available_sizes[i].y_ppem / 64.0f;
        const float best_ppem = face->available_sizes[best].y_ppem / 64.0f;
        if ((ppem >= px && (best_ppem < px || ppem < best_ppem)) || (best_ppem < px && ppem > best_ppem))
            best = i;
    }
    // Strikes are remembered as -2 and below, apart from outline sizes and the initial -1: strike
    // 0 is -2, strike 3 is -5.
    if (pixel_size_26_6 != -2 - best) {
        FT_Select_Size(face, best);
        pixel_size_26_6 = -2 - best;
    }
    strike_ppem = static_cast<int>(face->available_sizes[best].y_ppem / 64);
    return strike_ppem > 0 ? px / static_cast<float>(strike_ppem) : 1.0f;
}

FontFace::FontFace() : _impl(std::make_unique<Impl>()) {}

uint64_t FontFace::next_id() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

FontFace::~FontFace() {
    // These handles go before Impl's members let go of the bytes they read and the FreeType
    // library. A face whose loading failed has null handles here.
    if (_impl->hb_font) hb_font_destroy(_impl->hb_font);
    if (_impl->hb_face) hb_face_destroy(_impl->hb_face);
    if (_impl->blob) hb_blob_destroy(_impl->blob);
    if (_impl->face) FT_Done_Face(_impl->face);
}

const std::string& FontFace::family_name() const {
    return _impl->family;
}
bool FontFace::is_color() const {
    return FT_HAS_COLOR(_impl->face);
}

uint32_t FontFace::glyph_index(char32_t codepoint) const {
    hb_codepoint_t g = 0;
    if (!hb_font_get_nominal_glyph(_impl->hb_font, codepoint, &g)) return 0;
    return g;
}

float FontFace::cap_height_ratio() const {
    // Negative means not measured yet; a stored 0 is a final answer and is not looked up again.
    if (_impl->cap_ratio >= 0.0f) return _impl->cap_ratio;
    float cap = 0.0f;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(_impl->face, FT_SFNT_OS2));
    if (os2 && os2->version >= 2 && os2->sCapHeight > 0) cap = static_cast<float>(os2->sCapHeight);
    hb_codepoint_t h = 0;
    hb_glyph_extents_t ext{};
    if (cap <= 0.0f && hb_font_get_nominal_glyph(_impl->hb_font, 'H', &h) &&
        hb_font_get_glyph_extents(_impl->hb_font, h, &ext) && ext.y_bearing > 0)
        cap = static_cast<float>(ext.y_bearing);
    _impl->cap_ratio = std::max(0.0f, cap / static_cast<float>(_impl->upem));
    return _impl->cap_ratio;
}

FaceMetrics FontFace::metrics(float size) const {
    hb_font_extents_t ext{};
    hb_font_get_h_extents(_impl->hb_font, &ext);
    const float s = size / static_cast<float>(_impl->upem);
    FaceMetrics m;
    m.ascent = static_cast<float>(ext.ascender) * s;
    // HarfBuzz gives the descender as negative below the baseline: -120 at upem 1000 and size 20
    // becomes 2.4.
    m.descent = static_cast<float>(-ext.descender) * s;
    m.line_gap = static_cast<float>(ext.line_gap) * s;
    if (m.ascent <= 0.0f && m.descent <= 0.0f) {
        m.ascent = size * 0.8f;
        m.descent = size * 0.2f;
    }
    return m;
}

}  // namespace qv
