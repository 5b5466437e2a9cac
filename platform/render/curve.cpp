/*
 * Keeps points sorted by offset and interpolates linearly between neighbours, holding the end
 * values outside them.
 */
#include "platform/render/curve.h"

#include <algorithm>

namespace qv {

void Curve::add_point(float offset, float value) {
    // Inserts after equal offsets, so two points at 0.5 make a step: sampling 0.5 gives the first
    // one's value, anything beyond starts from the second's.
    auto it = std::upper_bound(_points.begin(), _points.end(), offset,
                               [](float o, const auto& p) { return o < p.first; });
    _points.insert(it, {offset, value});
}

float Curve::sample(float offset) const {
    if (_points.empty()) return 1.0f;
    if (offset <= _points.front().first) return _points.front().second;
    if (offset >= _points.back().first) return _points.back().second;
    for (size_t i = 1; i < _points.size(); ++i) {
        const auto& [o1, v1] = _points[i];
        if (offset <= o1) {
            const auto& [o0, v0] = _points[i - 1];
            const float t = o1 > o0 ? (offset - o0) / (o1 - o0) : 1.0f;
            return v0 + (v1 - v0) * t;
        }
    }
    return _points.back().second;
}

}  // namespace qv
