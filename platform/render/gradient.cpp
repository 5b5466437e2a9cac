/*
 * Keeps colour stops sorted by offset and turns them into a single colour or a whole picture. Both
 * image makers work out an offset per row, column or texel and ask sample() for the colour, so
 * blending between stops is done in one place. sample() walks the list from the front and relies
 * on the order add_point() keeps.
 */
#include "platform/render/gradient.h"

#include <algorithm>
#include <cmath>

namespace qv {

Gradient::Gradient(std::initializer_list<std::pair<float, Color>> stops) {
    for (const auto& [o, c] : stops) add_point(o, c);
}

void Gradient::add_point(float offset, Color color) {
    // upper_bound puts a stop behind those with the same offset, so equal offsets keep the order
    // they were added in. Two at one offset make a hard edge: with red at 0 and 0.5, then blue at
    // 0.5 and 1, sample(0.5) is still red and 0.51 is blue.
    auto it = std::upper_bound(_stops.begin(), _stops.end(), offset,
                               [](float o, const auto& s) { return o < s.first; });
    _stops.insert(it, {offset, color});
}

Color Gradient::sample(float offset) const {
    if (_stops.empty()) return {};
    if (offset <= _stops.front().first) return _stops.front().second;
    if (offset >= _stops.back().first) return _stops.back().second;
    for (size_t i = 1; i < _stops.size(); ++i) {
        const auto& [o1, c1] = _stops[i];
        if (offset <= o1) {
            const auto& [o0, c0] = _stops[i - 1];
            const float t = o1 > o0 ? (offset - o0) / (o1 - o0) : 1.0f;
            return c0.lerp(c1, t);
        }
    }
    return _stops.back().second;
}

Image Gradient::make_image_1d(int width, int height, bool vertical) const {
    Image img(width, height);
    const int n = vertical ? height : width;
    for (int i = 0; i < n; ++i) {
        // Pixel centres, so both end stops land in the first and last texel.
        const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        const Color c = sample(t);
        if (vertical)
            img.fill_rect({0, static_cast<float>(i), static_cast<float>(width), 1}, c);
        else
            img.fill_rect({static_cast<float>(i), 0, 1, static_cast<float>(height)}, c);
    }
    return img;
}

Image Gradient::make_image_2d(int width, int height, Vec2 from, Vec2 to, GradientFill fill) const {
    Image img(width, height);
    const Vec2 d = to - from;
    const float len2 = d.length_squared();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Vec2 uv{(x + 0.5f) / width, (y + 0.5f) / height};
            // Linear projects the texel onto from->to; radial divides its distance from `from` by
            // that line's length. From (0.5, 0.5) to (1, 0.5), a texel at (0.75, 0.5) gets 0.5
            // either way. When both points coincide t stays 0, the first stop, instead of dividing
            // by zero.
            float t = 0.0f;
            if (fill == GradientFill::Radial)
                t = len2 > 0 ? (uv - from).length() / std::sqrt(len2) : 0.0f;
            else
                t = len2 > 0 ? (uv - from).dot(d) / len2 : 0.0f;
            img.set_pixel(x, y, sample(std::clamp(t, 0.0f, 1.0f)));
        }
    return img;
}

}  // namespace qv
