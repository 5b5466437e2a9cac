/*
 * Draws one gently pulsing note in the middle of its area, with the look taken from the public
 * accent, shape and style fields. _process advances the clock and asks for a redraw, and _draw
 * turns that clock into a radius and paints from the glow at the back to the core in front. Every
 * layer of the note body goes through draw_shape, so a change of shape reaches them all.
 */
#include "game/screens/guides/note_preview.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/render/draw_list.h"

namespace qv {

NotePreview::NotePreview() : Control("NotePreview") {
    set_mouse_filter(MouseFilter::Ignore);
}

float NotePreview::radius_at(Vec2 size, double t) {
    return static_cast<float>(0.3 * std::min(size.x, size.y) * (1.0 + 0.035 * std::sin(1.9 * t)));
}

void NotePreview::_process(double delta) {
    _t += delta;
    queue_redraw();
}

void NotePreview::draw_shape(DrawList& list, Vec2 c, float s, Color color, bool filled) const {
    constexpr float OUTLINE = 2.4f;
    if (shape == NoteShape::Square) {
        const float side = 1.62f * s;
        list.draw_rect(Rect2(c - Vec2(side, side) * 0.5f, {side, side}), color, filled,
                       filled ? -1.0f : OUTLINE);
        return;
    }
    if (shape == NoteShape::Star) {
        // Ten corners alternate between the radius s and 0.44 of it, 36 degrees apart and starting
        // straight up. The eleventh repeats the first to close the outline; the filled polygon
        // takes just the ten.
        std::array<Vec2, 11> pts{};
        for (int k = 0; k < 10; ++k) {
            const double a = -std::numbers::pi / 2 + std::numbers::pi * k / 5.0;
            const float d = (k % 2 == 0) ? s : 0.44f * s;
            pts[static_cast<size_t>(k)] =
                c + Vec2(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))) * d;
        }
        pts[10] = pts[0];
        if (filled)
            list.draw_colored_polygon(std::span<const Vec2>(pts.data(), 10), color);
        else
            list.draw_polyline(pts, color, OUTLINE, true);
        return;
    }
    if (filled)
        list.draw_circle(c, s, color);
    else
        list.draw_arc(c, s, 0.0f, 2.0f * std::numbers::pi_v<float>, 48, color, OUTLINE, true);
}

void NotePreview::_draw(DrawList& list) {
    const Vec2 c = size() * 0.5f;
    const float r = radius_at(size(), _t);
    // Stacked faint discs make the glow: the radius grows from 1.9 to 2.56 times r while the alpha
    // falls from 0.0187 to 0.0088, so the overlap is brightest near the note.
    for (int i = 0; i < 4; ++i)
        list.draw_circle(c, r * (1.9f + 0.22f * i),
                         accent.with_alpha(0.022f * (1.0f - 0.6f * (i + 1) / 4.0f)));
    if (style != NoteStyle::Minimal) draw_shape(list, c, 1.16f * r, Color(0.02f, 0.04f, 0.07f, 0.72f), true);
    if (style == NoteStyle::Ornate) {
        list.draw_arc(c, 1.62f * r, 0.0f, 2.0f * std::numbers::pi_v<float>, 64, accent.with_alpha(0.2f), 2.0f,
                      true);
        list.draw_arc(c, 1.86f * r, 0.0f, 2.0f * std::numbers::pi_v<float>, 64, accent.with_alpha(0.1f), 1.4f,
                      true);
        for (int i = 0; i < 4; ++i) {
            const double a = 0.9 * _t + i * 2.0 * std::numbers::pi / 4.0;
            list.draw_circle(
                c + Vec2(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))) * (1.62f * r),
                3.0f, accent.with_alpha(0.85f));
        }
    }
    draw_shape(list, c, 1.06f * r, accent.with_alpha(0.16f), true);
    draw_shape(list, c, r, accent, true);
    draw_shape(list, c, 0.52f * r, Color(1, 1, 1, 0.88f), false);
    if (style == NoteStyle::Ornate) draw_shape(list, c, 0.3f * r, accent, true);
}

}  // namespace qv
