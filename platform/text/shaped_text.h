#pragma once
// The result of shaping one line of text: positioned glyphs in logical order.
#include <cstdint>
#include <vector>

#include "platform/text/font_face.h"

namespace qv {

struct ShapedGlyph {
    FontFace* face = nullptr;
    uint32_t glyph = 0;    // 0 is the face's missing-glyph box
    uint32_t cluster = 0;  // byte offset of its first character in the shaped text
    float x = 0.0f;        // pen position from the line start
    float advance = 0.0f;
    float x_offset = 0.0f;
    float y_offset = 0.0f;    // downwards
    uint16_t span = 0;        // which span of a paragraph it belongs to (font, size, colour)
    float size_scale = 1.0f;  // drawn at this multiple of its span's size (see own_face_scale)
};

struct ShapedText {
    std::vector<ShapedGlyph> glyphs;
    float width = 0.0f;
    float ascent = 0.0f;  // the largest of the faces used (and the primary face)
    float descent = 0.0f;
    int missing = 0;  // glyphs drawn as the missing-glyph box
    void clear() {
        glyphs.clear();
        width = ascent = descent = 0.0f;
        missing = 0;
    }
};

}  // namespace qv
