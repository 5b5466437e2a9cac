#pragma once
// Small drawing shapes the play-field views share: textured squares and frames, rounded bars, stars;
// and the warning for a missing file they draw without.
#include <memory>
#include <span>
#include <string_view>

#include "platform/core/color.h"
#include "platform/core/rect2.h"
#include "platform/core/vec2.h"
#include "platform/render/draw_list.h"
#include "platform/render/texture.h"

namespace qv::field_draw {

// The texture stretched into a px x px square centred on `c`; nothing without a texture or below 0.5 px.
void texture_square(DrawList& list, const std::shared_ptr<Texture>& tex, Vec2 c, float px, Color tint);
// A region of the texture into a px x px square centred on `c`, turned by `angle` radians.
void texture_frame(DrawList& list, const std::shared_ptr<Texture>& tex, const Rect2& region, Vec2 c, float px,
                   float angle, Color tint);
// A filled rounded rectangle as a 20-point polygon; nothing when a side is 0.5 px or less.
void rounded_bar(DrawList& list, const Rect2& r, float radius, Color color);
// The rectangle grown by `d` on every side (negative sets it in).
[[nodiscard]] Rect2 grow(const Rect2& r, float d);
// The points of a star of `points` tips about `c` (outer radius first, at the top), into `out`.
void star_points(Vec2 c, float outer, float inner, int points, std::span<Vec2> out);
// A closed circle outline of `segments` segments.
void circle_outline(DrawList& list, Vec2 c, float radius, int segments, Color color, float width);

// Logs that a file the views need is missing (FieldContext says so once per file).
void log_missing(std::string_view path);

}  // namespace qv::field_draw
