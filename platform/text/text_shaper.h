#pragma once
// Shaping: the text is split into runs by script and by the face that has each character (the
// font's own faces, its fallbacks, then the system's), and each run is shaped by HarfBuzz.
#include <string_view>

#include "platform/text/font.h"
#include "platform/text/shaped_text.h"

namespace qv {

// Shapes one line (a "\n" is treated as any other character: split lines first). `language` is a
// BCP 47 tag ("zh", "ja") that picks regional glyph forms; empty = none.
void shape_text(const Font& font, std::string_view utf8, float size, ShapedText& out,
                std::string_view language = {});

// Decodes one UTF-8 character at `pos`, advancing it; bad bytes read as U+FFFD one byte at a time.
[[nodiscard]] char32_t decode_utf8(std::string_view text, size_t& pos);

}  // namespace qv
