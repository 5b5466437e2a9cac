// DrawList geometry: what each call records, in local space.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/render/draw_list.h"

namespace qv {
namespace {

// Total area covered by the recorded triangles (signed areas summed as absolute values).
// Coverage: each triangle's area times its mean alpha (alpha is linear across it), so soft edges
// count for what they cover.
float covered_area(const DrawList& l) {
    float area = 0;
    auto v = l.vertices();
    auto idx = l.indices();
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const Vertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
        area += std::fabs((b.position - a.position).cross(c.position - a.position)) * 0.5f *
                (a.color.a + b.color.a + c.color.a) / 3.0f;
    }
    return area;
}

TEST(DrawList, FilledShapesCoverTheirArea) {
    struct Case {
        const char* what;
        std::function<void(DrawList&)> draw;
        float area;
        float tol;
    };
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i)
        star.push_back(Vec2::from_angle(i * std::numbers::pi_v<float> / 5) * (i % 2 ? 1.0f : 2.0f));
    // A ten-point star of radii 2 and 1 is ten triangles (centre, outer, inner) of area 0.5*2*1*sin(36°).
    const float star_area = 10 * 0.5f * 2 * 1 * std::sin(std::numbers::pi_v<float> / 5);
    std::vector<Vec2> star_cw(star.rbegin(), star.rend());
    const Case cases[] = {
        {"rect",
         [](DrawList& l) {
             l.draw_rect({1, 2, 10, 5}, {});
         },
         50, 1e-3f},
        {"disc",
         [](DrawList& l) {
             l.draw_circle({0, 0}, 10, {});
         },
         std::numbers::pi_v<float> * 100, 8.0f},
        // The star is two units across: seen at 100 pixels a unit, its soft edge stays thin beside it.
        {"concave star",
         [&](DrawList& l) {
             l.set_raster(100.0f, true);
             l.draw_colored_polygon(star, {});
         },
         star_area, 2e-3f},
        {"star wound the other way",
         [&](DrawList& l) {
             l.set_raster(100.0f, true);
             l.draw_colored_polygon(star_cw, {});
         },
         star_area, 2e-3f},
        {"antialiased line of width 4 at 0.55 px a unit",
         [](DrawList& l) {
             l.set_raster(0.55f, true);
             l.draw_line({0, 0}, {10, 0}, {}, 4.0f, true);
         },
         40, 1e-3f},
        {"line of width 4",
         [](DrawList& l) {
             l.draw_line({0, 0}, {10, 0}, {}, 4.0f);
         },
         40, 1e-3f},
        {"hairline",
         [](DrawList& l) {
             l.draw_line({0, 0}, {10, 0}, {});
         },
         10, 1e-3f},
        {"rect outline of width 2",
         [](DrawList& l) {
             l.draw_rect({0, 0, 10, 10}, {}, false, 2.0f);
         },
         80, 1e-2f},
    };
    for (const Case& c : cases) {
        DrawList l;
        c.draw(l);
        EXPECT_NEAR(covered_area(l), c.area, c.tol) << c.what;
    }
}

TEST(DrawList, AntialiasingAddsAFadingFringe) {
    DrawList plain, smooth;
    const Vec2 pts[3] = {{0, 0}, {10, 0}, {10, 10}};
    plain.draw_polyline(pts, {1, 1, 1}, 2.0f, false);
    smooth.draw_polyline(pts, {1, 1, 1}, 2.0f, true);
    EXPECT_EQ(plain.vertices().size(), 6u);
    EXPECT_EQ(smooth.vertices().size(), 12u);
    int clear = 0;
    for (const Vertex& v : smooth.vertices()) clear += v.color.a == 0.0f;
    EXPECT_EQ(clear, 6);
}

TEST(DrawList, FullArcIsAClosedRing) {
    DrawList l;
    l.draw_arc({0, 0}, 10, 0, 2 * std::numbers::pi_v<float>, 33, {}, 2.0f);
    // 32 distinct points, closed: 33 vertex pairs with the first repeated, 32 quads.
    EXPECT_EQ(l.indices().size(), 32u * 6);
    for (const Vertex& v : l.vertices()) EXPECT_NEAR(v.position.length(), 10.0f, 1.01f);
    DrawList partial;
    partial.draw_arc({0, 0}, 10, 0, 0.9f, 42, {}, 1.0f);
    EXPECT_EQ(partial.indices().size(), 41u * 6);  // open: 41 segments
}

TEST(DrawList, TransformAndRegionsShapeTexturedQuads) {
    auto tex = Texture::create(200, 100);
    DrawList l;
    l.draw_set_transform({100, 0}, std::numbers::pi_v<float> / 2);
    l.draw_texture_rect_region(tex, {0, 0, 10, 20}, {50, 25, 100, 50});
    // Turned, the quad has a soft edge: true corners and their UVs sit midway between the inner
    // and the outer outline.
    ASSERT_EQ(l.vertices().size(), 8u);
    const auto mid = [&](int i) {
        return Vertex{(l.vertices()[i].position + l.vertices()[i + 4].position) * 0.5f,
                      (l.vertices()[i].uv + l.vertices()[i + 4].uv) * 0.5f,
                      {}};
    };
    EXPECT_NEAR(mid(1).position.x, 100.0f, 1e-4);  // local (10,0) turned onto +y
    EXPECT_NEAR(mid(1).position.y, 10.0f, 1e-4);
    EXPECT_NEAR(mid(0).uv.x, 0.25f, 1e-5);
    EXPECT_NEAR(mid(0).uv.y, 0.25f, 1e-5);
    EXPECT_NEAR(mid(2).uv.x, 0.75f, 1e-5);
    EXPECT_NEAR(mid(2).uv.y, 0.75f, 1e-5);
    ASSERT_EQ(l.commands().size(), 1u);
    EXPECT_EQ(l.commands()[0].texture, tex);
}

// A turned quad's soft edge sits exactly where any polygon's would (quads have a quicker path of
// their own), whichever way round it winds, with a repeated corner, and seen at any scale; its
// triangles cover the quad and its fade.
TEST(DrawList, TurnedQuadsFeatherLikeAnyPolygon) {
    const struct {
        const char* what;
        Vec2 points[4];
        float raster;
    } cases[] = {
        {"turned", {{0, 0}, {8, 3}, {5, 11}, {-3, 8}}, 1.0f},
        {"wound the other way", {{-3, 8}, {5, 11}, {8, 3}, {0, 0}}, 1.0f},
        {"a corner twice", {{0, 0}, {8, 3}, {8, 3}, {-3, 8}}, 1.0f},
        {"seen four times as large", {{0.5f, 0.25f}, {8.1f, 3.3f}, {5.2f, 11.7f}, {-3.4f, 8.9f}}, 4.0f},
        {"sheared", {{0, 0}, {10, 0}, {14, 6}, {4, 6}}, 2.0f},
    };
    static constexpr Vec2 UV[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : cases) {
        DrawList quad, polygon;
        for (DrawList* l : {&quad, &polygon}) {
            l->set_raster(c.raster, true);
            l->draw_set_transform({3, 4}, 0.7f, {1.5f, 1.5f});
        }
        quad.draw_textured_quad(nullptr, c.points, UV, {1, 0.5f, 0.25f, 1});
        polygon.draw_colored_polygon(c.points, {1, 0.5f, 0.25f, 1});
        ASSERT_EQ(quad.vertices().size(), 8u) << c.what;
        ASSERT_EQ(polygon.vertices().size(), 8u) << c.what;
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_EQ(quad.vertices()[i].position, polygon.vertices()[i].position)
                << c.what << ", vertex " << i;
            EXPECT_EQ(quad.vertices()[i].color, polygon.vertices()[i].color) << c.what << ", vertex " << i;
        }
        EXPECT_EQ(quad.indices().size(), 30u) << c.what;
        EXPECT_EQ(quad.commands()[0].index_count, 30u) << c.what;
        EXPECT_NEAR(covered_area(quad), covered_area(polygon), 1e-3f * covered_area(polygon)) << c.what;
    }
}

TEST(DrawList, TilingRepeatsWholeAndCutTiles) {
    auto tex = Texture::create(10, 10);
    DrawList l;
    l.draw_texture_rect(tex, {0, 0, 25, 10}, true);
    ASSERT_EQ(l.vertices().size(), 12u);  // 10 + 10 + 5 wide
    EXPECT_EQ(l.vertices()[8].position, (Vec2{20, 0}));
    EXPECT_EQ(l.vertices()[10].uv, (Vec2{0.5f, 1.0f}));  // the cut tile shows half the texture
}

TEST(DrawList, RunsSplitOnlyWhenTheTextureChanges) {
    auto a = Texture::create(8, 8), b = Texture::create(8, 8);
    DrawList l;
    l.draw_texture(a, {0, 0});
    l.draw_texture(a, {8, 0});
    l.draw_texture(b, {16, 0});
    l.draw_rect({0, 0, 1, 1}, {});
    l.draw_circle({0, 0}, 3, {});
    l.draw_polyline(std::vector<Vec2>{{0, 0}, {5, 5}, {9, 0}}, {}, 2.0f, true);
    ASSERT_EQ(l.commands().size(), 3u);
    // Each run owns the vertices from its first up to the next run's first, and names no others:
    // the renderer remaps and places a run's vertices as one range.
    for (size_t c = 0; c < l.commands().size(); ++c) {
        const auto& cmd = l.commands()[c];
        const uint32_t end = c + 1 < l.commands().size() ? l.commands()[c + 1].first_vertex
                                                         : static_cast<uint32_t>(l.vertices().size());
        EXPECT_LT(cmd.first_vertex, end) << c;
        for (uint32_t i = 0; i < cmd.index_count; ++i) {
            const uint32_t v = l.indices()[cmd.first_index + i];
            EXPECT_TRUE(v >= cmd.first_vertex && v < end) << "run " << c << " index " << i;
        }
    }
    EXPECT_EQ(l.commands()[0].first_vertex, 0u);
    EXPECT_EQ(l.commands()[1].first_vertex, 8u);
    l.clear();
    EXPECT_TRUE(l.is_empty());
    EXPECT_TRUE(l.commands().empty());
}

// A kept recording drawn by many lists (a key tag on every note) is shared, not copied; a list that
// draws more, holds something already or has a transform set gets the same triangles as a copy.
TEST(DrawList, ARecordingIsSharedUntilTheListDrawsMore) {
    auto page = Texture::create(8, 8);
    auto rec = std::make_shared<DrawList>();
    rec->draw_rect({0, 0, 4, 2}, Color{1, 0, 0, 1});
    rec->draw_texture(page, {10, 0});
    const std::vector<Vertex> drawn(rec->vertices().begin(), rec->vertices().end());
    const std::vector<uint32_t> indices(rec->indices().begin(), rec->indices().end());
    const auto same_as_drawn = [&](const DrawList& l, size_t from_vertex, Vec2 offset) {
        for (size_t i = 0; i < drawn.size(); ++i) {
            const Vertex& v = l.vertices()[from_vertex + i];
            EXPECT_EQ(v.position, drawn[i].position + offset) << i;
            EXPECT_EQ(v.uv, drawn[i].uv) << i;
        }
    };

    DrawList shared;
    shared.draw_recording(rec);
    EXPECT_TRUE(shared.is_shared());
    EXPECT_EQ(shared.vertices().data(), rec->vertices().data());
    EXPECT_EQ(shared.indices().data(), rec->indices().data());
    ASSERT_EQ(shared.commands().size(), 2u);
    EXPECT_EQ(shared.commands()[1].texture, page);
    DrawList chained;  // a list sharing a list that shares reads the recording itself
    chained.draw_recording(std::make_shared<DrawList>(shared));
    EXPECT_EQ(chained.vertices().data(), rec->vertices().data());

    // Drawing more takes a copy first: the recording stays as it was.
    shared.draw_rect({0, 0, 1, 1}, Color{0, 1, 0, 1});
    EXPECT_FALSE(shared.is_shared());
    EXPECT_NE(shared.vertices().data(), rec->vertices().data());
    EXPECT_GT(shared.vertices().size(), drawn.size());
    same_as_drawn(shared, 0, {});
    EXPECT_EQ(rec->vertices().size(), drawn.size());
    EXPECT_EQ(std::vector<uint32_t>(rec->indices().begin(), rec->indices().end()), indices);

    DrawList moved, after;
    moved.draw_set_transform({5, 7});
    moved.draw_recording(rec);
    EXPECT_FALSE(moved.is_shared());
    same_as_drawn(moved, 0, {5, 7});
    after.draw_rect({0, 0, 1, 1}, Color{0, 0, 1, 1});
    const size_t before = after.vertices().size();
    after.draw_recording(rec);
    EXPECT_FALSE(after.is_shared());
    same_as_drawn(after, before, {});
    EXPECT_EQ(after.indices().size(), 6 + indices.size());

    shared.draw_recording(rec);
    shared.clear();
    chained.clear();
    EXPECT_TRUE(chained.is_empty());
    EXPECT_FALSE(chained.is_shared());
    EXPECT_TRUE(chained.commands().empty());
}

TEST(DrawList, BadInputRecordsNothingAndNeverReadsPastBuffers) {
    DrawList l;
    const Vec2 one[1] = {{0, 0}};
    l.draw_polyline(one, {});
    l.draw_colored_polygon(std::span<const Vec2>(one, 1), {});
    l.draw_arc({0, 0}, 5, 0, 1, 1, {});
    l.draw_circle({0, 0}, -1, {});
    l.draw_texture(nullptr, {0, 0});
    l.draw_texture_rect(Texture::create(0, 0), {0, 0, 4, 4});
    EXPECT_EQ(l.indices().size(), 0u);
    const Vertex v[3] = {};
    const uint32_t idx[6] = {0, 1, 2, 0, 1, 9};  // the second triangle points outside
    l.draw_triangles(nullptr, v, idx);
    EXPECT_EQ(l.indices().size(), 3u);
}

}  // namespace
}  // namespace qv
