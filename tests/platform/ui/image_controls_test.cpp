/*
 * Checks the geometry that image controls compute, without rendering any pixels. The stretch cases
 * run one texture through each listed mode and compare the destination and source rectangles,
 * while the other tests read minimum sizes and the vertices of a draw list. Expected values are
 * exact, apart from a small tolerance on a texture coordinate.
 */
#include <gtest/gtest.h>

#include "platform/ui/nine_patch_rect.h"
#include "platform/ui/texture_rect.h"
#include "ui_fixture.h"

namespace qv {
namespace {

// One row of the table: dest is the area covered in the control, source the part of the texture
// shown there, in texels.
struct StretchCase {
    const char* what;
    StretchMode mode;
    Rect2 dest, source;
};

// GoogleTest finds this overload by its name and prints the label instead of the raw bytes of the
// struct.
void PrintTo(const StretchCase& c, std::ostream* os) {
    *os << c.what;
}

class Stretch : public UiTest, public ::testing::WithParamInterface<StretchCase> {};

// A 40×20 texture in a 100×100 rect.
TEST_P(Stretch, PlacesTheTexture) {
    auto* t = add<TextureRect>();
    t->set_texture(Texture::create(40, 20));
    t->set_expand_mode(ExpandMode::IgnoreSize);
    t->set_stretch_mode(GetParam().mode);
    t->set_rect({0, 0, 100, 100});
    Rect2 dest, src;
    t->draw_rects(dest, src);
    EXPECT_EQ(dest, GetParam().dest) << GetParam().what;
    EXPECT_EQ(src, GetParam().source) << GetParam().what;
}

// Keeping the aspect takes the smaller ratio, min(100/40, 100/20) = 2.5, giving 100×50, and
// centring leaves (100 − 50) / 2 = 25 above. Covering takes the larger, 5, so only 100 / 5 = 20
// texels of width fit, starting at (40 − 20) / 2 = 10.
INSTANTIATE_TEST_SUITE_P(
    Modes, Stretch,
    ::testing::Values(
        StretchCase{"scale", StretchMode::Scale, {0, 0, 100, 100}, {0, 0, 40, 20}},
        StretchCase{"keep", StretchMode::Keep, {0, 0, 40, 20}, {0, 0, 40, 20}},
        StretchCase{"keep centred", StretchMode::KeepCentered, {30, 40, 40, 20}, {0, 0, 40, 20}},
        StretchCase{"keep aspect", StretchMode::KeepAspect, {0, 0, 100, 50}, {0, 0, 40, 20}},
        StretchCase{"keep aspect centred", StretchMode::KeepAspectCentered, {0, 25, 100, 50}, {0, 0, 40, 20}},
        StretchCase{
            "keep aspect covered", StretchMode::KeepAspectCovered, {0, 0, 100, 100}, {10, 0, 20, 20}}));

TEST_F(UiTest, TextureRectMinimumSizeFollowsExpandMode) {
    auto* t = add<TextureRect>();
    t->set_texture(Texture::create(40, 20));
    EXPECT_EQ(t->get_combined_minimum_size(), Vec2(40, 20));
    t->set_expand_mode(ExpandMode::IgnoreSize);
    EXPECT_EQ(t->get_combined_minimum_size(), Vec2(0, 0));
    t->set_custom_minimum_size({248, 248});
    EXPECT_EQ(t->get_combined_minimum_size(), Vec2(248, 248));
}

TEST_F(UiTest, NinePatchKeepsCornersAndStretchesTheRest) {
    auto* n = add<NinePatchRect>();
    n->set_texture(Texture::create(100, 100));
    n->set_patch_margin_all(44);
    // The minimum holds two opposite margins, 44 + 44 = 88, on each axis.
    EXPECT_EQ(n->get_combined_minimum_size(), Vec2(88, 88));
    n->set_rect({0, 0, 300, 200});
    const DrawList& list = n->update_draw_list();
    ASSERT_EQ(list.vertices().size(), 9u * 4u) << "nine quads";
    // The top-left quad keeps the 44 px corner on screen and samples the corner of the texture.
    const Vertex& tl = list.vertices()[2];
    // Vertex 2 is the first quad's inner corner, 44 px in on both axes; on a 100 px texture that
    // is 44 / 100 = 0.44.
    EXPECT_EQ(tl.position, Vec2(44, 44));
    EXPECT_NEAR(tl.uv.x, 0.44f, 1e-4f);
    n->set_draw_center(false);
    // Without the centre, eight of the nine quads remain.
    EXPECT_EQ(n->update_draw_list().vertices().size(), 8u * 4u);
    n->set_rect({0, 0, 44, 44});  // smaller than both margins: corners shrink, never overlap
    for (const Vertex& v : n->update_draw_list().vertices()) {
        EXPECT_LE(v.position.x, 88.0f);
    }
}

}  // namespace
}  // namespace qv
