#pragma once
// Shaping: the text is split into runs by script and by the face that has each character (the
// font's own faces, its fallbacks, then the system's), and each run is shaped by HarfBuzz.
#include <memory>
#include <string_view>

#include "platform/text/font.h"
#include "platform/text/shaped_text.h"

namespace qv {

// Shapes lines of text with HarfBuzz. Each shaper keeps its own working buffers (the character
// runs, the HarfBuzz buffer), made on first use and reused, so shaping allocates nothing once they
// have grown, and two shapers never disturb each other: whoever lays text out owns one (a
// paragraph has its own). A copy starts with fresh buffers.
class TextShaper {
  public:
    TextShaper();
    ~TextShaper();
    TextShaper(const TextShaper&);
    TextShaper& operator=(const TextShaper&);
    TextShaper(TextShaper&&) noexcept;
    TextShaper& operator=(TextShaper&&) noexcept;

    // Shapes one line (a "\n" is treated as any other character: split lines first). `language` is
    // a BCP 47 tag ("zh", "ja") that picks regional glyph forms; empty = none. The font's own faces
    // are shaped at `own_scale` times the size (the fallbacks at the size itself).
    void shape(const Font& font, std::string_view utf8, float size, ShapedText& out,
               std::string_view language = {}, float own_scale = 1.0f);

    // The fallback face that draws the most letters of a line (letters the font's own faces lack,
    // as Chinese, Cyrillic or Thai in a Latin-only file font); null when the own faces draw them
    // all, or when the font has no own faces.
    [[nodiscard]] FontFace* fallback_letter_face(const Font& font, std::string_view utf8);

  private:
    struct Scratch;
    Scratch& scratch();
    std::unique_ptr<Scratch> _scratch;
};

// How much larger the font's own faces are drawn in a line whose letters partly come from
// `fallback`: their capitals take the fallback's capital height, so a Latin word inside a Chinese
// or Russian line matches the script around it instead of looking a size smaller. Never shrinks,
// and at most 1.25; 1 without a fallback face or own faces.
[[nodiscard]] float own_face_scale(const Font& font, const FontFace* fallback);

// Decodes one UTF-8 character at `pos`, advancing it; bad bytes read as U+FFFD one byte at a time.
[[nodiscard]] char32_t decode_utf8(std::string_view text, size_t& pos);

}  // namespace qv
