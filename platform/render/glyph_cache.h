#pragma once
// The glyph images text is drawn with: a glyph atlas and the textures of its pages, brought up to
// date where the atlas changed. Whoever records draw lists owns one (the renderer, for the textures
// of its frames) and lends it to each list it records; a list has none of its own.
#include <memory>
#include <vector>

#include "platform/render/texture.h"
#include "platform/text/glyph_atlas.h"

namespace qv {

class GlyphCache {
  public:
    explicit GlyphCache(int page_size = 1024);
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    [[nodiscard]] GlyphAtlas& atlas() { return *_atlas; }
    // The texture of an atlas page, with the glyphs added since the last call uploaded; null for a
    // page the atlas does not have.
    [[nodiscard]] const std::shared_ptr<Texture>& page_texture(int page);

  private:
    // Shared with the pages' pixel sources: a texture kept past the cache finds the atlas gone.
    std::shared_ptr<GlyphAtlas> _atlas;
    std::vector<std::shared_ptr<Texture>> _pages;
};

}  // namespace qv
