#pragma once
// One decoded picture as Y'CbCr planes (pointers into the decoder; valid until the next frame).
// The render layer uploads the three planes as single-channel textures and converts in a shader;
// to_rgba() is the same BT.601 video-range conversion on the CPU (tests, thumbnails). In the shader,
// with samples in 0..1: y = 1.164·(Y − 16/255), cb = Cb − 0.5, cr = Cr − 0.5; r = y + 1.596·cr,
// g = y − 0.391·cb − 0.813·cr, b = y + 2.018·cb. Strides are positive (rows top to bottom) and wider
// than the picture: upload with GL_UNPACK_ROW_LENGTH = stride and GL_UNPACK_ALIGNMENT = 1.
#include <cstdint>
#include <vector>

namespace qv {

struct VideoFrame {
    enum ChromaLayout { CHROMA_420, CHROMA_422, CHROMA_444 };

    const uint8_t* planes[3] = {nullptr, nullptr, nullptr};  // Y, Cb, Cr; already offset to the picture
    int strides[3] = {0, 0, 0};
    int width = 0;  // picture size in luma pixels
    int height = 0;
    ChromaLayout layout = CHROMA_420;
    int64_t index = -1;  // frame number in the clip; -1 before the first

    [[nodiscard]] bool valid() const { return planes[0] != nullptr; }
    [[nodiscard]] int chroma_width() const { return layout == CHROMA_444 ? width : (width + 1) / 2; }
    [[nodiscard]] int chroma_height() const { return layout == CHROMA_420 ? (height + 1) / 2 : height; }
    // width * height * 4 bytes, rows top to bottom.
    void to_rgba(std::vector<uint8_t>& out) const;
};

}  // namespace qv
