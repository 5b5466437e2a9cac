/*
 * Shows one texture inside a control. The expand mode turns the texture and the current size into
 * a minimum size, while the stretch mode decides in draw_rects where the texture lands and which
 * part shows; _draw then paints that.
 */
#include "platform/ui/texture_rect.h"

#include <algorithm>
#include <cmath>

namespace qv {

TextureRect::TextureRect(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Pass);
}

void TextureRect::set_texture(std::shared_ptr<Texture> texture) {
    _texture = std::move(texture);
    queue_redraw();
    update_minimum_size();
}

void TextureRect::set_expand_mode(ExpandMode m) {
    _expand = m;
    // No redraw is queued, since drawing depends on _stretch and the size but not on _expand.
    update_minimum_size();
}

void TextureRect::set_stretch_mode(StretchMode m) {
    _stretch = m;
    queue_redraw();
}

Vec2 TextureRect::_get_minimum_size() const {
    if (!_texture) return {};
    const Vec2 ts = _texture->size();
    switch (_expand) {
        case ExpandMode::KeepSize:
            return ts;
        case ExpandMode::IgnoreSize:
            return {};
        case ExpandMode::FitWidth:
            // Asks for a width equal to the current height, whatever the texture's shape.
            return {size().y, 0.0f};
        case ExpandMode::FitWidthProportional:
            // A 200x100 texture at height 50 asks for a width of 100.
            return {ts.y > 0 ? size().y * ts.x / ts.y : 0.0f, 0.0f};
        case ExpandMode::FitHeight:
            return {0.0f, size().x};
        case ExpandMode::FitHeightProportional:
            return {0.0f, ts.x > 0 ? size().x * ts.y / ts.x : 0.0f};
    }
    return {};
}

void TextureRect::_size_changed_hook() {
    // The Fit modes derive one side from the other, so a resize can change the minimum size.
    if (_expand != ExpandMode::KeepSize && _expand != ExpandMode::IgnoreSize) update_minimum_size();
}

void TextureRect::draw_rects(Rect2& dest, Rect2& source) const {
    const Vec2 sz = size();
    const Vec2 ts = _texture ? _texture->size() : Vec2{};
    dest = {{}, sz};
    source = {{}, ts};
    if (ts.x <= 0 || ts.y <= 0) return;
    switch (_stretch) {
        case StretchMode::Scale:
        case StretchMode::Tile:
            break;
        case StretchMode::Keep:
            dest = {{}, ts};
            break;
        case StretchMode::KeepCentered:
            // Floored so that an odd difference does not put the texture on half pixels.
            dest = {{std::floor((sz.x - ts.x) * 0.5f), std::floor((sz.y - ts.y) * 0.5f)}, ts};
            break;
        case StretchMode::KeepAspect:
        case StretchMode::KeepAspectCentered: {
            const float s = std::min(sz.x / ts.x, sz.y / ts.y);
            const Vec2 d = ts * s;
            const Vec2 p = _stretch == StretchMode::KeepAspectCentered ? (sz - d) * 0.5f : Vec2{};
            dest = {p, d};
            break;
        }
        case StretchMode::KeepAspectCovered: {
            // Fill the rect and crop the texture's overflow, keeping its centre.
            const float s = std::max(sz.x / ts.x, sz.y / ts.y);
            // The visible part in texture pixels: a 200x100 texture in a 100x100 control has s =
            // 1, so 100x100 shows, starting at x = 50.
            const Vec2 shown = sz / s;
            source = {(ts - shown) * 0.5f, shown};
            break;
        }
    }
}

void TextureRect::_draw(DrawList& list) {
    if (!_texture) return;
    Rect2 dest, src;
    draw_rects(dest, src);
    if (_stretch == StretchMode::Tile)
        list.draw_texture_rect(_texture, dest, true);
    else
        list.draw_texture_rect_region(_texture, dest, src);
}

}  // namespace qv
