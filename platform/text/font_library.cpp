/*
 * Opens font faces from files or memory and wires each to FreeType and HarfBuzz over the same
 * bytes. load_face looks for a living face, then for living bytes of the same path, and maps the
 * file only when both are gone; face_from_bytes then builds the face. Both maps hold weak
 * pointers, so the library itself keeps no face or mapping alive: the faces in use do.
 */
#include "platform/text/font_library.h"

#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/text/font_face_impl.h"
#include "platform/text/system_font_lookup.h"

namespace qv {
namespace {
constexpr size_t MAX_FONT_BYTES = size_t{256} << 20;  // the largest CJK collections are ~100 MB
}  // namespace

FontLibrary::FontLibrary() : _freetype(std::make_shared<FreeTypeLibrary>()) {}

FontLibrary::~FontLibrary() = default;

SystemFontLookup& FontLibrary::system() {
    if (!_system) _system = std::make_unique<SystemFontLookup>(*this);
    return *_system;
}

std::shared_ptr<FontFace> FontLibrary::face_from_memory(std::string_view bytes, int index) {
    return face_from_bytes(FontBytes::copy_of(bytes), index);
}

std::shared_ptr<FontFace> FontLibrary::face_from_bytes(std::shared_ptr<const FontBytes> bytes, int index) {
    FT_Library lib = _freetype->lib;
    if (!lib || !bytes || bytes->size() == 0 || index < 0) {
        log_warning("字体数据为空或无法初始化 FreeType");
        return nullptr;
    }
    std::shared_ptr<FontFace> f(new FontFace());
    FontFace::Impl& im = *f->_impl;
    im.library = _freetype;
    // The parameter is empty after this move, so the code below reads through im.bytes.
    im.bytes = std::move(bytes);
    const FontBytes& data = *im.bytes;
    if (FT_New_Memory_Face(lib, data.data(), static_cast<FT_Long>(data.size()), index, &im.face) != 0) {
        // Keeps the destructor of this half-built face from releasing a face that was never
        // opened.
        im.face = nullptr;
        log_warning(format_text("无法读取字体（第 %d 个字形集）", index));
        return nullptr;
    }
    FT_Select_Charmap(im.face, FT_ENCODING_UNICODE);
    // The blob neither copies nor frees the data; it stays valid because the face holds im.bytes.
    im.blob = hb_blob_create(reinterpret_cast<const char*>(data.data()), static_cast<unsigned>(data.size()),
                             HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    im.hb_face = hb_face_create(im.blob, static_cast<unsigned>(index));
    im.upem = static_cast<int>(hb_face_get_upem(im.hb_face));
    if (im.upem <= 0) im.upem = im.face->units_per_EM > 0 ? im.face->units_per_EM : 1000;
    im.hb_font = hb_font_create(im.hb_face);
    // With the scale equal to upem, one HarfBuzz unit is one font unit, which the metrics code
    // divides by upem.
    hb_font_set_scale(im.hb_font, im.upem, im.upem);
    im.family = im.face->family_name ? im.face->family_name : "";
    f->_index = index;
    return f;
}

std::shared_ptr<FontFace> FontLibrary::load_face(const std::string& path, int index) {
    const auto key = std::make_pair(path, index);
    if (auto it = _faces.find(key); it != _faces.end()) {
        if (auto alive = it->second.lock()) return alive;
    }
    // An expired or new entry locks to null and leads to a fresh mapping, so a path that failed
    // once is tried again on the next call.
    std::shared_ptr<const FontBytes> bytes = _bytes[path].lock();
    if (!bytes) {
        bytes = FontBytes::map_file(path, MAX_FONT_BYTES);
        if (!bytes) {
            log_warning(format_text("无法打开字体文件：%s", path));
            return nullptr;
        }
        _bytes[path] = bytes;
    }
    auto f = face_from_bytes(std::move(bytes), index);
    if (!f) {
        log_warning(format_text("无法读取字体文件：%s", path));
        return nullptr;
    }
    f->_path = path;
    _faces[key] = f;
    return f;
}

int FontLibrary::face_count(const std::string& path) {
    FT_Library lib = _freetype->lib;
    FT_Face face = nullptr;
    // Index -1 asks FreeType only about the file itself, and num_faces is then filled in.
    if (!lib || FT_New_Face(lib, path.c_str(), -1, &face) != 0) return 0;
    const int n = static_cast<int>(face->num_faces);
    FT_Done_Face(face);
    return n;
}

}  // namespace qv
