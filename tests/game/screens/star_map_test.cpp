#include "game/screens/menu/star_map.h"
#include "game/data/palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "game/screens/menu_fixture.h"
#include "game/screens/star_map_probe.h"
#include "platform/render/glyph_cache.h"

namespace qv {
namespace {

using test::MenuWorld;

// A map alone, filling a host of the given size.
struct MapWorld : MenuWorld {
    explicit MapWorld(int songs, Vec2 size = {1920, 1080}, bool touch = false)
        : MenuWorld(songs, size, touch) {
        auto h = std::make_unique<Control>("Host");
        h->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        host = tree->root()->add(std::move(h));
        auto m = std::make_unique<StarMap>(services.data());
        m->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        map = host->add(std::move(m));
        map->sector_selected.connect_unowned([this](int i) { emitted.push_back(i); });
        frames(1, 0.0);
    }
    StarMap* map = nullptr;
    std::vector<int> emitted;
};

TEST(StarMapLayout, TwentyFiveSongsFollowTheWorkedExample) {
    std::vector<Vec2> pts;
    StarMapProbe::layout_for(25, {1920, 1080}, 0, StarMapProbe::band_for(1080, false, 0), pts);
    ASSERT_EQ(pts.size(), 25u);
    const float xs[7] = {186, 329, 472, 615, 758, 901, 1044};
    const float ys[4] = {252, 410, 568, 726};
    for (int i = 0; i < 25; ++i) {
        const int row = i / 7;
        const int col = row % 2 == 0 ? i % 7 : 6 - i % 7;
        EXPECT_NEAR(pts[static_cast<size_t>(i)].x, xs[col], 0.01f) << "node " << i;
        EXPECT_NEAR(pts[static_cast<size_t>(i)].y, ys[row], 0.01f) << "node " << i;
    }
    // The last four stand at columns 6, 5, 4, 3 of the bottom row.
    EXPECT_NEAR(pts[21].x, 1044, 0.01f);
    EXPECT_NEAR(pts[24].x, 615, 0.01f);
}

TEST(StarMapLayout, EightSongsUseTheDesignPointsAndNineSwitchToTheGrid) {
    const MapBand band = StarMapProbe::band_for(1080, false, 0);
    std::vector<Vec2> pts;
    StarMapProbe::layout_for(8, {1920, 1080}, 0, band, pts);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(pts[i].x, StarMap::NODE_POINTS[i].x);
        EXPECT_NEAR(pts[i].y, 252 + 474 * (StarMap::NODE_POINTS[i].y - 286) / 440, 0.01f);
    }
    StarMapProbe::layout_for(9, {1920, 1080}, 0, band, pts);
    ASSERT_EQ(pts.size(), 9u);
    const float rows[3] = {252, 410, 568};  // three columns, the bottom row (726) stays empty
    const float cols[3] = {186, 615, 1044};
    for (int i = 0; i < 9; ++i) {
        const int row = i / 3, col = row % 2 == 0 ? i % 3 : 2 - i % 3;
        EXPECT_NEAR(pts[static_cast<size_t>(i)].y, rows[row], 0.01f);
        EXPECT_NEAR(pts[static_cast<size_t>(i)].x, cols[col], 0.01f);
    }
}

TEST(StarMapLayout, BandLimits) {
    struct Case {
        float h;
        bool touch;
        float limit;
        float top, bottom;
    } cases[] = {
        {1080, false, 0, 252, 726},   {720, true, 462.7f, 258, 422.7f},  // the touch layout's limit wins
        {720, false, 0, 240, 458},     // a short desktop map keeps its minimum top
        {400, false, 0, 240, 241},     // bottom above top collapses to one pixel
        {1080, true, 2000, 286, 726},  // a limit below the band changes nothing
    };
    for (const Case& c : cases) {
        const MapBand b = StarMapProbe::band_for(c.h, c.touch, c.limit);
        EXPECT_NEAR(b.top, c.top, 0.01f) << c.h << " " << c.touch;
        EXPECT_NEAR(b.bottom, c.bottom, 0.01f) << c.h << " " << c.touch;
    }
    // The inset narrows the x range, never below 480 px.
    std::vector<Vec2> pts;
    StarMapProbe::layout_for(8, {600, 1080}, 400, StarMapProbe::band_for(1080, false, 0), pts);
    EXPECT_FLOAT_EQ(pts[0].x, 214 * 480.0f / 1920.0f);
}

float distance_to_rect(Vec2 c, const Rect2& r) {
    const Vec2 near{std::clamp(c.x, r.position.x, r.end().x), std::clamp(c.y, r.position.y, r.end().y)};
    return near.distance_to(c);
}

// On the menu's own map (with the inset and bottom limit of its layout), no node number may stand on
// a node: not on its own ring, not within another node's ring or rank badge, whatever the hover glow
// and the bob of the two. The short band of the touch layout moves them; the desktop keeps its place.
TEST(StarMapLayout, NumbersStayClearOfEveryNode) {
    struct Case {
        Vec2 size;
        bool touch;
        int songs;
        StarMap::NumberPlace place;
    } cases[] = {{{1600, 720}, true, 25, StarMap::NumberPlace::UpperLeft},
                 {{1280, 720}, true, 25, StarMap::NumberPlace::UpperLeft},
                 {{1280, 960}, true, 25, StarMap::NumberPlace::Above},
                 {{1600, 720}, true, 8, StarMap::NumberPlace::Above},
                 {{1920, 1080}, false, 25, StarMap::NumberPlace::Above},
                 {{1280, 720}, false, 25, StarMap::NumberPlace::Above}};
    for (const Case& c : cases) {
        MenuWorld w(c.songs, c.size, c.touch);
        for (int i = 0; i < c.songs; ++i)
            w.data->records().save_best("HD", w.result(900000, 95.0), i);  // every badge
        MenuScreen& m = *w.open_menu();
        w.frames(2);
        const StarMap& map = *MenuScreenProbe::map(m);
        std::vector<Vec2> nodes;
        StarMapProbe::node_layout(map, nodes);
        const float s = StarMapProbe::design_scale(map);
        const std::string name = (c.touch ? "touch " : "desktop ") + std::to_string(int(c.size.x)) + "x" +
                                 std::to_string(int(c.size.y)) + " " + std::to_string(c.songs);
        EXPECT_EQ(StarMapProbe::number_place(map), c.place) << name;
        const float ring = (15.5f + 3.5f) * s, bob = 2 * 3.0f * s, badge = 9.5f * s;
        for (size_t i = 0; i < nodes.size(); ++i)
            for (bool selected : {false, true}) {
                const Rect2 num =
                    StarMapProbe::number_rect(nodes[i], s, selected, StarMapProbe::number_place(map));
                EXPECT_GE(distance_to_rect(nodes[i], num), ring)
                    << name << " node " << i << " on its own ring";
                for (size_t j = 0; j < nodes.size(); ++j) {
                    if (j == i) continue;
                    EXPECT_GE(distance_to_rect(nodes[j], num), ring + bob)
                        << name << " node " << i << " on " << j;
                    EXPECT_GE(distance_to_rect(nodes[j] + Vec2(20, -18) * s, num), badge + bob)
                        << name << " node " << i << " on the badge of " << j;
                }
            }
    }
}

TEST(StarMapSelection, IndicesWrapAndTravelStartsFromTheOldDestination) {
    MapWorld w(25);
    StarMap& m = *w.map;
    ASSERT_EQ(StarMapProbe::node_count(m), 25);
    m.set_selected(-1, false);
    EXPECT_EQ(StarMapProbe::selected_index(m), 24);
    m.set_selected(25, false);
    EXPECT_EQ(StarMapProbe::selected_index(m), 0);
    EXPECT_EQ(StarMapProbe::travel_from(m), -1);

    m.set_selected(3);
    EXPECT_EQ(StarMapProbe::travel_from(m), 0);
    w.frames(12);  // 0.2 s
    EXPECT_GT(StarMapProbe::travel_t(m), 0.3f);
    m.set_selected(7);
    EXPECT_EQ(StarMapProbe::travel_from(m), 3) << "from the first destination, not the moving light";
    EXPECT_FLOAT_EQ(StarMapProbe::travel_t(m), 0.0f);
    w.frames(29);  // 0.483 s: a travel lasts 1 / 2.1 s
    EXPECT_EQ(StarMapProbe::travel_from(m), -1);
    EXPECT_FLOAT_EQ(StarMapProbe::travel_t(m), 1.0f);

    m.set_selected(9);
    m.set_selected(9);  // the same node again during the travel cancels it
    EXPECT_EQ(StarMapProbe::travel_from(m), -1);
    EXPECT_FLOAT_EQ(StarMapProbe::select_flash(m), 1.0f);
    w.frames(60);
    EXPECT_FLOAT_EQ(StarMapProbe::select_flash(m), 0.0f);
}

TEST(StarMapInput, PressRadiusIsWiderThanHoverAndTheLowerIndexWins) {
    MapWorld w(25);
    StarMap& m = *w.map;
    std::vector<Vec2> pts;
    m.projected_nodes(pts);
    const Vec2 near5 = pts[5] + Vec2(0, 57);  // between the hover (54) and press (60) radii
    w.pointer(InputKind::MouseMotion, near5);
    EXPECT_EQ(StarMapProbe::hovered(m), -1);
    w.click_at(near5);
    ASSERT_EQ(w.emitted.size(), 1u);
    EXPECT_EQ(w.emitted[0], 5);

    // Squeeze the columns together: nodes 0 and 1 are both within reach, the nearer one is 1.
    m.content_inset_right = 1920 - 480;
    m.projected_nodes(pts);
    ASSERT_LT(pts[0].distance_to(pts[1]), 60.0f);
    const Vec2 press = pts[0] + (pts[1] - pts[0]) * 0.8f;
    w.click_at(press);
    ASSERT_EQ(w.emitted.size(), 2u);
    EXPECT_EQ(w.emitted[1], 0);
    // Away from every node: consumed, nothing emitted.
    w.click_at({1800, 1000});
    EXPECT_EQ(w.emitted.size(), 2u);
}

TEST(StarMapInput, HoverGlowsAndLiftsTheNodeUnderThePointer) {
    MapWorld w(8);
    StarMap& m = *w.map;
    std::vector<Vec2> before;
    m.projected_nodes(before);
    w.pointer(InputKind::MouseMotion, before[2]);
    EXPECT_EQ(StarMapProbe::hovered(m), 2);
    EXPECT_EQ(m.get_cursor_shape({}), CursorShape::PointingHand);
    w.frames(11);  // about 0.17 s
    EXPECT_FLOAT_EQ(StarMapProbe::hover_glow(m, 2), 1.0f);
    EXPECT_FLOAT_EQ(StarMapProbe::hover_glow(m, 1), 0.0f);
    std::vector<Vec2> design;
    StarMapProbe::node_layout(m, design);
    const float bob = std::sin(0.75f * static_cast<float>(StarMapProbe::elapsed(m)) + 1.3f * 2) * 3.0f;
    EXPECT_NEAR(StarMapProbe::project(m, design[2], 2).y, design[2].y + bob - 7.0f, 0.01f);
    w.pointer(InputKind::MouseMotion, {1800, 1000});
    EXPECT_EQ(StarMapProbe::hovered(m), -1);
}

TEST(StarMapClock, RedrawsAreCappedAtSixtyPerSecond) {
    struct Case {
        double dt;
        int frames;
        int expected;
    } cases[] = {{1.0 / 240.0, 240, 60}, {1.0 / 60.0, 60, 60}, {1.0 / 30.0, 30, 30}};
    for (const Case& c : cases) {
        MapWorld w(8);
        const uint64_t start = StarMapProbe::redraw_requests(*w.map);
        w.frames(c.frames, c.dt);
        EXPECT_NEAR(static_cast<double>(StarMapProbe::redraw_requests(*w.map) - start), c.expected, 1.0)
            << c.dt;
    }
}

TEST(StarMapStars, SeededFieldIsBakedOnceWithAFixedColour) {
    const std::vector<MapStar> a = StarMapProbe::make_stars(), b = StarMapProbe::make_stars();
    ASSERT_EQ(a.size(), 64u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].p.x, b[i].p.x);
        EXPECT_GE(a[i].p.x, 0.0f);
        EXPECT_LE(a[i].p.x, 0.62f);
        EXPECT_GE(a[i].a, 0.1f);
        EXPECT_LE(a[i].a, 0.62f);
        EXPECT_GE(a[i].r, 0.5f);
        EXPECT_LE(a[i].r, 1.7f);
    }
    const Image img = StarMapProbe::bake_stars(a);
    ASSERT_EQ(img.width(), 960);
    ASSERT_EQ(img.height(), 540);
    const MapStar& s = a[30];
    const Color c = img.get_pixel(static_cast<int>(s.p.x * 960), static_cast<int>(s.p.y * 540));
    EXPECT_GE(c.a, s.a - 0.01f);
    EXPECT_NEAR(c.r, 0.72f, 0.01f);
    EXPECT_NEAR(c.b, 1.0f, 0.01f);
    // Only stars 20 and up are baked: nothing of the image lies right of 62 %.
    for (int y = 0; y < 540; y += 7) EXPECT_EQ(img.get_pixel(700, y).a, 0.0f);

    // The picture is laid only over the columns that hold stars, at the scale of the whole map.
    const int columns = StarMapProbe::baked_columns(a);
    ASSERT_LT(columns, 620);
    float ink = 0.0f;
    for (int y = 0; y < 540; ++y) {
        for (int x = columns - 1; x < 960; ++x) ASSERT_EQ(img.get_pixel(x, y).a, 0.0f) << x << "," << y;
        for (int x = columns - 6; x < columns - 1; ++x) ink = std::max(ink, img.get_pixel(x, y).a);
    }
    EXPECT_GT(ink, 0.0f) << "the last columns laid hold a star";

    MapWorld w(8);
    {
        GlyphCache glyphs;
        const DrawList& list = w.map->update_draw_list(1.0f, true, {}, nullptr, &glyphs);
        const DrawList::Command* laid = nullptr;
        for (const DrawList::Command& c : list.commands())
            if (c.texture == StarMapProbe::star_texture(*w.map)) laid = &c;
        ASSERT_NE(laid, nullptr);
        float right = 0.0f, right_u = 0.0f;
        for (uint32_t v = laid->first_vertex; v < laid->first_vertex + 4; ++v)
            right = std::max(right, list.vertices()[v].position.x),
            right_u = std::max(right_u, list.vertices()[v].uv.x);
        EXPECT_FLOAT_EQ(right, 1920.0f * static_cast<float>(columns) / 960.0f);
        EXPECT_FLOAT_EQ(right_u, static_cast<float>(columns) / 960.0f);
    }
    auto owned = w.host->remove_child(w.map);
    w.host->add_child(std::move(owned));
    w.frames(1);
    EXPECT_EQ(StarMapProbe::star_bakes(*w.map), 1);
}

TEST(StarMapNodes, InfoFollowsTheCatalogueSettingsAndFallbacks) {
    MapWorld w(3);
    StarMap& m = *w.map;
    ASSERT_EQ(StarMapProbe::node_count(m), 8);
    EXPECT_EQ(StarMapProbe::node_infos(m)[0].number, "01");
    EXPECT_EQ(StarMapProbe::node_infos(m)[0].sector, "Nebula 0");
    EXPECT_EQ(StarMapProbe::node_infos(m)[0].label, "SECTOR 01 · Nebula 0");
    EXPECT_EQ(StarMapProbe::node_infos(m)[6].number, "03") << "a node past the last song repeats it";
    EXPECT_TRUE(StarMapProbe::node_infos(m)[6].rank.empty());
    EXPECT_FLOAT_EQ(StarMapProbe::node_infos(m)[6].rank_color.a, 0.25f);
    EXPECT_EQ(StarMapProbe::node_info(m, 99).number, "100");
    EXPECT_TRUE(StarMapProbe::node_info(m, 99).label.empty());

    w.data->records().save_best("HD", w.result(990000, 99.1, true, false, "S"), 1);
    EXPECT_EQ(StarMapProbe::node_infos(m)[1].rank, "S") << "progress_changed rebuilds the records";
    w.data->settings().set_setting(SettingKey::ThemeColor, "琥珀");
    for (const NodeInfo& n : StarMapProbe::node_infos(m))
        EXPECT_EQ(n.accent.to_rgba8(), palette::GOLD.to_rgba8());

    MapWorld none(0);
    EXPECT_EQ(StarMapProbe::node_count(*none.map), 8);
    EXPECT_EQ(StarMapProbe::node_infos(*none.map)[4].number, "05");
    EXPECT_TRUE(StarMapProbe::node_infos(*none.map)[4].sector.empty());
    none.click_at([&] {
        std::vector<Vec2> p;
        none.map->projected_nodes(p);
        return p[4];
    }());
    EXPECT_EQ(none.emitted, std::vector<int>{4});
}

// The shapes of the nodes that are not selected come from one picture, a cell per node, drawn once
// and again only for a node whose look changed: its hover glow, its rank, the accent; a node that
// stops being the selected one gets its cell then.
TEST(StarMapSprites, NodesAreLaidFromCellsDrawnOnlyWhenTheyChange) {
    MapWorld w(25);
    StarMap& m = *w.map;
    m.set_selected(3, false);
    GlyphCache glyphs;
    const auto record = [&]() -> const DrawList& {
        return m.update_draw_list(1.0f, true, {}, nullptr, &glyphs);
    };
    const auto cells_laid = [&] {
        const DrawList& list = record();
        int n = 0;
        const auto& cells = StarMapProbe::node_cells(m);
        for (const DrawList::Command& c : list.commands())
            n += c.texture && std::find(cells.begin(), cells.end(), c.texture) != cells.end();
        return n;
    };
    EXPECT_EQ(cells_laid(), 24) << "every node but the selected one";
    ASSERT_TRUE(StarMapProbe::node_sprites(m));
    EXPECT_EQ(StarMapProbe::sprite_draws(m), 24u);
    // The cell of a plain node holds its bright core at the centre and nothing at its corners.
    const Image& atlas = StarMapProbe::node_sprites(m)->image();
    const int cell = atlas.width() / 5;
    EXPECT_GT(atlas.get_pixel(cell / 2, cell / 2).a, 0.6f);
    EXPECT_EQ(atlas.get_pixel(1, cell - 2).a, 0.0f);
    // A steady map only moves its nodes: no cell is drawn again, and few vertices go out.
    w.frames(30);
    EXPECT_EQ(cells_laid(), 24);
    EXPECT_EQ(StarMapProbe::sprite_draws(m), 24u);
    EXPECT_LT(record().vertices().size(), 4000u) << "the shapes themselves take about 10,000";

    // The theme colour redraws the cells of the nodes whose colour it changes (all but the selected
    // node 4 and those already in that colour).
    uint64_t recoloured = 0;
    for (int i = 0; i < 25; ++i)
        recoloured += i != 4 && StarMapProbe::node_infos(m)[static_cast<size_t>(i)].accent.to_rgba8() !=
                                    palette::GOLD.to_rgba8();
    ASSERT_GT(recoloured, 12u);
    struct Change {
        const char* what;
        std::function<void()> make;
        uint64_t cells;  // drawn again
    } changes[] = {
        {"hover on node 5, until its glow is full",
         [&] {
             std::vector<Vec2> p;
             m.projected_nodes(p);
             w.pointer(InputKind::MouseMotion, p[5]);
         },
         0},
        {"a new rank on node 9",
         [&] { w.data->records().save_best("HD", w.result(990000, 99.1, true, false, "S"), 9); }, 1},
        {"another selection", [&] { m.set_selected(4, false); }, 1},
        {"a theme colour for every node",
         [&] { w.data->settings().set_setting(SettingKey::ThemeColor, "琥珀"); }, recoloured},
    };
    for (const Change& c : changes) {
        const uint64_t before = StarMapProbe::sprite_draws(m);
        c.make();
        if (c.cells == 0) {
            // One cell a frame while the glow rises, then none.
            for (int f = 0; f < 14; ++f) {
                w.frames(1);
                cells_laid();
            }
            const uint64_t rising = StarMapProbe::sprite_draws(m) - before;
            EXPECT_GE(rising, 9u) << c.what;
            EXPECT_LE(rising, 12u) << c.what;
            w.frames(5);
            cells_laid();
            EXPECT_EQ(StarMapProbe::sprite_draws(m) - before, rising) << c.what;
            continue;
        }
        w.frames(1);
        EXPECT_EQ(cells_laid(), 24) << c.what;
        EXPECT_EQ(StarMapProbe::sprite_draws(m) - before, c.cells) << c.what;
    }
}

// The twinkling stars are laid from cells of the same picture, one per star, each drawn once with
// the star's disc at full strength where the star sits within its window pixel; the twinkle is the
// tint each cell is laid with, and a star whose twinkle is dark is left out.
TEST(StarMapSprites, TwinklingStarsAreLaidFromCellsDrawnOnceAndTintedByTheirTwinkle) {
    MapWorld w(25);
    StarMap& m = *w.map;
    GlyphCache glyphs;
    const std::vector<MapStar>& stars = StarMapProbe::stars(m);
    ASSERT_EQ(stars.size(), 64u);
    int checked = 0, dark = 0;
    // Ten seconds: every star lights up at least once.
    for (int frame = 0; frame < 200; ++frame) {
        w.frames(3);
        const DrawList& list = m.update_draw_list(1.0f, true, {}, nullptr, &glyphs);
        const auto& cells = StarMapProbe::star_cells(m);
        ASSERT_EQ(cells.size(), 20u);
        const float t = static_cast<float>(StarMapProbe::elapsed(m));
        for (int k = 0; k < 20; ++k) {
            const MapStar& st = stars[static_cast<size_t>(k)];
            const float alpha = st.a * (0.42f + 0.58f * std::sin(st.sp * t + st.ph));
            const DrawList::Command* laid = nullptr;
            for (const DrawList::Command& c : list.commands())
                if (c.texture == cells[static_cast<size_t>(k)]) laid = &c;
            if (alpha <= 0.0f) {
                EXPECT_EQ(laid, nullptr) << "star " << k << " is dark";
                ++dark;
                continue;
            }
            ASSERT_NE(laid, nullptr) << "star " << k;
            const Vertex& v = list.vertices()[laid->first_vertex];
            EXPECT_NEAR(v.color.a, alpha, 1e-5f) << "star " << k;
            // The cell lies on the pixel grid, its star where the star is.
            const Vec2 at{st.p.x * 1920.0f, st.p.y * 1080.0f};
            const float side = static_cast<float>(cells[static_cast<size_t>(k)]->width());
            EXPECT_EQ(v.position.x, std::floor(v.position.x));
            EXPECT_EQ(v.position.y, std::floor(v.position.y));
            EXPECT_NEAR(v.position.x + side / 2.0f, std::floor(at.x), 0.5f) << "star " << k;
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
    EXPECT_GT(dark, 0) << "some stars go dark for part of their cycle";
    EXPECT_EQ(StarMapProbe::star_sprite_draws(m), 20u) << "each star's cell is drawn once";

    // Each cell holds its star's disc in the star colour, centred where the star falls inside its
    // pixel, and nothing in its corners.
    const Image& atlas = StarMapProbe::node_sprites(m)->image();
    const int node_cell = StarMapProbe::node_cells(m)[0]->width();
    const int side = StarMapProbe::star_cells(m)[0]->width();
    const int top = (25 + 4) / 5 * node_cell;
    for (int k = 0; k < 20; ++k) {
        const int x0 = k % (atlas.width() / side) * side, y0 = top + k / (atlas.width() / side) * side;
        double sum = 0, sx = 0, sy = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const Color c = atlas.get_pixel(x0 + x, y0 + y);
                sum += c.a, sx += c.a * (x + 0.5), sy += c.a * (y + 0.5);
                if (c.a > 0.3f) {
                    EXPECT_NEAR(c.r, 0.72f, 0.01f);
                    EXPECT_NEAR(c.g, 0.9f, 0.01f);
                }
            }
        EXPECT_EQ(atlas.get_pixel(x0, y0).a, 0.0f);
        EXPECT_EQ(atlas.get_pixel(x0 + side - 1, y0 + side - 1).a, 0.0f);
        const MapStar& st = stars[static_cast<size_t>(k)];
        const Vec2 at{st.p.x * 1920.0f, st.p.y * 1080.0f};
        ASSERT_GT(sum, 0.5) << "star " << k;
        EXPECT_NEAR(sx / sum, side / 2 + (at.x - std::floor(at.x)), 0.08) << "star " << k;
        EXPECT_NEAR(sy / sum, side / 2 + (at.y - std::floor(at.y)), 0.08) << "star " << k;
    }
}

// The selected node's still shapes (its inner disc, orbit, crosshair, glow, ring, core, halo and
// badge) are laid from a cell of their own once they have held still a frame; its beat, expanding
// ring, satellite and turning square are drawn every time. While it flashes after a selection, and
// while its glow changes, it is drawn as usual.
TEST(StarMapSprites, TheSelectedNodesStillShapesAreLaidFromACellOnceTheyHoldStill) {
    MapWorld w(25);
    StarMap& m = *w.map;
    GlyphCache glyphs;
    const auto laid = [&] {
        const DrawList& list = m.update_draw_list(1.0f, true, {}, nullptr, &glyphs);
        int n = 0;
        for (const DrawList::Command& c : list.commands())
            n += c.texture && c.texture == StarMapProbe::selected_cell(m);
        return n;
    };
    const auto triangles = [&] {
        return m.update_draw_list(1.0f, true, {}, nullptr, &glyphs).indices().size() / 3;
    };
    m.set_selected(3, true);
    w.frames(1);
    EXPECT_EQ(laid(), 0) << "flashing";
    w.frames(60);  // the flash is over, the travel too
    ASSERT_EQ(StarMapProbe::select_flash(m), 0.0f);
    EXPECT_EQ(laid(), 1);
    EXPECT_EQ(StarMapProbe::selected_sprite_draws(m), 1u);
    const size_t from_cell = triangles();
    // The cell holds the orbit 76 px out (a faint ring) and the bright core at its centre.
    const Image& atlas = StarMapProbe::node_sprites(m)->image();
    const int side = StarMapProbe::selected_cell(m)->width();
    const int top = atlas.height() - 2 - side, mid = side / 2;
    EXPECT_GT(atlas.get_pixel(mid, top + mid).a, 0.8f);
    float orbit = 0.0f;
    for (int x = mid + 74; x <= mid + 78; ++x) orbit = std::max(orbit, atlas.get_pixel(x, top + mid).a);
    EXPECT_GT(orbit, 0.1f);
    EXPECT_EQ(atlas.get_pixel(mid + 60, top + mid + 40).a, 0.0f);
    EXPECT_EQ(atlas.get_pixel(0, top).a, 0.0f);
    for (int f = 0; f < 30; ++f) {
        w.frames(1);
        EXPECT_EQ(laid(), 1);
    }
    EXPECT_EQ(StarMapProbe::selected_sprite_draws(m), 1u) << "a node that holds still keeps its cell";

    // Hover: drawn as usual while the glow rises, then the cell again, drawn once more.
    std::vector<Vec2> p;
    m.projected_nodes(p);
    w.pointer(InputKind::MouseMotion, p[3]);
    w.frames(1);
    EXPECT_EQ(laid(), 0) << "glowing";
    EXPECT_GT(triangles(), from_cell + 500) << "drawn as usual, the still shapes are some 600 triangles";
    for (int f = 0; f < 20; ++f) {
        w.frames(1);
        laid();
    }
    EXPECT_EQ(laid(), 1);
    EXPECT_EQ(StarMapProbe::selected_sprite_draws(m), 2u);

    // Another selection flashes the new node, then lays it from the cell in its own look.
    m.set_selected(9, false);
    w.frames(1);
    EXPECT_EQ(laid(), 0);
    for (int f = 0; f < 60; ++f) {
        w.frames(1);
        laid();
    }
    EXPECT_EQ(laid(), 1);
    EXPECT_EQ(StarMapProbe::selected_sprite_draws(m), 3u);
}

}  // namespace
}  // namespace qv
