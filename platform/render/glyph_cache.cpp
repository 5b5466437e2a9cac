#include "platform/render/glyph_cache.h"

#include <span>

namespace qv {

GlyphCache::GlyphCache(int page_size) : _atlas(std::make_shared<GlyphAtlas>(page_size)) {}

const std::shared_ptr<Texture>& GlyphCache::page_texture(int page) {
    static const std::shared_ptr<Texture> none;
    GlyphAtlas& atlas = *_atlas;
    if (page < 0 || page >= static_cast<int>(atlas.pages().size())) return none;
    if (_pages.size() < atlas.pages().size()) _pages.resize(atlas.pages().size());
    const AtlasPage& ap = atlas.pages()[page];
    auto& tex = _pages[page];
    const ImageFormat format = ap.color ? ImageFormat::Rgba8 : ImageFormat::L8;
    if (!tex || tex->width() != ap.width) {
        tex =
            Texture::create_from_image(Image::from_data(ap.width, ap.height, format, ap.texels), ap.mipmaps);
        // The atlas keeps the page's pixels: the texture needs no copy of its own once uploaded. New
        // glyphs then go up as patches; a mipmapped page (rare) takes the page again for its next
        // whole upload and makes its levels from it.
        tex->set_pixel_source(
            [weak = std::weak_ptr<const GlyphAtlas>(_atlas), page, width = ap.width, format] {
                const auto alive = weak.lock();
                if (!alive) return Image{};
                const auto& now = alive->pages();
                if (page >= static_cast<int>(now.size()) || now[page].width != width) return Image{};
                const AtlasPage& p = now[page];
                return Image::from_data(p.width, p.height, format, p.texels);
            });
        tex->set_linear_uses_mipmaps(ap.mipmaps);
        if (ap.white_block) {
            const float c = GlyphAtlas::WHITE_BLOCK * 0.5f;  // between texels: linear sampling stays white
            tex->set_white_texel({c / static_cast<float>(ap.width), c / static_cast<float>(ap.height)});
        }
        (void)atlas.take_dirty(page);
        return tex;
    }
    const Rect2 d = atlas.take_dirty(page);
    if (d.size.x > 0 && d.size.y > 0) {
        const int x = static_cast<int>(d.position.x), y = static_cast<int>(d.position.y);
        const int w = static_cast<int>(d.size.x), h = static_cast<int>(d.size.y);
        const int bpp = ap.bytes_per_texel();
        const size_t offset = (static_cast<size_t>(y) * ap.width + x) * bpp;
        tex->update_region(x, y, w, h,
                           std::span<const uint8_t>(ap.texels.data() + offset, ap.texels.size() - offset),
                           ap.width * bpp);
    }
    return tex;
}

}  // namespace qv
