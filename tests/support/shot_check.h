#pragma once
// What the screenshot tests share: how bright a pixel looks, the most colourful pixel of an area,
// and keeping a picture to look at.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/core/color.h"
#include "platform/core/rect2.h"
#include "platform/render/image.h"

namespace qv::test {

// Perceived brightness, 0 to 1.
inline float luma(Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// The most saturated pixel inside `r`: what an icon or tint really drew, free of its dark rim and
// the backdrop around it.
inline Color most_saturated(const Image& img, const Rect2& r) {
    Color best;
    float best_sat = -1.0f;
    for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.position.y + r.size.y); ++y)
        for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.position.x + r.size.x); ++x) {
            const Color c = img.get_pixel(x, y);
            const float sat = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
            if (sat > best_sat) best_sat = sat, best = c;
        }
    return best;
}

// Writes `img` as <name>.png into the folder QV_SHOT_DIR names, when it is set.
inline void keep_shot(const Image& img, const std::string& name) {
    if (const char* dir = std::getenv("QV_SHOT_DIR"))
        (void)img.save_png(std::string(dir) + "/" + name + ".png");
}

}  // namespace qv::test
