/*
 * Draws a texture as three by three cells cut at the patch margins, so corners keep their size
 * while edges and centre stretch. _draw computes four cut positions per axis, once in the control
 * and once in the texture, and pairs them cell by cell. The margins also serve as the minimum
 * size.
 */
#include "platform/ui/nine_patch_rect.h"

#include <algorithm>

namespace qv {

NinePatchRect::NinePatchRect(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Ignore);
}

void NinePatchRect::set_texture(std::shared_ptr<Texture> texture) {
    _texture = std::move(texture);
    queue_redraw();
    update_minimum_size();
}

void NinePatchRect::set_patch_margin_all(int margin) {
    // Negative margins become 0, which keeps the cut positions in _draw in order.
    for (int s = 0; s < 4; ++s) _margin[s] = std::max(0, margin);
    queue_redraw();
    update_minimum_size();
}

void NinePatchRect::set_region_rect(const Rect2& region) {
    _region = region;
    queue_redraw();
}

void NinePatchRect::set_draw_center(bool on) {
    _draw_center = on;
    queue_redraw();
}

Vec2 NinePatchRect::_get_minimum_size() const {
    return {static_cast<float>(_margin[SIDE_LEFT] + _margin[SIDE_RIGHT]),
            static_cast<float>(_margin[SIDE_TOP] + _margin[SIDE_BOTTOM])};
}

void NinePatchRect::_draw(DrawList& list) {
    if (!_texture) return;
    // A region with no width or no height selects the whole texture.
    const Rect2 src = _region.size.x > 0 && _region.size.y > 0 ? _region : Rect2({}, _texture->size());
    const Vec2 sz = size();
    // Margins never overlap when the control is smaller than they are: both sides shrink evenly.
    auto fit = [](float a, float b, float len) {
        const float total = a + b;
        // Margins of 30 and 10 in a length of 20 give 0.5, so they are drawn as 15 and 5 and the
        // middle cell is empty.
        return total > len && total > 0 ? len / total : 1.0f;
    };
    const float sx = fit(static_cast<float>(_margin[0]), static_cast<float>(_margin[2]), sz.x);
    const float sy = fit(static_cast<float>(_margin[1]), static_cast<float>(_margin[3]), sz.y);
    const float dl = _margin[0] * sx, dr = _margin[2] * sx, dt = _margin[1] * sy, db = _margin[3] * sy;
    // The source margins stay unscaled, so a small control shows whole corners squeezed, not
    // cropped.
    const float sl = static_cast<float>(_margin[0]), sr = static_cast<float>(_margin[2]);
    const float st = static_cast<float>(_margin[1]), sb = static_cast<float>(_margin[3]);
    const float dxs[4] = {0, dl, sz.x - dr, sz.x};
    const float dys[4] = {0, dt, sz.y - db, sz.y};
    const float sxs[4] = {src.position.x, src.position.x + sl, src.end().x - sr, src.end().x};
    const float sys[4] = {src.position.y, src.position.y + st, src.end().y - sb, src.end().y};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !_draw_center) continue;
            const Rect2 d(dxs[col], dys[row], dxs[col + 1] - dxs[col], dys[row + 1] - dys[row]);
            const Rect2 s(sxs[col], sys[row], sxs[col + 1] - sxs[col], sys[row + 1] - sys[row]);
            // A margin of 0 or a squeezed middle leaves cells without area, and a source smaller
            // than its margins gives negative ones; neither is drawn.
            if (d.size.x <= 0 || d.size.y <= 0 || s.size.x <= 0 || s.size.y <= 0) continue;
            list.draw_texture_rect_region(_texture, d, s);
        }
    }
}

}  // namespace qv
