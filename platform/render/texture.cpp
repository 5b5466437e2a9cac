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

std::shared_ptr<Texture> Texture::create_view(std::shared_ptr<Texture> parent, const Rect2& region) {
    if (!parent || parent->width() <= 0 || parent->height() <= 0) return nullptr;
    const float pw = static_cast<float>(parent->width()), ph = static_cast<float>(parent->height());
    if (region.position.x < 0 || region.position.y < 0 || region.size.x <= 0 || region.size.y <= 0 ||
        region.end().x > pw || region.end().y > ph)
        return nullptr;
    // A view of a view is a view of the first parent.
    if (parent->_parent) {
        const Rect2 r{{region.position.x + parent->_uv_origin.x * parent->_parent->width(),
                       region.position.y + parent->_uv_origin.y * parent->_parent->height()},
                      region.size};
        return create_view(parent->_parent, r);
    }
    auto v = std::make_shared<Texture>(Image{}, false);
    v->_view_w = static_cast<int>(region.size.x);
    v->_view_h = static_cast<int>(region.size.y);
    v->_uv_origin = {region.position.x / pw, region.position.y / ph};
    v->_uv_scale = {region.size.x / pw, region.size.y / ph};
    v->_parent = std::move(parent);
    return v;
}

void Texture::update(const Image& image) {
    _image = image;
    _has_white = false;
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
