/*
 * Converts planar Y'CbCr to packed RGBA on the CPU, working out each pixel from one luma sample
 * and the chroma pair that covers it.
 */
#include "platform/video/video_frame.h"

#include <algorithm>
#include <cstddef>

namespace qv {

void VideoFrame::to_rgba(std::vector<uint8_t>& out) const {
    out.resize(static_cast<size_t>(width) * height * 4);
    if (!valid()) return;
    // Shifts from luma to chroma coordinates: a 4:2:0 row 5 pixels wide reads chroma columns 0, 0,
    // 1, 1, 2, hence chroma_width() rounds up to 3.
    const int sx = layout == CHROMA_444 ? 0 : 1;
    const int sy = layout == CHROMA_420 ? 1 : 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* yr = planes[0] + static_cast<std::ptrdiff_t>(y) * strides[0];
        const uint8_t* cbr = planes[1] + static_cast<std::ptrdiff_t>(y >> sy) * strides[1];
        const uint8_t* crr = planes[2] + static_cast<std::ptrdiff_t>(y >> sy) * strides[2];
        uint8_t* o = out.data() + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x) {
            // BT.601, video range (Y' 16..235, chroma 16..240), in 16.16 fixed point.
            const int c = 298 * (yr[x] - 16);
            const int d = cbr[x >> sx] - 128;
            const int e = crr[x >> sx] - 128;
            // The factors are scaled by 256, and + 128 rounds before >> 8: Y' 235 with both chroma
            // samples at 128 gives (298 * 219 + 128) >> 8 = 255.
            o[4 * x] = static_cast<uint8_t>(std::clamp((c + 409 * e + 128) >> 8, 0, 255));
            o[4 * x + 1] = static_cast<uint8_t>(std::clamp((c - 100 * d - 208 * e + 128) >> 8, 0, 255));
            o[4 * x + 2] = static_cast<uint8_t>(std::clamp((c + 516 * d + 128) >> 8, 0, 255));
            o[4 * x + 3] = 255;
        }
    }
}

}  // namespace qv
