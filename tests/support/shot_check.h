#pragma once
// What the screenshot tests share: how bright a pixel looks, and keeping a picture to look at.
#include <cstdlib>
#include <string>

#include "platform/core/color.h"
#include "platform/render/image.h"

namespace qv::test {

// Perceived brightness, 0 to 1.
inline float luma(Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// Writes `img` as <name>.png into the folder QV_SHOT_DIR names, when it is set.
inline void keep_shot(const Image& img, const std::string& name) {
    if (const char* dir = std::getenv("QV_SHOT_DIR"))
        (void)img.save_png(std::string(dir) + "/" + name + ".png");
}

}  // namespace qv::test
