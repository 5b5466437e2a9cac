#pragma once
// Drawing text into a draw list: glyph quads from the list's glyph cache (the recorder's), whose
// atlas pages become textures (uploaded where they changed). Outlines draw under the glyphs, shadows under
// both.
#include <memory>
#include <span>
#include <string_view>

#include "platform/core/color.h"
#include "platform/render/draw_list.h"
#include "platform/text/text_paragraph.h"

namespace qv {

struct TextStyle {
    Color color{1, 1, 1, 1};
    float outline_size = 0.0f;  // pixels around each glyph; 0 = none
    Color outline_color{0, 0, 0, 1};
    Color shadow_color{0, 0, 0, 0};  // alpha 0 = no shadow
    Vec2 shadow_offset{1, 1};
    float shadow_outline_size = 0.0f;
};

// Draws a laid-out paragraph with its top-left at `origin`.
void draw_paragraph(DrawList& list, TextParagraph& paragraph, Vec2 origin, const TextStyle& style);

// The same with a colour per span (rich text); spans past the list use `style.color`.
void draw_paragraph_spans(DrawList& list, TextParagraph& paragraph, Vec2 origin, const TextStyle& style,
                          std::span<const Color> span_colors);

// One line of text with its baseline starting at `pos`; aligned inside `width` when width > 0.
void draw_string(DrawList& list, const Font& font, Vec2 pos, std::string_view text,
                 HorizontalAlignment align = HorizontalAlignment::Left, float width = -1.0f,
                 float size = 16.0f, Color color = {1, 1, 1, 1});
void draw_string_outline(DrawList& list, const Font& font, Vec2 pos, std::string_view text,
                         HorizontalAlignment align = HorizontalAlignment::Left, float width = -1.0f,
                         float size = 16.0f, float outline_size = 1.0f, Color color = {1, 1, 1, 1});

}  // namespace qv
