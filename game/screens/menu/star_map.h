#pragma once
// StarMap: the drawn map of the songs behind the menu. Every song is a node on a dashed path; the
// selected node is ringed and a selection change sends a light from the old node to the new one. A
// left press on a node asks for that song (`sector_selected`); the owner decides and calls
// `set_selected`. Decorative stars (most baked once into a texture), a faint grid, path lights and a
// comet move on the map's own clock; redraws are capped at about 60 per second.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/services/game_data_parts.h"
#include "platform/core/color.h"
#include "platform/core/vec2.h"
#include "platform/render/draw_list.h"
#include "platform/render/image.h"
#include "platform/render/soft_rasterizer.h"
#include "platform/scene/signal.h"
#include "platform/text/text_paragraph.h"
#include "platform/ui/control.h"

namespace qv {

class Font;
class Texture;

// One decorative star; `p` is a fraction of the map's size (x only over the left 62 %).
struct MapStar {
    Vec2 p;
    float a = 0.0f;   // peak opacity
    float r = 0.0f;   // radius at design scale
    float ph = 0.0f;  // twinkle phase
    float sp = 0.0f;  // twinkle rate, radians per second
};

// What a node shows, read once from the catalogue and cached until the settings or records change.
struct NodeInfo {
    Color accent{1, 1, 1, 1};
    std::string rank;
    Color rank_color{1, 1, 1, 0.25f};
    std::string number;
    std::string sector;
    std::string label;
};

// The vertical range node rows are mapped into.
struct MapBand {
    float top = 0.0f;
    float bottom = 0.0f;
};

class StarMap : public Control {
  public:
    static constexpr std::array<Vec2, 8> NODE_POINTS = {
        {{214, 432}, {330, 566}, {440, 468}, {568, 620}, {686, 512}, {796, 648}, {912, 548}, {1030, 432}}};
    static constexpr int MIN_NODES = 8;
    static constexpr int STAR_COUNT = 64;
    static constexpr int TWINKLE_COUNT = 20;
    static constexpr int STAR_TEX_WIDTH = 960;
    static constexpr int STAR_TEX_HEIGHT = 540;
    static constexpr uint64_t STAR_SEED = 20261024;
    static constexpr float HOVER_RADIUS = 54.0f;
    static constexpr float PRESS_RADIUS = 60.0f;
    static constexpr double REDRAW_STEP = 1.0 / 60.0;

    // One star for each song of `data`'s catalogue.
    explicit StarMap(GameDataParts data);
    ~StarMap() override;
    [[nodiscard]] const char* class_name() const override { return "StarMap"; }

    // Set by the owner's layout.
    float content_inset_right = 0.0f;   // kept free at the right edge for the song card
    float content_bottom_limit = 0.0f;  // > 0: the node band ends 40 px above it

    Signal<int> sector_selected;

    void set_selected(int index, bool animate = true);
    void request_redraw();
    // Where the nodes stand in the map's own pixels, for a driver that aims at them.
    void projected_nodes(std::vector<Vec2>& out) const;

    // Where the node numbers stand: above their nodes, or at their upper left where the rows lie so
    // close (the touch layout's short band) that a number above would sit on the row above.
    enum class NumberPlace : uint8_t { Above, UpperLeft };
    // How far from its centre a node's ring reaches at full hover glow, and with the bob of it and a
    // neighbour in opposite phases; the numbers keep out of that reach of every other node.
    static constexpr float RING_REACH = 19.0f;
    static constexpr float NODE_REACH = RING_REACH + 6.0f;

    [[nodiscard]] CursorShape get_cursor_shape(Vec2 local) const override;

  protected:
    void _enter_tree() override;
    void _process(double delta) override;
    void _draw(DrawList& list) override;
    void _gui_input(const InputEvent& event) override;

  private:
    friend struct StarMapProbe;  // tests read the layout, the clock and the node records through it

    // Layout (pure arithmetic)
    [[nodiscard]] static MapBand band_for(float height, bool touch, float bottom_limit);
    [[nodiscard]] static float band_y(const MapBand& band, float design_y);
    // Node positions before the bob and the hover lift.
    static void layout_for(int count, Vec2 size, float inset_right, const MapBand& band,
                           std::vector<Vec2>& out);
    [[nodiscard]] static float design_scale_for(Vec2 size, bool touch);
    [[nodiscard]] static NumberPlace number_place_for(const std::vector<Vec2>& nodes, float s);
    // The box that a node's two digits take (their ink, generously), with the node at `p`.
    [[nodiscard]] static Rect2 number_rect(Vec2 p, float s, bool selected, NumberPlace place);
    [[nodiscard]] NumberPlace number_place() const;

    [[nodiscard]] int node_count() const { return _count; }
    [[nodiscard]] bool touch_mode() const;
    [[nodiscard]] float design_scale() const { return design_scale_for(size(), touch_mode()); }
    [[nodiscard]] MapBand band() const { return band_for(size().y, touch_mode(), content_bottom_limit); }
    void node_layout(std::vector<Vec2>& out) const;
    [[nodiscard]] Vec2 project(Vec2 design_point, int index) const;
    // The first node, in index order, whose projected position lies within radius x scale of `local`.
    [[nodiscard]] int node_at(Vec2 local, float radius) const;

    [[nodiscard]] float hover_glow(int index) const;
    [[nodiscard]] NodeInfo node_info(int index) const;  // a neutral record outside the list

    // The stars that the seed gives, and their baked picture (the same on every run).
    [[nodiscard]] static std::vector<MapStar> make_stars();
    [[nodiscard]] static Image bake_stars(const std::vector<MapStar>& stars);

    void rebuild_node_info();
    void draw_path(DrawList& list, float s);
    void draw_travel(DrawList& list, float s);
    void draw_node_shapes(DrawList& list, int i, Vec2 p, float s);
    void draw_node_texts(DrawList& list, int i, Vec2 p, float s, bool touch);
    [[nodiscard]] Color accent_of(int index) const;

    int _selected_index = 0;
    int _count = MIN_NODES;
    double _t = 0.0;
    int _hovered = -1;
    std::vector<float> _hover_glow;
    int _travel_from = -1;
    float _travel_t = 1.0f;
    float _select_flash = 0.0f;
    double _redraw_accum = 0.0;
    uint64_t _redraw_requests = 0;
    bool _created = false;
    int _star_bakes = 0;
    uint64_t _sprite_draws = 0;
    uint64_t _star_sprite_draws = 0;
    uint64_t _selected_sprite_draws = 0;
    std::vector<MapStar> _stars;
    std::shared_ptr<Texture> _star_tex;
    // Columns of the baked stars from the left that hold any (the stars keep to the left 62 %): the
    // rest is clear, and is left out of the stretched picture rather than drawn as nothing.
    [[nodiscard]] static int baked_columns(const std::vector<MapStar>& stars);
    int _star_columns = STAR_TEX_WIDTH;
    std::vector<NodeInfo> _node_info;
    // Shaped node texts, kept between redraws: a text is shaped again only when it, its font or its
    // size change.
    struct NodeText {
        TextParagraph rank, number, sector, label;
    };
    void draw_text(DrawList& list, TextParagraph& para, const std::shared_ptr<Font>& font,
                   std::string_view text, float left, float baseline, float width, float size, Color color,
                   HorizontalAlignment align = HorizontalAlignment::Center);
    NumberPlace _number_place = NumberPlace::Above;  // for the redraw under way
    std::vector<NodeText> _texts;
    std::shared_ptr<Font> _display_font, _ui_font;  // alive while the paragraphs point at them
    // Per-draw scratch, kept so a redraw allocates nothing.
    std::vector<Vec2> _design;
    std::vector<Vec2> _points;
    // The shapes of a node that is not selected, recorded around the origin and laid at the node's
    // place on every redraw: they change only with the hover glow, the tints and the scale.
    struct ShapeCache {
        DrawList list;
        bool valid = false;
        float glow = 0.0f, scale = 0.0f, raster = 0.0f;
        Color accent, rank_color;
        bool ranked = false;
    };
    // Which of the selected node's shapes to record: all, in their order; only those that move with
    // the clock (its beat, expanding ring, satellite and turning square); or only the others, which
    // hold still while the node's glow, tints and flash do.
    enum class Parts : uint8_t { All, Moving, Still };
    void record_node_shapes(DrawList& list, int i, Vec2 p, float s, Parts parts = Parts::All);
    // The selected node: its moving shapes drawn, then its still ones laid from a cell of their own
    // once they have stayed the same a frame (drawn as usual until then, and while it flashes).
    void draw_selected_shapes(DrawList& list, int i, Vec2 p, float s);
    std::vector<ShapeCache> _shape_cache;
    // Those shapes drawn once more, into a cell of one picture per node, and laid as one quad at the
    // node's place on the pixel grid: a quad each instead of hundreds of triangles on every redraw.
    // All cells share one texture, so the nodes go out in one batch with the plain shapes around.
    // The twinkling stars have cells of their own below the nodes': a star never moves, so its cell
    // holds its disc at full strength, at the star's place within its pixel, and the twinkle is the
    // tint the cell is laid with.
    struct Sprites {
        std::shared_ptr<Texture> atlas;
        std::vector<std::shared_ptr<Texture>> cells;       // by node
        std::vector<bool> drawn;                           // the cell shows the node's current shapes
        std::vector<std::shared_ptr<Texture>> star_cells;  // by twinkling star
        std::vector<bool> star_drawn;
        int cell = 0;                    // pixels a side, of a node's cell
        int cols = 1;                    // node cells a row
        int star_cell = 0;               // pixels a side, of a star's cell
        int star_cols = 1, stars_y = 0;  // star cells a row, and the top of their rows
        // What the star cells were drawn for: the map's size and the design scale in device pixels,
        // and where the map's origin falls within its pixel.
        Vec2 star_basis;
        float star_scale = 0.0f;
        Vec2 star_origin;
        SoftRasterizer raster;
        Image scratch, star_scratch;
        DrawList star_shape;  // one disc, recorded for a star's cell
        // The selected node's still shapes, below the stars: the cell, its side, its top and what
        // it was last asked for (node, glow, tints, scale), and whether it shows that.
        std::shared_ptr<Texture> selected;
        int selected_cell = 0, selected_y = 0;
        bool selected_drawn = false;
        DrawList selected_still;
        Image selected_scratch;
    };
    struct SelectedLook {
        int index = -1;
        float glow = 0.0f, scale = 0.0f, raster = 0.0f;
        Color accent, rank_color;
        bool ranked = false;
        bool operator==(const SelectedLook&) const = default;
    };
    SelectedLook _selected_look;
    // The picture for node cells of `cell` pixels, star cells of `star_cell` and the selected node's
    // of `selected_cell`, made anew when any changes; false when it cannot be had.
    bool ensure_sprites(int cell, int star_cell, int selected_cell);
    // Lays node i's cell for the shapes cached in `c`, drawing the cell first when they changed;
    // false when the list cannot take a picture (turned axes): the shapes are then drawn as usual.
    bool draw_node_sprite(DrawList& list, int i, Vec2 p, float s, const ShapeCache& c);
    // Lays twinkling star k at `at` from its cell, tinted to `alpha`; false as above.
    bool draw_star_sprite(DrawList& list, int k, Vec2 at, float radius, float alpha, float s);
    Sprites _sprites;
    GameDataParts _data;
};

}  // namespace qv
