#include "platform/text/font_face.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/text/font_face_impl.h"
// After the FreeType base header, which defines the macro.
#include FT_TRUETYPE_TABLES_H

namespace qv {
namespace {

// Loaded faces stay shared while anyone holds them; a second load of the same file reuses the face.
std::map<std::pair<std::string, int>, std::weak_ptr<FontFace>>& face_cache() {
    static std::map<std::pair<std::string, int>, std::weak_ptr<FontFace>> cache;
    return cache;
}

// The contents of font files while any face of them is alive.
std::map<std::string, std::weak_ptr<const FontBytes>>& bytes_cache() {
    static std::map<std::string, std::weak_ptr<const FontBytes>> cache;
    return cache;
}

uint32_t next_face_id() {
    static uint32_t id = 0;
    return ++id;
}

constexpr size_t MAX_FONT_BYTES = size_t{256} << 20;  // the largest CJK collections are ~100 MB

}  // namespace

FreeTypeLibrary::FreeTypeLibrary() {
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
}

FreeTypeLibrary::~FreeTypeLibrary() {
    if (lib) FT_Done_FreeType(lib);
}

const std::shared_ptr<FreeTypeLibrary>& ft_library_ref() {
    static const std::shared_ptr<FreeTypeLibrary> library = std::make_shared<FreeTypeLibrary>();
    return library;
}

FT_Library ft_library() {
    return ft_library_ref()->lib;
}

float FontFace::Impl::set_pixel_size(float px) {
    if (FT_IS_SCALABLE(face)) {
        const long want = std::lround(px * 64.0f);
        if (want != pixel_size_26_6) {
            FT_Set_Char_Size(face, 0, want, 72, 72);
            pixel_size_26_6 = want;
        }
        return 1.0f;
    }
    if (face->num_fixed_sizes <= 0) return 1.0f;
    // Bitmap faces (colour emoji) come in fixed strikes: take the smallest one at least as big.
    int best = 0;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        const float ppem = face->available_sizes[i].y_ppem / 64.0f;
        const float best_ppem = face->available_sizes[best].y_ppem / 64.0f;
        if ((ppem >= px && (best_ppem < px || ppem < best_ppem)) || (best_ppem < px && ppem > best_ppem))
            best = i;
    }
    if (pixel_size_26_6 != -2 - best) {
        FT_Select_Size(face, best);
        pixel_size_26_6 = -2 - best;
    }
    strike_ppem = static_cast<int>(face->available_sizes[best].y_ppem / 64);
    return strike_ppem > 0 ? px / static_cast<float>(strike_ppem) : 1.0f;
}

FontFace::FontFace() : _impl(std::make_unique<Impl>()), _id(next_face_id()) {}

FontFace::~FontFace() {
    if (_impl->hb_font) hb_font_destroy(_impl->hb_font);
    if (_impl->hb_face) hb_face_destroy(_impl->hb_face);
    if (_impl->blob) hb_blob_destroy(_impl->blob);
    if (_impl->face) FT_Done_Face(_impl->face);
}

std::shared_ptr<FontFace> FontFace::from_memory(std::string_view bytes, int index) {
    return from_shared_bytes(FontBytes::copy_of(bytes), index);
}

std::shared_ptr<FontFace> FontFace::from_shared_bytes(std::shared_ptr<const FontBytes> bytes, int index) {
    FT_Library lib = ft_library();
    if (!lib || !bytes || bytes->size() == 0 || index < 0) {
        log_warning("字体数据为空或无法初始化 FreeType");
        return nullptr;
    }
    std::shared_ptr<FontFace> f(new FontFace());
    Impl& im = *f->_impl;
    im.library = ft_library_ref();
    im.bytes = std::move(bytes);
    const FontBytes& data = *im.bytes;
    if (FT_New_Memory_Face(lib, data.data(), static_cast<FT_Long>(data.size()), index, &im.face) != 0) {
        im.face = nullptr;
        log_warning(format_text("无法读取字体（第 %d 个字形集）", index));
        return nullptr;
    }
    FT_Select_Charmap(im.face, FT_ENCODING_UNICODE);
    im.blob = hb_blob_create(reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size()),
                             HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    im.hb_face = hb_face_create(im.blob, static_cast<unsigned>(index));
    im.upem = static_cast<int>(hb_face_get_upem(im.hb_face));
    if (im.upem <= 0) im.upem = im.face->units_per_EM > 0 ? im.face->units_per_EM : 1000;
    im.hb_font = hb_font_create(im.hb_face);
    hb_font_set_scale(im.hb_font, im.upem, im.upem);
    im.family = im.face->family_name ? im.face->family_name : "";
    f->_index = index;
    return f;
}

std::shared_ptr<FontFace> FontFace::load(const std::string& path, int index) {
    auto& cache = face_cache();
    const auto key = std::make_pair(path, index);
    if (auto it = cache.find(key); it != cache.end()) {
        if (auto alive = it->second.lock()) return alive;
    }
    std::shared_ptr<const FontBytes> bytes = bytes_cache()[path].lock();
    if (!bytes) {
        bytes = FontBytes::map_file(path, MAX_FONT_BYTES);
        if (!bytes) {
            log_warning(format_text("无法打开字体文件：%s", path));
            return nullptr;
        }
        bytes_cache()[path] = bytes;
    }
    auto f = from_shared_bytes(std::move(bytes), index);
    if (!f) {
        log_warning(format_text("无法读取字体文件：%s", path));
        return nullptr;
    }
    f->_path = path;
    cache[key] = f;
    return f;
}

int FontFace::face_count(const std::string& path) {
    FT_Library lib = ft_library();
    FT_Face face = nullptr;
    if (!lib || FT_New_Face(lib, path.c_str(), -1, &face) != 0) return 0;
    const int n = static_cast<int>(face->num_faces);
    FT_Done_Face(face);
    return n;
}

const std::string& FontFace::family_name() const {
    return _impl->family;
}
bool FontFace::is_color() const {
    return FT_HAS_COLOR(_impl->face);
}
bool FontFace::is_scalable() const {
    return FT_IS_SCALABLE(_impl->face);
}

uint32_t FontFace::glyph_index(char32_t codepoint) const {
    hb_codepoint_t g = 0;
    if (!hb_font_get_nominal_glyph(_impl->hb_font, codepoint, &g)) return 0;
    return g;
}

float FontFace::cap_height_ratio() const {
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
    m.descent = static_cast<float>(-ext.descender) * s;
    m.line_gap = static_cast<float>(ext.line_gap) * s;
    if (m.ascent <= 0.0f && m.descent <= 0.0f) {
        m.ascent = size * 0.8f;
        m.descent = size * 0.2f;
    }
    return m;
}

}  // namespace qv
