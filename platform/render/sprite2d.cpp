/*
 * Turns a texture, or a region of it, into one textured rectangle in local space; the setters
 * queue a redraw, and drawing takes its rectangle from get_rect, so the reported bounds match what
 * is drawn.
 */
#include "platform/render/sprite2d.h"

namespace qv {

void Sprite2D::set_texture(std::shared_ptr<Texture> texture) {
    if (texture == _texture) return;
    _texture = std::move(texture);
    queue_redraw();
}
void Sprite2D::set_centered(bool on) {
    _centered = on, queue_redraw();
}
void Sprite2D::set_offset(Vec2 offset) {
    _offset = offset, queue_redraw();
}
void Sprite2D::set_region_enabled(bool on) {
    _region_on = on, queue_redraw();
}
void Sprite2D::set_region_rect(const Rect2& rect) {
    _region = rect, queue_redraw();
}

Rect2 Sprite2D::get_rect() const {
    if (!_texture) return {};
    const Vec2 size = _region_on ? _region.size : _texture->size();
    Vec2 pos = _offset;
    // A 64x32 picture with offset (10, 0) starts at (-22, -16).
    if (_centered) pos -= size * 0.5f;
    return {pos, size};
}

void Sprite2D::_draw(DrawList& list) {
    if (!_texture) return;
    Rect2 dst = get_rect();
    const Rect2 src = _region_on ? _region : Rect2{{0, 0}, _texture->size()};
    list.draw_texture_rect_region(_texture, dst, src);
}

}  // namespace qv
