#pragma once
// One face of a font file (a TTF/OTF, or one face of a TTC collection), shared by every font that
// uses it; a FontLibrary makes them. Shaping metrics come from HarfBuzz at any size; glyph images
// from FreeType.
#include <cstdint>
#include <memory>
#include <string>

namespace qv {

struct FaceMetrics {
    float ascent = 0.0f;   // above the baseline, positive, in pixels at the asked size
    float descent = 0.0f;  // below the baseline, positive
    float line_gap = 0.0f;
};

class FontFace {
  public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Names the face for caches: never given to another face in the same run, unlike its address.
    [[nodiscard]] uint64_t id() const { return _id; }
    [[nodiscard]] const std::string& path() const { return _path; }
    [[nodiscard]] int index() const { return _index; }
    [[nodiscard]] const std::string& family_name() const;
    [[nodiscard]] bool is_color() const;  // bitmap colour glyphs (emoji)

    [[nodiscard]] uint32_t glyph_index(char32_t codepoint) const;  // 0 when the face has no glyph
    [[nodiscard]] bool has_char(char32_t codepoint) const { return glyph_index(codepoint) != 0; }
    [[nodiscard]] FaceMetrics metrics(float size) const;
    // Height of its capital letters per unit of size (the "H"), 0 when the face cannot tell.
    [[nodiscard]] float cap_height_ratio() const;

    struct Impl;
    [[nodiscard]] Impl& impl() const { return *_impl; }  // for the shaper and the atlas

  private:
    friend class FontLibrary;
    FontFace();
    static uint64_t next_id();
    std::unique_ptr<Impl> _impl;
    uint64_t _id = next_id();
    std::string _path;
    int _index = 0;
};

}  // namespace qv
