// The CPU rasterizer of plain draw lists: which pixels a triangle covers, how shapes blend into the
// picture, what it refuses, and that bad geometry draws nothing rather than anything else.
#include "platform/render/soft_rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qv {
namespace {

// A quad from two triangles sharing their diagonal, in one colour.
void quad(DrawList& l, Rect2 r, Color c) {
    const Vertex v[4] = {{r.position, {}, c},
                         {{r.end().x, r.position.y}, {}, c},
                         {r.end(), {}, c},
                         {{r.position.x, r.end().y}, {}, c}};
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    l.draw_triangles(nullptr, v, idx);
}

TEST(SoftRasterizer, PixelCentresDecideAndASharedEdgeIsCoveredOnce) {
    SoftRasterizer r;
    r.begin(8, 6);
    DrawList l;
    quad(l, {{1, 1}, {3, 2}}, {1, 0, 0, 0.5f});  // pixels 1..3 x 1..2
    quad(l, {{4.4f, 0.6f}, {1.2f, 1.0f}}, {0, 1, 0, 1});
    ASSERT_TRUE(r.draw(l, Transform2D{}));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool in = x >= 1 && x <= 3 && y >= 1 && y <= 2;
            const Color c = r.pixel(x, y);
            if (in) {
                // Once, not twice along the diagonal: 0.75 there would mean both triangles drew it.
                EXPECT_FLOAT_EQ(c.a, 0.5f) << x << "," << y;
                EXPECT_FLOAT_EQ(c.r, 1.0f) << x << "," << y;
            } else if (!(x == 4 || x == 5)) {
                EXPECT_EQ(c.a, 0.0f) << x << "," << y;
            }
        }
    // The thin quad covers x 4.4..5.6, y 0.6..1.6: the centres (4.5, 1.5) and (5.5, 1.5) only.
    EXPECT_EQ(r.pixel(4, 1).a, 1.0f);
    EXPECT_EQ(r.pixel(5, 1).a, 1.0f);
    EXPECT_EQ(r.pixel(4, 0).a, 0.0f);
    EXPECT_EQ(r.pixel(4, 2).a, 0.0f);
}

TEST(SoftRasterizer, ShapesBlendOverEachOtherAndKeepStraightAlpha) {
    SoftRasterizer r;
    r.begin(4, 4);
    DrawList l;
    quad(l, {{0, 0}, {2, 2}}, {1, 0, 0, 0.5f});
    quad(l, {{0, 0}, {1, 2}}, {0, 0, 1, 0.5f});
    // Scaled by 2 on the way in: the second quad covers the left half.
    ASSERT_TRUE(r.draw(l, Transform2D{{2, 0}, {0, 2}, {}}));
    // Over any background B, blue at 0.5 over red at 0.5 gives 0.25 red + 0.5 blue + 0.25 B: the
    // picture holds that as (1/3, 0, 2/3) at 0.75.
    const Color left = r.pixel(0, 1), right = r.pixel(3, 1);
    EXPECT_NEAR(left.a, 0.75f, 1e-5f);
    EXPECT_NEAR(left.r, 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(left.b, 2.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(right.a, 0.5f, 1e-5f);
    EXPECT_NEAR(right.b, 0.0f, 1e-5f);
    Image out(6, 6);
    r.store(out, 2, 2);  // partly outside: the rest is left out
    EXPECT_NEAR(out.get_pixel(2, 3).a, 0.75f, 1.0f / 255.0f);
    EXPECT_NEAR(out.get_pixel(2, 3).b, 2.0f / 3.0f, 1.0f / 255.0f);
    EXPECT_EQ(out.get_pixel(1, 1).a, 0.0f);
}

TEST(SoftRasterizer, RefusesTexturesAndDrawsNothingForBadGeometry) {
    SoftRasterizer r;
    r.begin(16, 16);
    DrawList textured;
    quad(textured, {{0, 0}, {16, 16}}, {1, 1, 1, 1});
    textured.draw_texture_rect(Texture::create(2, 2), {{0, 0}, {16, 16}});
    EXPECT_FALSE(r.draw(textured, Transform2D{}));
    EXPECT_EQ(r.pixel(8, 8).a, 0.0f) << "refused lists draw nothing, not even their plain part";

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    DrawList bad;
    quad(bad, {{nan, 0}, {4, 4}}, {1, 1, 1, 1});
    quad(bad, {{-inf, -inf}, {inf, inf}}, {1, 1, 1, 1});
    quad(bad, {{3, 3}, {0, 10}}, {1, 1, 1, 1});                             // no area
    quad(bad, {{-1e6f, -1e6f}, {1e6f + 2.0f, 1e6f + 2.0f}}, {1, 0, 0, 1});  // only its part inside counts
    const uint32_t stray[3] = {0, 1, 99};
    const Vertex one[2] = {{{0, 0}, {}, {1, 1, 1, 1}}, {{16, 0}, {}, {1, 1, 1, 1}}};
    bad.draw_triangles(nullptr, one, stray);
    ASSERT_TRUE(r.draw(bad, Transform2D{}));
    EXPECT_EQ(r.pixel(8, 8).a, 0.0f);
    EXPECT_EQ(r.pixel(15, 15).a, 0.0f);
    EXPECT_NEAR(r.pixel(1, 1).r, 1.0f, 1e-5f);
    EXPECT_EQ(r.pixel(2, 1).a, 0.0f);
}

}  // namespace
}  // namespace qv
