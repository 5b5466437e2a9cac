#pragma once
// Image: pixels on the CPU. RGBA8 (four bytes per pixel) or L8 (one byte, used as alpha by textures,
// e.g. glyph atlases). Optional mipmap chain. Bad input gives an empty image and a warning, never a crash.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/rect2.h"

namespace qv {

enum class ImageFormat : uint8_t { Rgba8, L8 };

class Image {
  public:
    // Decoded pictures are refused past these before any pixel memory is taken: a header alone can
    // claim gigabytes.
    static constexpr int MAX_SIDE = 8192;
    static constexpr int64_t MAX_PIXELS = int64_t{16} * 1024 * 1024;  // 64 MB of RGBA
    [[nodiscard]] static bool size_allowed(int64_t width, int64_t height) {
        return width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE &&
               width * height <= MAX_PIXELS;
    }

    Image() = default;
    Image(int width, int height, ImageFormat format = ImageFormat::Rgba8);  // transparent black

    // Creation and files
    [[nodiscard]] static Image create(int width, int height, ImageFormat format = ImageFormat::Rgba8) {
        return Image(width, height, format);
    }
    [[nodiscard]] static Image from_data(int width, int height, ImageFormat format,
                                         std::span<const uint8_t> data);
    [[nodiscard]] static Image load_png(const std::string& path);                     // empty on failure
    [[nodiscard]] static Image load_png_from_memory(std::span<const uint8_t> bytes);  // empty on failure
    bool save_png(const std::string& path) const;                                     // level 0 only

    // Shape
    [[nodiscard]] bool is_empty() const { return _width <= 0 || _height <= 0; }
    [[nodiscard]] int width() const { return _width; }
    [[nodiscard]] int height() const { return _height; }
    [[nodiscard]] ImageFormat format() const { return _format; }
    [[nodiscard]] int bytes_per_pixel() const { return _format == ImageFormat::Rgba8 ? 4 : 1; }
    [[nodiscard]] std::span<const uint8_t> data() const { return _data; }  // level 0, rows top to bottom
    [[nodiscard]] std::span<uint8_t> data() { return _data; }

    // Pixels (out-of-range reads give transparent black; writes are ignored)
    [[nodiscard]] Color get_pixel(int x, int y) const;
    void set_pixel(int x, int y, Color c);
    void fill(Color c);
    void fill_rect(const Rect2& rect, Color c);
    void blit(const Image& src, int dst_x, int dst_y);  // copies, converting format if needed

    // Conversions
    void convert(ImageFormat format);  // L8 -> RGBA8 gives white with the level as alpha
    void decompress() {}               // images are always stored uncompressed
    void make_silhouette();            // every pixel white, alpha kept
    [[nodiscard]] Image resized(int width, int height) const;  // bilinear

    // Mipmaps: level 0 is the image; each level halves until 1x1.
    void generate_mipmaps();
    [[nodiscard]] bool has_mipmaps() const { return !_mips.empty(); }
    [[nodiscard]] int mipmap_count() const { return static_cast<int>(_mips.size()); }  // levels after 0
    [[nodiscard]] const Image& mipmap(int level) const { return _mips[level - 1]; }    // level >= 1

  private:
    int _width = 0;
    int _height = 0;
    ImageFormat _format = ImageFormat::Rgba8;
    std::vector<uint8_t> _data;
    std::vector<Image> _mips;
};

}  // namespace qv
