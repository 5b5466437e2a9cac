#pragma once
// Font: a resource the controls draw text with. It is an ordered list of faces of its own, then a
// chain of fallback fonts, then (when allowed) whatever face the system has for a character.
// FontFile and SystemFont fill the own faces from a FontLibrary, which the font keeps (the system's
// faces come from it too); sizes are passed per call.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/vec2.h"
#include "platform/text/font_face.h"

namespace qv {

enum class FontHinting : uint8_t { None, Light, Normal };
enum class SubpixelPositioning : uint8_t { Disabled, OneHalf, OneQuarter };

struct FontSettings {
    bool antialiased = true;  // greyscale antialiasing; off = one-bit glyphs
    FontHinting hinting = FontHinting::Light;
    SubpixelPositioning subpixel = SubpixelPositioning::OneHalf;
    float oversampling = 1.0f;  // glyphs are rasterised this many times larger and drawn scaled down
    bool mipmaps = false;       // the atlas textures get mipmaps
    bool operator==(const FontSettings&) const = default;
};

class FontLibrary;

class Font {
  public:
    // Without a library the font has no system faces: only its own and its fallbacks'.
    explicit Font(std::shared_ptr<FontLibrary> library = nullptr);
    virtual ~Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    [[nodiscard]] const std::vector<std::shared_ptr<FontFace>>& faces() const { return _faces; }
    [[nodiscard]] const std::shared_ptr<FontLibrary>& library() const { return _library; }
    [[nodiscard]] FontFace* primary_face() const;  // the first face of the chain (own, fallback or system)

    void set_fallbacks(std::vector<std::shared_ptr<Font>> fallbacks);
    void add_fallback(std::shared_ptr<Font> fallback);
    [[nodiscard]] const std::vector<std::shared_ptr<Font>>& fallbacks() const { return _fallbacks; }
    void set_system_fallback(bool on);

    void set_settings(const FontSettings& settings);
    [[nodiscard]] const FontSettings& settings() const { return _settings; }

    // The face that draws `cp`: own faces, fallbacks depth-first, then the system. Null when none has it.
    [[nodiscard]] FontFace* face_for_char(char32_t cp) const;

    [[nodiscard]] float ascent(float size) const;
    [[nodiscard]] float descent(float size) const;
    [[nodiscard]] float height(float size) const { return ascent(size) + descent(size); }
    // Size of one line of text (no wrapping; "\n" starts a new line).
    [[nodiscard]] Vec2 get_string_size(std::string_view text, float size) const;
    // Size of text wrapped at word (and CJK/Thai) boundaries within `width`.
    [[nodiscard]] Vec2 get_multiline_string_size(std::string_view text, float size, float width) const;

    // Bumped on every change that alters shaping or glyph images: caches compare it.
    [[nodiscard]] uint64_t version() const;

  protected:
    void set_faces(std::vector<std::shared_ptr<FontFace>> faces);

  private:
    FontFace* find_face(char32_t cp, int depth) const;
    uint64_t chain_version(int depth) const;

    std::shared_ptr<FontLibrary> _library;
    std::vector<std::shared_ptr<FontFace>> _faces;
    std::vector<std::shared_ptr<Font>> _fallbacks;
    FontSettings _settings;
    bool _system_fallback = true;
    uint64_t _version = 1;
};

}  // namespace qv
