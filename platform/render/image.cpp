/*
 * Holds a picture as tightly packed bytes, RGBA or a single alpha channel, with an optional chain
 * of smaller levels. Both PNG loaders end in decode_png(), which checks file size, signature,
 * chunk lengths and header before stb_image decodes, then copies the pixels through from_data().
 * Loaders report failure with an empty image. Drawing, blitting, conversion and resizing go
 * through get_pixel() and set_pixel(), which translate between formats and tolerate positions
 * outside the picture. Pixel writes leave the smaller levels as they were; convert() and
 * make_silhouette() rebuild them after changing the pixels.
 */
#include "platform/render/image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/format.h"
#include "platform/core/log.h"

namespace qv {

namespace {

uint8_t to_byte(float v) {
    // Adding 0.5 rounds to nearest, as the cast truncates: 0.5 becomes 127.5 + 0.5 = 128, and 1.0
    // becomes 255.5, cut to 255. The clamp comes first because casting a float outside the byte's
    // range is undefined.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
// Only PNG is taken: the decoder also reads other formats, some of which (a cut portable pixmap) hand
// back pixels that were never written.
constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool is_png(std::span<const uint8_t> head) {
    return head.size() >= sizeof PNG_SIGNATURE &&
           std::memcmp(head.data(), PNG_SIGNATURE, sizeof PNG_SIGNATURE) == 0;
}

// The header is read before the decode, so a picture that claims a huge size costs nothing.
bool header_allowed(int w, int h, const std::string& what) {
    if (Image::size_allowed(w, h)) return true;
    log_warning(format_text("图像尺寸 %dx%d 超出上限，拒绝解码：%s", w, h, what));
    return false;
}

struct FileCloser {
    // unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

Image::Image(int width, int height, ImageFormat format) : _format(format) {
    // A refused size leaves the image without pixels but with its format set. from_data() and
    // resized() test for that instead of checking the limits themselves.
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) return;
    _width = width;
    _height = height;
    // Widening the first factor makes the whole product size_t arithmetic, so it is not computed
    // in int. The zero fill makes a new picture fully transparent in either format.
    _data.assign(static_cast<size_t>(width) * height * bytes_per_pixel(), 0);
}

Image Image::from_data(int width, int height, ImageFormat format, std::span<const uint8_t> data) {
    Image img(width, height, format);
    // Too few bytes are refused because the copy below takes the image's full size; surplus bytes
    // are ignored. Rows must follow each other without padding.
    if (img.is_empty() || data.size() < img._data.size()) {
        log_warning("Image::from_data: " + std::to_string(data.size()) + " bytes is too little for " +
                    std::to_string(width) + "x" + std::to_string(height));
        return {};
    }
    std::memcpy(img._data.data(), data.data(), img._data.size());
    return img;
}

namespace {

// A PNG file larger than its largest allowed picture stored without compression is no picture of ours.
constexpr int64_t MAX_FILE_BYTES = Image::MAX_PIXELS * 4 + (int64_t{16} << 20);

// Every chunk's claimed length lies within the bytes, up to the end chunk: the decoder takes a chunk's
// memory from its claim before it reads the chunk (2 GB for a 2.5 KB file).
bool chunks_fit(std::span<const uint8_t> bytes) {
    size_t at = sizeof PNG_SIGNATURE;
    while (at + 8 <= bytes.size()) {
        const uint32_t length = (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
                                (uint32_t{bytes[at + 2]} << 8) | uint32_t{bytes[at + 3]};
        // The loop condition ensures 8 bytes are left and the first test ensures `length` more, so
        // neither subtraction can wrap below zero.
        if (length > bytes.size() - at - 8 || bytes.size() - at - 8 - length < 4) return false;  // data + CRC
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) return true;
        // Length, type and CRC take 4 bytes each, hence 12: a 13-byte header chunk at 8 puts the
        // next chunk at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    // Running out of bytes before an end chunk counts as a cut file.
    return false;
}

// The one decode behind both loaders; what names the source in the warnings.
Image decode_png(std::span<const uint8_t> bytes, const std::string& what, const std::string& failure) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(MAX_FILE_BYTES)) {
        log_warning(failure);
        return {};
    }
    const int size = static_cast<int>(bytes.size());
    int w = 0, h = 0, n = 0;
    if (!is_png(bytes) || !chunks_fit(bytes) || !stbi_info_from_memory(bytes.data(), size, &w, &h, &n)) {
        log_warning(failure);
        return {};
    }
    if (!header_allowed(w, h, what)) return {};
    // The last argument asks for four channels whatever the file has, which is why the size below
    // uses 4 and not n; n receives the file's own channel count.
    stbi_uc* px = stbi_load_from_memory(bytes.data(), size, &w, &h, &n, 4);
    if (!px) {
        log_warning(failure);
        return {};
    }
    Image img = Image::from_data(w, h, ImageFormat::Rgba8, {px, static_cast<size_t>(w) * h * 4});
    // from_data() has copied the pixels by now, and the decoder's buffer is released even if that
    // copy was refused.
    stbi_image_free(px);
    return img;
}

}  // namespace

Image Image::load_png(const std::string& path) {
    // The file is read whole (it is small, and its size is checked first), then decoded as bytes.
    const std::string failure = "无法加载图像: " + path;
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) {
        log_warning(failure);
        return {};
    }
    const long size = std::ftell(file.get());
    // ftell reports failure as -1, so this test catches that as well as an empty file. The
    // position must go back to the start, or fread would begin at the end and get nothing.
    if (size <= 0 || size > MAX_FILE_BYTES || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        log_warning(failure);
        return {};
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        log_warning(failure);
        return {};
    }
    return decode_png(bytes, path, failure);
}

Image Image::load_png_from_memory(std::span<const uint8_t> bytes) {
    // Empty input returns quietly here, while an empty file in load_png() is logged.
    if (bytes.empty()) return {};
    return decode_png(bytes, "内存数据", "无法解码图像数据");
}

bool Image::save_png(const std::string& path) const {
    if (is_empty()) return false;
    const int comp = bytes_per_pixel();
    if (!stbi_write_png(path.c_str(), _width, _height, comp, _data.data(), _width * comp)) {
        log_warning("无法保存图像: " + path);
        return false;
    }
    return true;
}

Color Image::get_pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {0, 0, 0, 0};
    const uint8_t* p = &_data[(static_cast<size_t>(y) * _width + x) * bytes_per_pixel()];
    // L8 stores alpha alone and reads as white with that alpha. set_pixel() mirrors this by
    // keeping only c.a, so copying RGBA into L8 drops the colour.
    if (_format == ImageFormat::L8) return {1.0f, 1.0f, 1.0f, p[0] / 255.0f};
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::set_pixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    uint8_t* p = &_data[(static_cast<size_t>(y) * _width + x) * bytes_per_pixel()];
    if (_format == ImageFormat::L8) {
        p[0] = to_byte(c.a);
        return;
    }
    p[0] = to_byte(c.r);
    p[1] = to_byte(c.g);
    p[2] = to_byte(c.b);
    p[3] = to_byte(c.a);
}

void Image::fill(Color c) {
    fill_rect({0, 0, static_cast<float>(_width), static_cast<float>(_height)}, c);
}

void Image::fill_rect(const Rect2& rect, Color c) {
    // Rounding outwards fills whole pixels wherever the rectangle reaches: x from 0.5 to 1.5
    // covers columns 0 and 1. Clamping to the picture keeps the loops short for rectangles far
    // larger than it.
    const int x0 = std::max(0, static_cast<int>(std::floor(rect.position.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(rect.position.y)));
    const int x1 = std::min(_width, static_cast<int>(std::ceil(rect.end().x)));
    const int y1 = std::min(_height, static_cast<int>(std::ceil(rect.end().y)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) set_pixel(x, y, c);
}

void Image::blit(const Image& src, int dst_x, int dst_y) {
    // Pixels are replaced, not blended, so transparent source pixels erase what was there.
    // set_pixel() drops those that land outside.
    for (int y = 0; y < src._height; ++y)
        for (int x = 0; x < src._width; ++x) set_pixel(dst_x + x, dst_y + y, src.get_pixel(x, y));
}

void Image::convert(ImageFormat format) {
    if (format == _format || is_empty()) {
        _format = format;
        return;
    }
    Image out(_width, _height, format);
    for (int y = 0; y < _height; ++y)
        for (int x = 0; x < _width; ++x) out.set_pixel(x, y, get_pixel(x, y));
    // Asked before the move, because `out` has no smaller levels and replaces the ones held here.
    const bool mips = has_mipmaps();
    *this = std::move(out);
    if (mips) generate_mipmaps();
}

void Image::make_silhouette() {
    if (_format == ImageFormat::L8) return;  // already white with alpha
    // Only the colour bytes turn white; alpha keeps the shape.
    for (size_t i = 0; i + 3 < _data.size(); i += 4) _data[i] = _data[i + 1] = _data[i + 2] = 255;
    if (has_mipmaps()) generate_mipmaps();
}

Image Image::resized(int width, int height) const {
    Image out(width, height, _format);
    if (out.is_empty() || is_empty()) return out;
    const float sx = static_cast<float>(_width) / width, sy = static_cast<float>(_height) / height;
    for (int y = 0; y < height; ++y) {
        // Maps the target pixel's centre into source pixels: shrinking 4 rows to 2, row 0 gives
        // 0.5 * 2 - 0.5 = 0.5, an even mix of rows 0 and 1. Enlarging 2 to 4 gives -0.25 for row
        // 0, which is held at 0; at the far edge y1 is held at the last row.
        const float fy = std::max(0.0f, (y + 0.5f) * sy - 0.5f);
        const int y0 = std::min(static_cast<int>(fy), _height - 1), y1 = std::min(y0 + 1, _height - 1);
        const float ty = fy - y0;
        for (int x = 0; x < width; ++x) {
            const float fx = std::max(0.0f, (x + 0.5f) * sx - 0.5f);
            const int x0 = std::min(static_cast<int>(fx), _width - 1), x1 = std::min(x0 + 1, _width - 1);
            const float tx = fx - x0;
            const Color top = get_pixel(x0, y0).lerp(get_pixel(x1, y0), tx);
            const Color bottom = get_pixel(x0, y1).lerp(get_pixel(x1, y1), tx);
            out.set_pixel(x, y, top.lerp(bottom, ty));
        }
    }
    return out;
}

void Image::generate_mipmaps() {
    _mips.clear();
    if (is_empty()) return;
    const int bpp = bytes_per_pixel();
    const Image* prev = this;
    // Halves both sides, rounding down but not below 1, until a single pixel is left: 8x2 gives
    // 4x1, 2x1 and 1x1. The full-size picture itself is not stored in _mips.
    while (prev->_width > 1 || prev->_height > 1) {
        const int w = std::max(1, prev->_width / 2), h = std::max(1, prev->_height / 2);
        Image next(w, h, _format);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < bpp; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            // The clamp matters once one side is down to 1: going from 2x1 to 1x1,
                            // the only row is read twice, so the divisor stays 4. Adding 2 before
                            // that division rounds to nearest.
                            const int px = std::min(x * 2 + dx, prev->_width - 1);
                            const int py = std::min(y * 2 + dy, prev->_height - 1);
                            sum += prev->_data[(static_cast<size_t>(py) * prev->_width + px) * bpp + c];
                        }
                    next._data[(static_cast<size_t>(y) * w + x) * bpp + c] =
                        static_cast<uint8_t>((sum + 2) / 4);
                }
        _mips.push_back(std::move(next));
        // Must be taken again after each push_back, since a growing vector moves its elements and
        // would leave the old pointer dangling.
        prev = &_mips.back();
    }
}

}  // namespace qv
