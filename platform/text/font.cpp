/*
 * Finds the face that draws a character and measures text. Lookup tries the font's own faces, then
 * its fallbacks recursively, then the system. Changes bump a version that is mixed with those of
 * the fallbacks, so a cache holding the top font's number also notices changes below it, down to
 * the depth limit.
 */
#include "platform/text/font.h"

#include "platform/text/font_library.h"
#include "platform/text/system_font_lookup.h"
#include "platform/text/text_paragraph.h"

namespace qv {
namespace {
constexpr int MAX_FALLBACK_DEPTH = 8;  // fallback chains may loop; stop walking them here
}

Font::Font(std::shared_ptr<FontLibrary> library) : _library(std::move(library)) {}

FontFace* Font::primary_face() const {
    if (!_faces.empty()) return _faces.front().get();
    // Looks only at the direct fallbacks' own faces, not at their fallbacks.
    for (const auto& fb : _fallbacks) {
        if (fb && !fb->_faces.empty()) return fb->_faces.front().get();
    }
    return _library ? _library->system().default_face() : nullptr;
}

void Font::set_fallbacks(std::vector<std::shared_ptr<Font>> fallbacks) {
    _fallbacks = std::move(fallbacks);
    ++_version;
}

void Font::add_fallback(std::shared_ptr<Font> fallback) {
    if (!fallback || fallback.get() == this) return;
    _fallbacks.push_back(std::move(fallback));
    ++_version;
}

void Font::set_system_fallback(bool on) {
    _system_fallback = on;
    ++_version;
}

void Font::set_settings(const FontSettings& settings) {
    // Equal settings keep the version, so caches stay valid.
    if (settings == _settings) return;
    _settings = settings;
    ++_version;
}

void Font::set_faces(std::vector<std::shared_ptr<FontFace>> faces) {
    _faces = std::move(faces);
    ++_version;
}

FontFace* Font::find_face(char32_t cp, int depth) const {
    for (const auto& f : _faces) {
        if (f->has_char(cp)) return f.get();
    }
    // Own faces are still tried at the limit. Two fonts naming each other are visited at depths 0
    // to 8, then the search gives up.
    if (depth >= MAX_FALLBACK_DEPTH) return nullptr;
    for (const auto& fb : _fallbacks) {
        if (!fb) continue;
        if (FontFace* f = fb->find_face(cp, depth + 1)) return f;
    }
    return nullptr;
}

FontFace* Font::face_for_char(char32_t cp) const {
    if (FontFace* f = find_face(cp, 0)) return f;
    return _system_fallback && _library ? _library->system().face_for_char(cp) : nullptr;
}

float Font::ascent(float size) const {
    FontFace* f = primary_face();
    // Without a face the size is split by ratio: 20 gives an ascent of 16 and a descent of 4.
    return f ? f->metrics(size).ascent : size * 0.8f;
}

float Font::descent(float size) const {
    FontFace* f = primary_face();
    return f ? f->metrics(size).descent : size * 0.2f;
}

uint64_t Font::chain_version(int depth) const {
    uint64_t v = _version;
    if (depth >= MAX_FALLBACK_DEPTH) return v;
    for (const auto& fb : _fallbacks) {
        // The factor makes order count: version 1 with fallbacks 2 and 3 gives 1026, swapped 1056.
        // Overflow wraps, as the type is unsigned.
        if (fb) v = v * 31 + fb->chain_version(depth + 1);
    }
    return v;
}

uint64_t Font::version() const {
    return chain_version(0);
}

Vec2 Font::get_string_size(std::string_view text, float size) const {
    return get_multiline_string_size(text, size, -1.0f);
}

Vec2 Font::get_multiline_string_size(std::string_view text, float size, float width) const {
    TextParagraph p;
    p.set_font(this);
    p.set_font_size(size);
    p.set_text(text);
    // Zero or negative width turns wrapping off; get_string_size relies on this by passing -1.
    p.set_autowrap(width > 0.0f);
    p.set_width(width);
    return p.size();
}

}  // namespace qv
