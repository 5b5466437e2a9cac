/*
 * Keeps a picture's pixels on the CPU and tracks how far a backend's copy lags behind: a full
 * flag, one growing dirty rectangle, and patches for changes that arrive while the pixels are
 * dropped. For a full upload the backend takes pixels_for_upload, and afterwards calls uploaded,
 * which resets that state and drops the CPU copy if a pixel source can remake it. A view holds no
 * pixels, only its place in a parent. Handles of dying textures wait in a mutex-guarded list until
 * the backend that made them collects them.
 */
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
// Starts at 1, so no texture gets id 0; atomic, so textures made on different threads still get
// distinct ids.
std::atomic<uint64_t> g_next_id{1};
// Textures may die on a loader thread; the list is shared with the render thread.
std::mutex g_released_mutex;
// Never destroyed: a texture kept by some other static object may die after this list at exit.
template <class T>
union NoDestroy {
    // A union does not construct or destroy such a member by itself: the constructor makes it by
    // hand, and the empty destructor leaves it alive.
    T value;
    NoDestroy() : value() {}
    ~NoDestroy() {}
};
std::vector<Texture::Released>& released() {
    static NoDestroy<std::vector<Texture::Released>> list;
    return list.value;
}
}  // namespace

Texture::Texture(Image image, bool mipmaps) : _mipmaps(mipmaps), _id(g_next_id++) {
    set_image(std::move(image));
}

void Texture::set_image(Image image) {
    _image = std::move(image);
    // Size and format are copied out of the image because they must still answer after uploaded()
    // has dropped it.
    _width = _image.width();
    _height = _image.height();
    _format = _image.format();
    if (_mipmaps && !_image.has_mipmaps()) _image.generate_mipmaps();
}

Texture::~Texture() {
    // Handle 0 means no backend holds anything for this texture, so there is nothing to release.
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
        // The region was checked against the inner view; now it moves into the first parent's
        // pixels. With a 256 wide atlas and a view starting at x = 64 (origin 0.25), a region at x
        // = 8 becomes 8 + 0.25 * 256 = 72. Parents are never views themselves, so this recurses
        // once.
        const Rect2 r{{region.position.x + parent->_uv_origin.x * parent->_parent->width(),
                       region.position.y + parent->_uv_origin.y * parent->_parent->height()},
                      region.size};
        return create_view(parent->_parent, r);
    }
    auto v = std::make_shared<Texture>(Image{}, false);
    v->_view_w = static_cast<int>(region.size.x);
    v->_view_h = static_cast<int>(region.size.y);
    // In a 256x128 parent, the region (64, 32) of size 32x32 gets origin (0.25, 0.25) and scale
    // (0.125, 0.25).
    v->_uv_origin = {region.position.x / pw, region.position.y / ph};
    v->_uv_scale = {region.size.x / pw, region.size.y / ph};
    v->_parent = std::move(parent);
    return v;
}

void Texture::update(const Image& image) {
    // The source no longer describes these pixels: they stay on the CPU from now on.
    _source = nullptr;
    // Waiting patches belong to the old pixels and would spoil the new picture if they were
    // applied after it.
    _patches.clear();
    set_image(image);
    if (_mipmaps) _image.generate_mipmaps();
    _has_white = false;
    _dirty = Dirty{};
}

void Texture::set_pixel_source(std::function<Image()> source) {
    _source = std::move(source);
}

const Image& Texture::pixels_for_upload() const {
    // Runs the source only when the pixels are really gone; the width test leaves out views, whose
    // own width is 0.
    if (_image.is_empty() && _source && _width > 0) {
        _image = _source();
        if (_image.width() != _width || _image.height() != _height || _image.format() != _format)
            log_warning("Texture: the pixel source gave another size or format than the texture's");
        if (_mipmaps && !_image.has_mipmaps()) _image.generate_mipmaps();
        _patches.clear();  // the source gives the current pixels, patches included
    }
    return _image;
}

void Texture::uploaded() const {
    clear_dirty();
    _patches.clear();
    // Without a source the CPU copy is the only way to make the texture again, so it stays.
    if (_source) _image = Image{};
}

void Texture::update_region(int x, int y, int w, int h, std::span<const uint8_t> pixels, int stride_bytes) {
    const int bpp = _format == ImageFormat::Rgba8 ? 4 : 1;
    if (stride_bytes <= 0) stride_bytes = w * bpp;
    // The last row needs no padding after it: 3x2 Rgba8 pixels with a stride of 16 need 16 + 12 =
    // 28 bytes, not 32.
    if (_parent || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > width() || y + h > height() ||
        pixels.size() < static_cast<size_t>(stride_bytes) * (h - 1) + static_cast<size_t>(w) * bpp) {
        log_warning("Texture::update_region: the rectangle does not fit the texture (or it is a view)");
        return;
    }
    if (_image.is_empty()) {
        // Dropped after an upload: mipmaps need the whole picture, made again from the source (which
        // holds this change too); else only the rectangle waits for the backend.
        if (_mipmaps || _dirty.full) {
            _dirty.full = true;
            return;
        }
        // Patches never outgrow the picture: past that, one whole upload is the cheaper way.
        size_t waiting = static_cast<size_t>(w) * h * bpp;
        for (const Patch& q : _patches) waiting += q.pixels.size();
        // A 64x64 Rgba8 texture lets up to 16384 bytes wait; the patch that would pass that drops
        // them all and asks for a full upload, which the source then fills.
        if (waiting > static_cast<size_t>(_width) * _height * bpp) {
            _patches.clear();
            _dirty.full = true;
            return;
        }
        Patch& p = _patches.emplace_back();
        p.x = x, p.y = y, p.w = w, p.h = h;
        p.pixels.resize(static_cast<size_t>(w) * h * bpp);
        for (int row = 0; row < h; ++row)
            std::memcpy(&p.pixels[static_cast<size_t>(row) * w * bpp],
                        &pixels[static_cast<size_t>(row) * stride_bytes], static_cast<size_t>(w) * bpp);
    } else {
        auto dst = _image.data();
        for (int row = 0; row < h; ++row)
            std::memcpy(&dst[(static_cast<size_t>(y + row) * width() + x) * bpp],
                        &pixels[static_cast<size_t>(row) * stride_bytes], static_cast<size_t>(w) * bpp);
    }
    // A changed rectangle alters the smaller levels too, so they are rebuilt and the whole texture
    // goes up again.
    if (_mipmaps) {
        _image.generate_mipmaps();
        _dirty.full = true;
        return;
    }
    if (_dirty.full) return;
    // An empty rectangle means clean, so the first change replaces it; merging with its zeros
    // would stretch it to the top-left corner. Later changes grow it to the box around them all.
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
    // When the pixels are dropped there is nothing to build from yet; pixels_for_upload makes the
    // levels once the source has run.
    if (on && !_image.is_empty())
        _image.generate_mipmaps();
    else
        _image.clear_mipmaps();
    _dirty.full = true;
}

std::vector<Texture::Released> Texture::take_released_handles(uint32_t backend_id) {
    std::vector<Released> mine;
    std::lock_guard lock(g_released_mutex);
    // Only the asking backend's handles leave the list, since a handle number means nothing in
    // another GL context.
    std::erase_if(released(), [&](const Released& r) {
        if (r.backend_id != backend_id) return false;
        mine.push_back(r);
        return true;
    });
    return mine;
}

}  // namespace qv
