#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "platform/text/font_bytes.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/glyph_quad.h"
#include "text_fixture.h"

namespace qv {
namespace {

using namespace testing_fonts;

int ink(const GlyphAtlas& atlas, const GlyphSlot& s) {
    const AtlasPage& p = atlas.pages()[s.page];
    int n = 0;
    for (int y = 0; y < static_cast<int>(s.source.size.y); ++y)
        for (int x = 0; x < static_cast<int>(s.source.size.x); ++x)
            n += p.coverage(static_cast<int>(s.source.position.x) + x,
                            static_cast<int>(s.source.position.y) + y) > 0;
    return n;
}

TEST(GlyphAtlas, RastersCachesOutlinesAndBins) {
    GlyphAtlas atlas(256);
    auto font = FontFile::load(test_fonts(), LATIN_TTF);
    FontFace& face = *font->primary_face();
    const uint32_t a = face.glyph_index('A');
    FontSettings s;
    const GlyphSlot plain = atlas.glyph(face, a, 24.0f, s);
    ASSERT_GE(plain.page, 0);
    EXPECT_GT(ink(atlas, plain), 20);
    EXPECT_LT(plain.offset.y, 0.0f) << "above the baseline";
    const size_t count = atlas.glyph_count();
    atlas.glyph(face, a, 24.0f, s);
    EXPECT_EQ(atlas.glyph_count(), count) << "cached";

    const GlyphSlot outline = atlas.glyph(face, a, 24.0f, s, 0.0f, 2.0f);
    EXPECT_NEAR(outline.size.x, plain.size.x + 4.0f, 1.5f);
    EXPECT_NEAR(outline.size.y, plain.size.y + 4.0f, 1.5f);

    const GlyphSlot half = atlas.glyph(face, a, 24.0f, s, 0.5f);
    EXPECT_NE(half.source, plain.source) << "a half-pixel bin has its own image";
    EXPECT_EQ(GlyphAtlas::snap_fraction(0.3f, SubpixelPositioning::OneHalf), 0.5f);
    EXPECT_EQ(GlyphAtlas::snap_fraction(0.2f, SubpixelPositioning::OneHalf), 0.0f);
    EXPECT_EQ(GlyphAtlas::snap_fraction(0.3f, SubpixelPositioning::OneQuarter), 0.25f);
    EXPECT_EQ(GlyphAtlas::snap_fraction(0.7f, SubpixelPositioning::Disabled), 0.0f);

    FontSettings over = s;
    over.oversampling = 2.0f;
    const GlyphSlot big = atlas.glyph(face, a, 24.0f, over);
    EXPECT_NEAR(big.source.size.x, plain.source.size.x * 2.0f, 3.0f) << "rastered twice as large";
    EXPECT_NEAR(big.size.x, plain.size.x, 1.5f) << "drawn at the same size";

    EXPECT_EQ(atlas.glyph(face, face.glyph_index(' '), 24.0f, s).page, -1) << "a space draws nothing";
    for (int i = 0; i < 400; ++i) atlas.glyph(face, a, 10.0f + i, s);  // overflows into new pages
    EXPECT_GT(atlas.pages().size(), 1u);
}

TEST(GlyphAtlas, DifferentRequestsNeverShareAnImage) {
    GlyphAtlas atlas(512);
    auto font = ui_font();
    FontFace* cjk = font->primary_face();
    FontFace* thai = font->face_for_char(U'ก');
    ASSERT_TRUE(cjk && thai && cjk != thai);
    std::set<std::tuple<int, float, float>> seen;
    int drawn = 0;
    for (FontFace* face : {cjk, thai}) {
        for (uint32_t g = 1; g < 120; ++g) {
            for (float size : {13.0f, 18.0f, 24.0f}) {
                const GlyphSlot& s = atlas.glyph(*face, g, size, font->settings());
                if (s.page < 0) continue;
                ++drawn;
                EXPECT_TRUE(seen.insert({s.page, s.source.position.x, s.source.position.y}).second)
                    << "glyph " << g << " at " << size << " got another request's image";
            }
        }
    }
    EXPECT_GT(drawn, 500);
}

// A counter that pulses leaves tall shelves with a few large digits each; once they reach the
// bottom of the page, small glyphs go into the room beside the large ones instead of a new page.
TEST(GlyphAtlas, SmallGlyphsFillTallShelvesBeforeANewPage) {
    GlyphAtlas atlas(256);
    auto font = FontFile::load(test_fonts(), LATIN_TTF);
    FontFace& face = *font->primary_face();
    FontSettings s;
    std::vector<GlyphSlot> slots;
    // Each size a little taller than the last: a shelf of its own.
    for (float size = 60.0f; size <= 90.0f; size += 10.0f) {
        slots.push_back(atlas.glyph(face, face.glyph_index('8'), size, s));
        ASSERT_EQ(slots.back().page, 0);
    }
    int area = 0;
    for (const char* text : {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789"})
        for (const char* c = text; *c; ++c) {
            slots.push_back(atlas.glyph(face, face.glyph_index(static_cast<uint32_t>(*c)), 14.0f, s));
            ASSERT_GE(slots.back().page, 0);
        }
    for (const GlyphSlot& g : slots) area += static_cast<int>(g.source.size.x * g.source.size.y);
    ASSERT_LT(area, 256 * 256 / 2) << "the glyphs fill well under one page";
    EXPECT_EQ(atlas.pages().size(), 1u);
    // However they were placed, no two images overlap.
    for (size_t i = 0; i < slots.size(); ++i)
        for (size_t j = i + 1; j < slots.size(); ++j) {
            if (slots[i].page != slots[j].page) continue;
            const Rect2 a = slots[i].source, b = slots[j].source;
            const bool apart =
                a.position.x + a.size.x <= b.position.x || b.position.x + b.size.x <= a.position.x ||
                a.position.y + a.size.y <= b.position.y || b.position.y + b.size.y <= a.position.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    EXPECT_GT(ink(atlas, slots.back()), 10) << "the last small glyph drew where it was placed";
}

// Pages come from the system unwritten: they must still read as clear wherever no glyph lies.
TEST(GlyphAtlas, APageIsClearWhereNoGlyphLies) {
    for (int round = 0; round < 2; ++round) {  // the second page may reuse freed memory
        GlyphAtlas atlas(128);
        auto font = FontFile::load(test_fonts(), LATIN_TTF);
        FontFace& face = *font->primary_face();
        const GlyphSlot g = atlas.glyph(face, face.glyph_index('Q'), 30.0f, FontSettings{});
        ASSERT_EQ(g.page, 0);
        const AtlasPage& p = atlas.pages()[0];
        int stray = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const bool white = x < GlyphAtlas::WHITE_BLOCK && y < GlyphAtlas::WHITE_BLOCK;
                const bool glyph = g.source.has_point({x + 0.5f, y + 0.5f});
                if (!white && !glyph) stray += p.coverage(x, y) != 0;
            }
        EXPECT_EQ(stray, 0);
        EXPECT_GT(ink(atlas, g), 20);
    }
}

// Outline glyphs take one coverage byte per texel; colour glyphs keep their colours on RGBA pages of
// their own, so text never pays four bytes a texel for the odd emoji.
TEST(GlyphAtlas, EmojiKeepItsColoursOnPagesOfTheirOwnAndTextTakesAByteATexel) {
    GlyphAtlas atlas(256);
    auto font = ui_font();
    FontFace* latin = font->face_for_char(U'A');
    ASSERT_NE(latin, nullptr);
    const GlyphSlot letter = atlas.glyph(*latin, latin->glyph_index(U'A'), 24.0f, font->settings());
    FontFace* face = font->face_for_char(U'\U0001F512');
    ASSERT_TRUE(face && face->is_color());
    const GlyphSlot slot = atlas.glyph(*face, face->glyph_index(U'\U0001F512'), 24.0f, font->settings());
    ASSERT_GE(slot.page, 0);
    ASSERT_GE(letter.page, 0);
    EXPECT_TRUE(slot.color);
    EXPECT_NEAR(slot.size.y, 24.0f, 6.0f) << "the large strike is scaled down";
    ASSERT_NE(slot.page, letter.page);

    const AtlasPage& text = atlas.pages()[letter.page];
    EXPECT_FALSE(text.color);
    EXPECT_EQ(text.texels.size(), 256u * 256u);
    EXPECT_EQ(text.coverage(0, 0), 255) << "the white block";
    EXPECT_GT(ink(atlas, letter), 20);
    const AtlasPage& colour = atlas.pages()[slot.page];
    EXPECT_TRUE(colour.color);
    EXPECT_EQ(colour.texels.size(), 256u * 256u * 4u);
    int tinted = 0;
    for (int y = 0; y < static_cast<int>(slot.source.size.y); ++y)
        for (int x = 0; x < static_cast<int>(slot.source.size.x); ++x) {
            const size_t at = ((static_cast<size_t>(slot.source.position.y) + y) * colour.width +
                               static_cast<size_t>(slot.source.position.x) + x) *
                              4;
            tinted += colour.texels[at + 3] > 0 && colour.texels[at] != colour.texels[at + 2];
        }
    EXPECT_GT(tinted, 20) << "the emoji kept its colours";
}

TEST(GlyphQuads, OneQuadPerInkedGlyphAlongTheLine) {
    GlyphAtlas atlas;
    auto font = ui_font();
    TextParagraph p;
    p.set_font(font.get());
    p.set_font_size(20.0f);
    p.set_text("Aa 节★");
    std::vector<GlyphQuad> quads;
    build_glyph_quads(p, {10.0f, 5.0f}, atlas, quads);
    ASSERT_EQ(quads.size(), 4u);
    for (size_t i = 1; i < quads.size(); ++i)
        EXPECT_GT(quads[i].rect.position.x, quads[i - 1].rect.position.x);
    for (const auto& q : quads) {
        EXPECT_GE(q.rect.position.y, 5.0f - 1.0f);
        EXPECT_LE(q.rect.end().y, 5.0f + p.size().y + 1.0f);
    }
}

// A paragraph drawn again takes its glyph images from its record of the last draw: whatever changed
// in between (the pen's subpixel bin, the outline, the raster scale, the atlas or its images), the
// quads must be those a paragraph drawn for the first time gets.
TEST(GlyphQuads, ADrawnParagraphDrawnAgainGivesWhatAFreshOneGives) {
    auto font = ui_font();
    struct Draw {
        Vec2 origin{10.0f, 5.0f};
        float outline = 0.0f, scale = 1.0f;
        bool clear_atlas = false, other_atlas = false;
    };
    const struct {
        const char* name;
        Draw second;
    } cases[] = {
        {"the same draw", {}},
        {"a pen moved by a third of a pixel", {{10.33f, 5.0f}}},
        {"moved down only", {{10.0f, 9.6f}}},
        {"the outline pass", {{10.0f, 5.0f}, 2.0f}},
        {"another raster scale", {{10.0f, 5.0f}, 0.0f, 1.5f}},
        {"the atlas cleared", {{10.0f, 5.0f}, 0.0f, 1.0f, true}},
        {"another atlas", {{10.0f, 5.0f}, 0.0f, 1.0f, false, true}},
    };
    const auto same = [](const std::vector<GlyphQuad>& a, const std::vector<GlyphQuad>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].page != b[i].page || a[i].rect != b[i].rect || a[i].source != b[i].source ||
                a[i].color != b[i].color || a[i].span != b[i].span)
                return false;
        return true;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GlyphAtlas atlas, other;
        // Another paragraph fills the atlas first, so the images land where a fresh atlas would not
        // put them.
        TextParagraph filler, drawn;
        for (TextParagraph* p : {&filler, &drawn}) {
            p->set_font(font.get());
            p->set_font_size(20.0f);
        }
        filler.set_text("Wq");
        drawn.set_text("Aa 节★ 25");
        std::vector<GlyphQuad> quads, fresh_quads;
        build_glyph_quads(filler, {0.0f, 0.0f}, atlas, quads);
        build_glyph_quads(drawn, {10.0f, 5.0f}, atlas, quads);
        if (c.second.clear_atlas) atlas.clear();
        GlyphAtlas& second = c.second.other_atlas ? other : atlas;
        quads.clear();
        build_glyph_quads(drawn, c.second.origin, second, quads, c.second.outline, c.second.scale);
        TextParagraph fresh;
        fresh.set_font(font.get());
        fresh.set_font_size(20.0f);
        fresh.set_text("Aa 节★ 25");
        build_glyph_quads(fresh, c.second.origin, second, fresh_quads, c.second.outline, c.second.scale);
        ASSERT_FALSE(quads.empty());
        EXPECT_TRUE(same(quads, fresh_quads));
        EXPECT_FALSE(second.pages().empty()) << "the images are in the atlas drawn with";
    }
}

// Blocks of a face's size, taken until one lands at `dead`: that one is given back and the rest
// kept, so the next face made is born at the dead face's address (on allocators that hand the last
// freed block out first; elsewhere the caller skips).
struct AddressReuse {
    std::vector<std::unique_ptr<char[]>> held;
    bool found = false;
    explicit AddressReuse(const void* dead) {
        held.reserve(4096);
        while (held.size() < held.capacity() && !found) {
            held.push_back(std::make_unique<char[]>(sizeof(FontFace)));
            found = held.back().get() == dead;
        }
        if (found) held.pop_back();
    }
};

// The atlas knows a face by its id, not its address: a face born where a dead one was gets its own
// images, not the dead face's (faces of two different files, the same glyph).
TEST(GlyphAtlas, AFaceAtADeadFacesAddressGetsItsOwnImages) {
    auto fonts = std::make_shared<FontLibrary>();
    GlyphAtlas atlas;
    const FontSettings s;
    auto regular = fonts->load_face(LATIN_TTF);
    ASSERT_TRUE(regular);
    const auto bold_bytes =
        FontBytes::map_file("/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf", size_t{64} << 20);
    ASSERT_TRUE(bold_bytes);
    const uint32_t glyph = regular->glyph_index('W');
    const FontFace* address = regular.get();
    const Vec2 regular_size = atlas.glyph(*regular, glyph, 40.0f, s).size;
    regular.reset();  // dead; the atlas still has its image
    const AddressReuse reuse(address);
    const auto bold = fonts->face_from_bytes(bold_bytes, 0);
    ASSERT_TRUE(bold);
    ASSERT_EQ(bold->glyph_index('W'), glyph) << "the two files number their glyphs alike";
    GlyphAtlas fresh;
    const Vec2 bold_size = fresh.glyph(*bold, glyph, 40.0f, s).size;
    ASSERT_NE(bold_size, regular_size) << "the case shows a difference";
    EXPECT_EQ(atlas.glyph(*bold, glyph, 40.0f, s).size, bold_size);
    if (bold.get() != address) GTEST_SKIP() << "the bold face was not born at the dead face's address";
}

}  // namespace
}  // namespace qv
