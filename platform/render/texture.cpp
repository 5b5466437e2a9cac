#include "platform/render/texture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/log.h"

namespace qv {

namespace {
std::atomic<uint64_t> g_next_id{1};
// Textures may die on a loader thread; the list is shared with the render thread.
std::mutex g_released_mutex;
// Never destroyed: a texture kept by some other static object may die after this list at exit.
template <class T>
union NoDestroy {
    T value;
    NoDestroy() : value() {}
    ~NoDestroy() {}
};
std::vector<Texture::Released>& released() {
    static NoDestroy<std::vector<Texture::Released>> list;
    return list.value;
}
}  // namespace

Texture::Texture(Image image, bool mipmaps) : _image(std::move(image)), _mipmaps(mipmaps), _id(g_next_id++) {
    if (_mipmaps && !_image.has_mipmaps()) _image.generate_mipmaps();
}

Texture::~Texture() {
    if (_handle == 0) return;
    std::lock_guard lock(g_released_mutex);
    released().push_back({_owner, _handle});
}

std::shared_ptr<Texture> Texture::create_from_image(const Image& image, bool mipmaps) {
    return std::make_shared<Texture>(image, mipmaps);
}

std::shared_ptr<Texture> Texture::create(int width, int height, ImageFormat format) {
    return std::make_shared<Texture>(Image(width, height, format), false);
}

std::shared_ptr<Texture> Texture::load_png(const std::string& path, bool mipmaps) {
    Image img = Image::load_png(path);
    if (img.is_empty()) return nullptr;
    return std::make_shared<Texture>(std::move(img), mipmaps);
}

void Texture::update(const Image& image) {
    _image = image;
    if (_mipmaps) _image.generate_mipmaps();
    _dirty = Dirty{};
}

void Texture::update_region(int x, int y, int w, int h, std::span<const uint8_t> pixels, int stride_bytes) {
    const int bpp = _image.bytes_per_pixel();
    if (stride_bytes <= 0) stride_bytes = w * bpp;
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > width() || y + h > height() ||
        pixels.size() < static_cast<size_t>(stride_bytes) * (h - 1) + static_cast<size_t>(w) * bpp) {
        log_warning("Texture::update_region: the rectangle does not fit the texture");
        return;
    }
    auto dst = _image.data();
    for (int row = 0; row < h; ++row)
        std::memcpy(&dst[(static_cast<size_t>(y + row) * width() + x) * bpp],
                    &pixels[static_cast<size_t>(row) * stride_bytes], static_cast<size_t>(w) * bpp);
    if (_mipmaps) {
        _image.generate_mipmaps();
        _dirty.full = true;
        return;
    }
    if (_dirty.full) return;
    if (_dirty.x1 <= _dirty.x0 || _dirty.y1 <= _dirty.y0) {
        _dirty = Dirty{false, x, y, x + w, y + h};
    } else {
        _dirty.x0 = std::min(_dirty.x0, x);
        _dirty.y0 = std::min(_dirty.y0, y);
        _dirty.x1 = std::max(_dirty.x1, x + w);
        _dirty.y1 = std::max(_dirty.y1, y + h);
    }
}

void Texture::set_mipmaps(bool on) {
    if (on == _mipmaps) return;
    _mipmaps = on;
    if (on)
        _image.generate_mipmaps();
    else
        _image.clear_mipmaps();
    _dirty.full = true;
}

std::vector<Texture::Released> Texture::take_released_handles(uint32_t backend_id) {
    std::vector<Released> mine;
    std::lock_guard lock(g_released_mutex);
    std::erase_if(released(), [&](const Released& r) {
        if (r.backend_id != backend_id) return false;
        mine.push_back(r);
        return true;
    });
    return mine;
}

}  // namespace qv
