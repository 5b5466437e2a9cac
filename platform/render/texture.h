#pragma once
// Texture: an image the renderer can draw. Keeps its pixels on the CPU; backends upload lazily
// (whole texture or the changed rectangle) when it is next drawn. A texture whose pixels can be made
// again (see set_pixel_source) drops its CPU copy once a backend holds them. Shared by std::shared_ptr.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/core/rect2.h"
#include "platform/core/vec2.h"
#include "platform/io/resource.h"
#include "platform/render/image.h"

namespace qv {

class Texture : public Resource {  // the resource loader hands textures out
  public:
    explicit Texture(Image image, bool mipmaps = false);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Creation
    [[nodiscard]] static std::shared_ptr<Texture> create_from_image(const Image& image, bool mipmaps = false);
    [[nodiscard]] static std::shared_ptr<Texture> create(int width, int height,
                                                         ImageFormat format = ImageFormat::Rgba8);
    [[nodiscard]] static std::shared_ptr<Texture> load_png(const std::string& path, bool mipmaps = false);
    // A window onto a region of another texture (an atlas cell), in the parent's pixels. It holds no
    // pixels: the renderer draws it from its parent, so items drawing different cells of one atlas
    // go out in one batch. Null when the region lies outside the parent.
    [[nodiscard]] static std::shared_ptr<Texture> create_view(std::shared_ptr<Texture> parent,
                                                              const Rect2& region);

    // Queries
    [[nodiscard]] int width() const { return _parent ? _view_w : _width; }
    [[nodiscard]] int height() const { return _parent ? _view_h : _height; }
    [[nodiscard]] Vec2 size() const { return {static_cast<float>(width()), static_cast<float>(height())}; }
    [[nodiscard]] ImageFormat format() const { return _format; }
    // The CPU pixels; empty once they were dropped after an upload (see set_pixel_source).
    [[nodiscard]] const Image& image() const { return _image; }
    [[nodiscard]] bool has_pixels() const { return !_image.is_empty(); }
    [[nodiscard]] bool has_mipmaps() const { return _parent ? _parent->has_mipmaps() : _mipmaps; }
    [[nodiscard]] const Texture* view_parent() const { return _parent.get(); }  // null unless a view
    // A UV across this view (0..1) as a UV across its parent.
    [[nodiscard]] Vec2 view_uv(Vec2 uv) const {
        return {_uv_origin.x + uv.x * _uv_scale.x, _uv_origin.y + uv.y * _uv_scale.y};
    }
    [[nodiscard]] uint64_t id() const { return _id; }  // unique per texture, never reused

    // Changes
    void update(const Image& image);  // replaces the pixels (size and format may change); keeps them
    // Gives a function that makes this texture's current pixels again. From then on the CPU copy is
    // dropped after each upload (the GPU holds it) and made again only when a backend needs the whole
    // texture anew; region updates in between travel as small patches. For pictures the CPU never
    // reads back: generated fields, loaded images, glyph pages whose owner keeps its own pixels.
    void set_pixel_source(std::function<Image()> source);
    // Replaces a sub-rectangle with pixels in the texture's format; stride 0 = tightly packed rows.
    void update_region(int x, int y, int w, int h, std::span<const uint8_t> pixels, int stride_bytes = 0);
    void set_mipmaps(bool on);
    // Minify through the mipmaps under plain linear filtering too (glyph pages of fonts that ask for
    // mipmaps: text is drawn under whatever filter its control inherits).
    void set_linear_uses_mipmaps(bool on) { _linear_mips = on; }
    [[nodiscard]] bool linear_uses_mipmaps() const { return _linear_mips && _mipmaps; }
    // A UV that samples opaque white (a reserved block of a glyph page): untextured drawing can then
    // join this texture's batch by pointing its UVs there. Cleared when the pixels are replaced.
    void set_white_texel(Vec2 uv) { _white_uv = uv, _has_white = true; }
    [[nodiscard]] const Vec2* white_texel() const { return _has_white ? &_white_uv : nullptr; }

    // Backend bookkeeping
    struct Dirty {
        bool full = true;                    // re-create the whole texture
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // else this rectangle (x1/y1 exclusive); empty = clean
        [[nodiscard]] bool any() const { return full || (x1 > x0 && y1 > y0); }
    };
    [[nodiscard]] const Dirty& dirty() const { return _dirty; }
    void clear_dirty() const { _dirty = Dirty{false, 0, 0, 0, 0}; }
    // Region updates made while the pixels were dropped, in the texture's format, tightly packed.
    struct Patch {
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<uint8_t> pixels;
    };
    [[nodiscard]] const std::vector<Patch>& patches() const { return _patches; }
    // The whole image for a full upload, made again from the source when it was dropped.
    [[nodiscard]] const Image& pixels_for_upload() const;
    // Called by a backend once it holds the pixels: the dirty state and the patches are cleared, and
    // the CPU copy dropped when the source can make it again.
    void uploaded() const;
    // The handle is valid only for the backend instance (GL context) that made it.
    [[nodiscard]] uint32_t backend_handle(uint32_t backend_id) const {
        return _owner == backend_id ? _handle : 0;
    }
    void set_backend_handle(uint32_t backend_id, uint32_t handle) const {
        _owner = backend_id, _handle = handle;
    }

    // Handles of freed textures, for their backend to release on its thread at the next frame.
    struct Released {
        uint32_t backend_id;
        uint32_t handle;
    };
    [[nodiscard]] static std::vector<Released> take_released_handles(uint32_t backend_id);

  private:
    void set_image(Image image);

    mutable Image _image;  // dropped and made again by const backend calls
    std::function<Image()> _source;
    mutable std::vector<Patch> _patches;
    int _width = 0, _height = 0;
    ImageFormat _format = ImageFormat::Rgba8;
    bool _mipmaps = false;
    bool _linear_mips = false;
    bool _has_white = false;
    Vec2 _white_uv;
    std::shared_ptr<Texture> _parent;  // set for views
    int _view_w = 0, _view_h = 0;
    Vec2 _uv_origin, _uv_scale{1.0f, 1.0f};
    uint64_t _id = 0;
    mutable uint32_t _handle = 0;
    mutable uint32_t _owner = 0;  // backend state, changed while drawing a const texture
    mutable Dirty _dirty;
};

}  // namespace qv
