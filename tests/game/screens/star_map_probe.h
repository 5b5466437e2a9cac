#pragma once
// Reads the song map's layout, clock and node records; its public face stays its signal and commands.
#include <vector>

#include "game/screens/menu/star_map.h"

namespace qv {

struct StarMapProbe {
    using NumberPlace = StarMap::NumberPlace;

    // Layout arithmetic.
    static MapBand band_for(float height, bool touch, float bottom_limit) {
        return StarMap::band_for(height, touch, bottom_limit);
    }
    static void layout_for(int count, Vec2 size, float inset_right, const MapBand& band,
                           std::vector<Vec2>& out) {
        StarMap::layout_for(count, size, inset_right, band, out);
    }
    static Rect2 number_rect(Vec2 p, float s, bool selected, NumberPlace place) {
        return StarMap::number_rect(p, s, selected, place);
    }
    static std::vector<MapStar> make_stars() { return StarMap::make_stars(); }
    static Image bake_stars(const std::vector<MapStar>& stars) { return StarMap::bake_stars(stars); }
    static int baked_columns(const std::vector<MapStar>& stars) { return StarMap::baked_columns(stars); }

    // One map's state.
    static int selected_index(const StarMap& m) { return m._selected_index; }
    static int node_count(const StarMap& m) { return m.node_count(); }
    static float design_scale(const StarMap& m) { return m.design_scale(); }
    static NumberPlace number_place(const StarMap& m) { return m.number_place(); }
    static void node_layout(const StarMap& m, std::vector<Vec2>& out) { m.node_layout(out); }
    static Vec2 project(const StarMap& m, Vec2 design_point, int index) {
        return m.project(design_point, index);
    }
    static double elapsed(const StarMap& m) { return m._t; }
    static int hovered(const StarMap& m) { return m._hovered; }
    static float hover_glow(const StarMap& m, int index) { return m.hover_glow(index); }
    static int travel_from(const StarMap& m) { return m._travel_from; }
    static float travel_t(const StarMap& m) { return m._travel_t; }
    static float select_flash(const StarMap& m) { return m._select_flash; }
    static const std::vector<NodeInfo>& node_infos(const StarMap& m) { return m._node_info; }
    static NodeInfo node_info(const StarMap& m, int index) { return m.node_info(index); }
    static uint64_t redraw_requests(const StarMap& m) { return m._redraw_requests; }
    static int star_bakes(const StarMap& m) { return m._star_bakes; }
    static const std::shared_ptr<Texture>& star_texture(const StarMap& m) { return m._star_tex; }
    // The picture holding the shapes of the nodes that are not selected (null before the first
    // redraw), and how many cells have been drawn into it so far.
    static const std::shared_ptr<Texture>& node_sprites(const StarMap& m) { return m._sprites.atlas; }
    static uint64_t sprite_draws(const StarMap& m) { return m._sprite_draws; }
    static const std::vector<std::shared_ptr<Texture>>& node_cells(const StarMap& m) {
        return m._sprites.cells;
    }
    // The cells of the twinkling stars in that picture, by star, and how many have been drawn.
    static const std::vector<std::shared_ptr<Texture>>& star_cells(const StarMap& m) {
        return m._sprites.star_cells;
    }
    static uint64_t star_sprite_draws(const StarMap& m) { return m._star_sprite_draws; }
    // The cell of the selected node's still shapes, and how often it has been drawn.
    static const std::shared_ptr<Texture>& selected_cell(const StarMap& m) { return m._sprites.selected; }
    static uint64_t selected_sprite_draws(const StarMap& m) { return m._selected_sprite_draws; }
    static const std::vector<MapStar>& stars(const StarMap& m) { return m._stars; }
};

}  // namespace qv
