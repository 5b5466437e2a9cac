// The glyph pages' textures: the atlas owns the pages, so a page's texture keeps no copy of its own
// once the GPU holds it, mipmapped pages included, and takes new glyphs from the atlas.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/render/glyph_cache.h"
#include "platform/text/font_file.h"

namespace qv {
namespace {

// Puts one glyph on a mipmapped atlas page, takes that page's texture from the cache and drops its
// pixels as an upload would, then adds a second glyph to the same page. The order matters: with
// the pixels gone first, what the texture holds at the end must have been taken from the atlas
// again. The last checks compare texture and page byte for byte.
TEST(GlyphCache, AMipmappedPageKeepsNoCopyAndTakesNewGlyphsFromTheAtlas) {
    const auto fonts = std::make_shared<FontLibrary>();
    auto font = FontFile::load(fonts, std::string(QV_SOURCE_DIR) + "/assets/fonts/Rajdhani-Regular.ttf");
    ASSERT_TRUE(font);
    FontFace* face = font->face_for_char(U'W');
    ASSERT_NE(face, nullptr);
    FontSettings fs = font->settings();
    fs.mipmaps = true;
    GlyphCache cache;
    GlyphAtlas& atlas = cache.atlas();
    const GlyphSlot first = atlas.glyph(*face, face->glyph_index(U'W'), 61.0f, fs);
    // Fatal, since the page number indexes pages() on the next line.
    ASSERT_GE(first.page, 0);
    ASSERT_TRUE(atlas.pages()[first.page].mipmaps);
    const std::shared_ptr<Texture> tex = cache.page_texture(first.page);
    ASSERT_TRUE(tex);
    EXPECT_TRUE(tex->has_mipmaps());
    EXPECT_EQ(tex->format(), ImageFormat::L8) << "text pages go up with a byte a texel";
    tex->release_pixels();  // what a backend's upload does
    EXPECT_FALSE(tex->has_pixels()) << "the atlas gives the page again";

    const GlyphSlot second = atlas.glyph(*face, face->glyph_index(U'M'), 61.0f, fs);
    // What follows compares one texture with one page, so it means something only if both glyphs
    // share that page.
    ASSERT_EQ(second.page, first.page);
    EXPECT_EQ(cache.page_texture(second.page), tex) << "the same texture, changed";
    EXPECT_TRUE(tex->dirty().full) << "its levels are made again";
    const Image& now = tex->pixels();
    const AtlasPage& page = atlas.pages()[second.page];
    ASSERT_EQ(now.width(), page.width);
    // std::equal takes its length from the first range alone, so the sizes must match before it
    // runs.
    ASSERT_EQ(now.data().size(), page.texels.size());
    EXPECT_TRUE(std::equal(page.texels.begin(), page.texels.end(), now.data().begin()))
        << "the texture took the page with the new glyph";
    int covered = 0;
    const int x0 = static_cast<int>(second.source.position.x),
              y0 = static_cast<int>(second.source.position.y);
    // Counts well-covered texels inside the second glyph's rectangle, as two blank pages would
    // compare equal too.
    for (int y = y0; y < y0 + static_cast<int>(second.source.size.y); ++y)
        for (int x = x0; x < x0 + static_cast<int>(second.source.size.x); ++x)
            covered += page.coverage(x, y) > 128;
    EXPECT_GT(covered, 20) << "the glyph has pixels to compare";
}

}  // namespace
}  // namespace qv
