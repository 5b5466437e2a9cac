#pragma once
// One face of a font file (a TTF/OTF, or one face of a TTC collection), shared by every font that
// uses it. Shaping metrics come from HarfBuzz at any size; glyph images from FreeType.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

class FontBytes;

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

    // Loads (or returns the already-loaded) face `index` of a file; null and a warning on failure.
    [[nodiscard]] static std::shared_ptr<FontFace> load(const std::string& path, int index = 0);
    // A face from bytes in memory (the bytes are copied and kept).
    [[nodiscard]] static std::shared_ptr<FontFace> from_memory(std::string_view bytes, int index = 0);
    // A face reading from bytes others may share (faces of one collection file share its bytes).
    [[nodiscard]] static std::shared_ptr<FontFace> from_shared_bytes(std::shared_ptr<const FontBytes> bytes,
                                                                     int index = 0);
    [[nodiscard]] static int face_count(const std::string& path);  // faces in a file (TTC), 0 on failure

    [[nodiscard]] const std::string& path() const { return _path; }
    [[nodiscard]] int index() const { return _index; }
    [[nodiscard]] uint32_t id() const { return _id; }  // unique per process, used as a cache key
    [[nodiscard]] const std::string& family_name() const;
    [[nodiscard]] bool is_color() const;  // bitmap colour glyphs (emoji)
    [[nodiscard]] bool is_scalable() const;

    [[nodiscard]] uint32_t glyph_index(char32_t codepoint) const;  // 0 when the face has no glyph
    [[nodiscard]] bool has_char(char32_t codepoint) const { return glyph_index(codepoint) != 0; }
    [[nodiscard]] FaceMetrics metrics(float size) const;
    // Height of its capital letters per unit of size (the "H"), 0 when the face cannot tell.
    [[nodiscard]] float cap_height_ratio() const;

    struct Impl;
    [[nodiscard]] Impl& impl() const { return *_impl; }  // for the shaper and the atlas

  private:
    FontFace();
    std::unique_ptr<Impl> _impl;
    std::string _path;
    int _index = 0;
    uint32_t _id = 0;
};

}  // namespace qv
