#include "game/screens/menu/star_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/data/result_format.h"
#include "game/services/game_data.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/core/format.h"
#include "platform/core/rng.h"
#include "platform/render/texture.h"
#include "platform/text/font.h"
#include "platform/ui/text_draw.h"

namespace qv {

namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;
constexpr Color STAR_COLOR{0.72f, 0.9f, 1.0f, 1.0f};

float frac(double v) {
    return static_cast<float>(v - std::floor(v));
}
Vec2 lerp2(Vec2 a, Vec2 b, float f) {
    return a + (b - a) * f;
}
float lerpf(float a, float b, float f) {
    return a + (b - a) * f;
}
Color rgb(float r, float g, float b, float a) {
    return {r, g, b, a};
}

}  // namespace

StarMap::StarMap(GameDataParts data) : Control("StarMap"), _data(std::move(data)) {
    if (const SongCatalogue* catalogue = _data.catalogue())
        _count = std::max(catalogue->song_count(), MIN_NODES);
    _hover_glow.assign(static_cast<size_t>(_count), 0.0f);
    _design.reserve(static_cast<size_t>(_count));
    _points.reserve(static_cast<size_t>(_count));
    _texts.resize(static_cast<size_t>(_count));
    _shape_cache.resize(static_cast<size_t>(_count));
}

StarMap::~StarMap() = default;

bool StarMap::touch_mode() const {
    const GameDataParts& data = _data;
    return data && data.device()->is_touch_mode();
}

// ---- creation ----

std::vector<MapStar> StarMap::make_stars() {
    Rng rng(STAR_SEED);
    std::vector<MapStar> stars;
    stars.reserve(STAR_COUNT);
    for (int i = 0; i < STAR_COUNT; ++i) {
        MapStar s;
        s.p.x = static_cast<float>(rng.randf() * 0.62);
        s.p.y = static_cast<float>(rng.randf());
        s.a = static_cast<float>(rng.randf_range(0.1, 0.62));
        s.r = static_cast<float>(rng.randf_range(0.5, 1.7));
        s.ph = static_cast<float>(rng.randf_range(0.0, TAU));
        s.sp = static_cast<float>(rng.randf_range(0.5, 1.9));
        stars.push_back(s);
    }
    return stars;
}

Image StarMap::bake_stars(const std::vector<MapStar>& stars) {
    Image img(STAR_TEX_WIDTH, STAR_TEX_HEIGHT);
    for (size_t i = TWINKLE_COUNT; i < stars.size(); ++i) {
        const MapStar& s = stars[i];
        const int cx = static_cast<int>(s.p.x * STAR_TEX_WIDTH);
        const int cy = static_cast<int>(s.p.y * STAR_TEX_HEIGHT);
        const float radius = std::max(s.r * 1.7f, 1.0f);
        const int reach = static_cast<int>(std::ceil(radius));
        for (int oy = -reach; oy <= reach; ++oy) {
            for (int ox = -reach; ox <= reach; ++ox) {
                const float d = std::sqrt(static_cast<float>(ox * ox + oy * oy));
                const int x = cx + ox, y = cy + oy;
                if (d > radius || x < 0 || y < 0 || x >= STAR_TEX_WIDTH || y >= STAR_TEX_HEIGHT) continue;
                const float fall = 1.0f - d / radius;
                // The colour is fixed: overlapping stars only add up their opacity.
                const float alpha = std::min(1.0f, img.get_pixel(x, y).a + s.a * fall * fall);
                img.set_pixel(x, y, STAR_COLOR.with_alpha(alpha));
            }
        }
    }
    return img;
}

int StarMap::baked_columns(const std::vector<MapStar>& stars) {
    int columns = 0;
    for (size_t i = TWINKLE_COUNT; i < stars.size(); ++i) {
        const MapStar& s = stars[i];
        const float radius = std::max(s.r * 1.7f, 1.0f);
        // A clear column past the last painted one, for the linear filter.
        columns = std::max(
            columns, static_cast<int>(s.p.x * STAR_TEX_WIDTH) + static_cast<int>(std::ceil(radius)) + 2);
    }
    return std::min(columns, STAR_TEX_WIDTH);
}

void StarMap::_enter_tree() {
    Control::_enter_tree();
    if (_created) return;
    _created = true;
    set_mouse_filter(MouseFilter::Stop);
    set_default_cursor_shape(CursorShape::Arrow);
    _stars = make_stars();
    // The GPU keeps the baked stars; the CPU bakes them again only for a new GPU context.
    _star_tex = std::make_shared<Texture>(bake_stars(_stars));
    _star_tex->set_pixel_source([stars = _stars] { return bake_stars(stars); });
    _star_columns = baked_columns(_stars);
    ++_star_bakes;
    std::fill(_hover_glow.begin(), _hover_glow.end(), 0.0f);
    rebuild_node_info();
    if (const GameDataParts& data = _data) {
        data.settings()->settings_changed.connect(this, [this](SettingKey) { rebuild_node_info(); });
        data.records()->progress_changed.connect(this, [this] { rebuild_node_info(); });
    }
}

void StarMap::rebuild_node_info() {
    _node_info.clear();
    const GameDataParts& data = _data;
    for (int i = 0; i < _count; ++i) {
        NodeInfo info;
        if (data) {
            const SongChart& meta = data.catalogue()->song_meta(i);
            info.accent = data.catalogue()->song_accent(i);
            info.rank = data.catalogue()->song_count() > 0
                            ? data.records()->song_best_rank(std::min(i, data.catalogue()->song_count() - 1))
                            : "";
            info.number =
                format_text("%02d", data.catalogue()->song_count() > 0 ? meta.sector.value_or(i + 1) : i + 1);
            info.sector = meta.sector_name.value_or("");
            info.label = data.catalogue()->sector_label_at(i);
        } else {
            info.number = format_text("%02d", i + 1);
        }
        info.rank_color = info.rank.empty() ? Color(1, 1, 1, 0.25f) : ResultFormat::rank_color(info.rank);
        _node_info.push_back(std::move(info));
    }
    request_redraw();
}

NodeInfo StarMap::node_info(int index) const {
    if (index >= 0 && index < static_cast<int>(_node_info.size()))
        return _node_info[static_cast<size_t>(index)];
    NodeInfo n;
    n.number = format_text("%02d", index + 1);
    return n;
}

Color StarMap::accent_of(int index) const {
    if (index >= 0 && index < static_cast<int>(_node_info.size()))
        return _node_info[static_cast<size_t>(index)].accent;
    return {1, 1, 1, 1};
}

float StarMap::hover_glow(int index) const {
    if (index < 0 || index >= static_cast<int>(_hover_glow.size())) return 0.0f;
    return _hover_glow[static_cast<size_t>(index)];
}

// ---- layout ----

float StarMap::design_scale_for(Vec2 size, bool touch) {
    if (touch)
        return std::min(size.x / static_cast<float>(SettingsStore::MOBILE_BASE.width),
                        size.y / static_cast<float>(SettingsStore::MOBILE_BASE.height));
    return std::min(size.x / 1920.0f, size.y / 1080.0f);
}

MapBand StarMap::band_for(float h, bool touch, float bottom_limit) {
    MapBand b;
    b.top = touch ? std::max(286.0f * h / 1080.0f, 258.0f) : std::max(252.0f * h / 1080.0f, 240.0f);
    b.bottom = std::min(726.0f * h / 1080.0f, h - 262.0f);
    if (bottom_limit > 0.0f) b.bottom = std::min(b.bottom, bottom_limit - 40.0f);
    b.bottom = std::max(b.bottom, b.top + 1.0f);
    return b;
}

float StarMap::band_y(const MapBand& band, float design_y) {
    return band.top + (band.bottom - band.top) * (design_y - 286.0f) / 440.0f;
}

void StarMap::layout_for(int count, Vec2 size, float inset_right, const MapBand& band,
                         std::vector<Vec2>& out) {
    out.clear();
    const float sx = std::max(size.x - inset_right, 480.0f) / 1920.0f;
    if (count <= MIN_NODES) {
        for (int i = 0; i < count; ++i) {
            const Vec2 p = NODE_POINTS[static_cast<size_t>(i)];
            out.push_back({p.x * sx, band_y(band, p.y)});
        }
        return;
    }
    // A serpentine of four rows: left to right on rows 0 and 2, back on rows 1 and 3.
    const int cols = (count + 3) / 4;
    for (int i = 0; i < count; ++i) {
        const int row = i / cols;
        int col = i % cols;
        if (row % 2 == 1) col = cols - 1 - col;
        const float fx = static_cast<float>(col) / static_cast<float>(std::max(cols - 1, 1));
        const float fy = static_cast<float>(row) / 3.0f;
        out.push_back({lerpf(186.0f, 1044.0f, fx) * sx, band_y(band, lerpf(286.0f, 726.0f, fy))});
    }
}

namespace {

// The number's size at design scale 1 and where it stands: its usual place above the node, or, at
// the upper left, its right edge and baseline far enough out that it clears the hovered ring.
constexpr float number_size(bool selected) {
    return selected ? 18.0f : 16.0f;
}
constexpr float ABOVE_BASELINE = 26.0f;
constexpr float UPPER_LEFT_RIGHT = 14.0f;
constexpr float UPPER_LEFT_BASELINE = 15.0f;

}  // namespace

Rect2 StarMap::number_rect(Vec2 p, float s, bool selected, NumberPlace place) {
    // Two digits of the display font are at most 1.5 sizes wide and 0.8 of a size high above the
    // baseline.
    const float f = number_size(selected) * s;
    const Vec2 ink{1.5f * f, 0.8f * f};
    if (place == NumberPlace::Above) return {{p.x - ink.x / 2.0f, p.y - ABOVE_BASELINE * s - ink.y}, ink};
    return {{p.x - UPPER_LEFT_RIGHT * s - ink.x, p.y - UPPER_LEFT_BASELINE * s - ink.y}, ink};
}

namespace {

bool rect_reaches_disc(const Rect2& r, Vec2 c, float radius) {
    const Vec2 near{std::clamp(c.x, r.position.x, r.end().x), std::clamp(c.y, r.position.y, r.end().y)};
    return near.distance_to(c) < radius;
}

}  // namespace

StarMap::NumberPlace StarMap::number_place_for(const std::vector<Vec2>& nodes, float s) {
    // One place for the whole map, so the numbers read alike: above, unless any of them would sit
    // within another node's reach.
    const float reach = NODE_REACH * s;
    for (size_t i = 0; i < nodes.size(); ++i)
        for (bool selected : {false, true}) {
            const Rect2 box = number_rect(nodes[i], s, selected, NumberPlace::Above);
            for (size_t j = 0; j < nodes.size(); ++j)
                if (j != i && rect_reaches_disc(box, nodes[j], reach)) return NumberPlace::UpperLeft;
        }
    return NumberPlace::Above;
}

StarMap::NumberPlace StarMap::number_place() const {
    std::vector<Vec2> nodes;
    node_layout(nodes);
    return number_place_for(nodes, design_scale());
}

void StarMap::node_layout(std::vector<Vec2>& out) const {
    layout_for(_count, size(), content_inset_right, band(), out);
}

Vec2 StarMap::project(Vec2 p, int i) const {
    const float s = design_scale();
    p.y += std::sin(0.75f * static_cast<float>(_t) + 1.3f * static_cast<float>(i)) * 3.0f * s;
    p.y -= hover_glow(i) * 7.0f * s;
    return p;
}

void StarMap::projected_nodes(std::vector<Vec2>& out) const {
    node_layout(out);
    for (size_t i = 0; i < out.size(); ++i) out[i] = project(out[i], static_cast<int>(i));
}

int StarMap::node_at(Vec2 local, float radius) const {
    std::vector<Vec2> pts;
    projected_nodes(pts);
    const float r = radius * design_scale();
    // Index order decides ties, not distance.
    for (size_t i = 0; i < pts.size(); ++i)
        if (pts[i].distance_to(local) <= r) return static_cast<int>(i);
    return -1;
}

// ---- selection, clock and input ----

void StarMap::set_selected(int index, bool animate) {
    const int wrapped = ((index % _count) + _count) % _count;
    if (wrapped == _selected_index && _travel_t >= 1.0f) {
        _select_flash = 1.0f;
        return;
    }
    const int previous = _selected_index;
    _selected_index = wrapped;
    _select_flash = 1.0f;
    if (animate && previous != wrapped) {
        _travel_from = previous;
        _travel_t = 0.0f;
    } else {
        _travel_from = -1;
        _travel_t = 1.0f;
    }
    request_redraw();
}

void StarMap::request_redraw() {
    ++_redraw_requests;
    queue_redraw();
}

void StarMap::_process(double delta) {
    const float dt = static_cast<float>(delta);
    _t += delta;
    _select_flash = std::max(0.0f, _select_flash - 1.35f * dt);
    if (_travel_from >= 0 && _travel_t < 1.0f) {
        _travel_t = std::min(1.0f, _travel_t + 2.1f * dt);
        if (_travel_t >= 1.0f) _travel_from = -1;
    }
    for (size_t i = 0; i < _hover_glow.size(); ++i) {
        const float target = static_cast<int>(i) == _hovered ? 1.0f : 0.0f;
        float& g = _hover_glow[i];
        g = g < target ? std::min(target, g + 6.0f * dt) : std::max(target, g - 6.0f * dt);
    }
    _redraw_accum += delta;
    if (_redraw_accum >= REDRAW_STEP) {
        _redraw_accum = std::fmod(_redraw_accum, REDRAW_STEP);
        request_redraw();
    }
}

CursorShape StarMap::get_cursor_shape(Vec2) const {
    return _hovered >= 0 ? CursorShape::PointingHand : CursorShape::Arrow;
}

void StarMap::_gui_input(const InputEvent& e) {
    if (e.kind == InputKind::MouseMotion) {
        const int over = node_at(e.position, HOVER_RADIUS);
        if (over != _hovered) _hovered = over;
        accept_event();
    } else if (e.kind == InputKind::MouseButton) {
        accept_event();
        if (e.button != MouseButton::Left || !e.pressed) return;
        const int hit = node_at(e.position, PRESS_RADIUS);
        if (hit >= 0) sector_selected.emit(hit);
    }
}

// ---- drawing ----

void StarMap::_draw(DrawList& list) {
    const Vec2 sz = size();
    const float w = sz.x, h = sz.y;
    const float s = design_scale();
    const bool touch = touch_mode();
    node_layout(_design);
    _points.resize(_design.size());
    for (size_t i = 0; i < _design.size(); ++i) _points[i] = project(_design[i], static_cast<int>(i));

    if (_star_tex) {
        const float part = static_cast<float>(_star_columns) / static_cast<float>(STAR_TEX_WIDTH);
        list.draw_texture_rect_region(_star_tex, Rect2({0, 0}, {sz.x * part, sz.y}),
                                      Rect2(0, 0, static_cast<float>(_star_columns), STAR_TEX_HEIGHT),
                                      Color(1, 1, 1, 0.96f));
    }
    const float t = static_cast<float>(_t);
    for (int i = 0; i < TWINKLE_COUNT && i < static_cast<int>(_stars.size()); ++i) {
        const MapStar& st = _stars[static_cast<size_t>(i)];
        const float alpha = st.a * (0.42f + 0.58f * std::sin(st.sp * t + st.ph));
        if (alpha <= 0.0f) continue;
        const Vec2 at{st.p.x * w, st.p.y * h};
        if (!draw_star_sprite(list, i, at, st.r * s, alpha, s))
            list.draw_circle(at, st.r * s, STAR_COLOR.with_alpha(alpha));
    }
    const Color grid = rgb(0.55f, 0.85f, 1.0f, 0.062f);
    for (float fy : {0.30f, 0.39f, 0.48f, 0.57f, 0.66f, 0.75f})
        list.draw_line({0.035f * w, fy * h}, {0.58f * w, fy * h}, grid, 1.0f);
    for (float fx : {0.040f, 0.108f, 0.176f, 0.244f, 0.312f, 0.380f, 0.448f, 0.516f})
        list.draw_line({fx * w, 0.27f * h}, {fx * w, 0.27f * h + 7.0f * s}, grid, 1.0f);

    draw_path(list, s);
    draw_travel(list, s);
    for (size_t i = 0; i < _points.size(); ++i) draw_node_shapes(list, static_cast<int>(i), _points[i], s);
    const UiKit* kit = UiKit::get();
    _number_place = number_place_for(_design, s);  // from the places before the bob: it holds still
    if (kit && kit->font_display() && kit->font_ui())
        for (size_t i = 0; i < _points.size(); ++i)
            draw_node_texts(list, static_cast<int>(i), _points[i], s, touch);

    const float c = frac(0.05 * _t);
    const Vec2 head{w * (-0.03f + 0.58f * c), h * (0.13f + 0.2f * c)};
    for (int k = 0; k < 5; ++k) {
        const float fk = static_cast<float>(k);
        list.draw_circle(head - Vec2(1.0f, 0.32f) * (7.0f * fk * s), (2.2f - 0.28f * fk) * s,
                         rgb(0.7f, 0.95f, 1.0f, (1.0f - fk / 5.0f) * 0.3f));
    }
}

void StarMap::draw_path(DrawList& list, float s) {
    const int n = static_cast<int>(_points.size());
    const Color sel = accent_of(_selected_index);
    float length = 0.0f;
    for (int i = 0; i + 1 < n; ++i) {
        const Vec2 a = _points[static_cast<size_t>(i)], b = _points[static_cast<size_t>(i + 1)];
        const bool touches = i == _selected_index || i + 1 == _selected_index;
        list.draw_dashed_line(a, b, rgb(0.55f, 0.8f, 1.0f, touches ? 0.24f : 0.15f), 1.2f, 8.0f * s);
        if (touches) list.draw_dashed_line(a, b, sel.with_alpha(0.16f), 2.4f, 11.0f * s);
        length += a.distance_to(b);
    }
    if (length <= 1.0f) return;
    for (int k = 0; k < 3; ++k) {
        const float want = frac(_t * (0.035 + 0.011 * k) + 0.31 * k) * length;
        float acc = 0.0f;
        Vec2 at = _points[0];
        for (int i = 0; i + 1 < n; ++i) {
            const Vec2 a = _points[static_cast<size_t>(i)], b = _points[static_cast<size_t>(i + 1)];
            const float seg = a.distance_to(b);
            if (acc + seg >= want || i + 2 == n) {
                const float f = std::clamp((want - acc) / std::max(seg, 1.0f), 0.0f, 1.0f);
                at = lerp2(a, b, f);
                break;
            }
            acc += seg;
        }
        list.draw_circle(at, 2.2f * s, rgb(0.8f, 1.0f, 0.98f, 0.65f));
        list.draw_circle(at, 7.0f * s, rgb(0.4f, 1.0f, 0.95f, 0.08f));
    }
}

void StarMap::draw_travel(DrawList& list, float s) {
    const int n = static_cast<int>(_points.size());
    if (_travel_t >= 1.0f || _travel_from < 0 || _travel_from >= n) return;
    const Vec2 from = _points[static_cast<size_t>(_travel_from)];
    const Vec2 to = _points[static_cast<size_t>(_selected_index)];
    const float inv = 1.0f - _travel_t;
    const float e = 1.0f - inv * inv * inv;
    const Color a = accent_of(_selected_index);
    for (int k = 0; k < 6; ++k) {
        const float fk = static_cast<float>(k);
        list.draw_circle(lerp2(from, to, std::max(e - 0.035f * fk, 0.0f)), (4.0f - 0.5f * fk) * s,
                         a.with_alpha((1.0f - fk / 6.0f) * 0.5f));
    }
    const Vec2 head = lerp2(from, to, e);
    list.draw_circle(head, 6.0f * s, rgb(0.95f, 1.0f, 1.0f, 0.95f));
    list.draw_circle(head, 18.0f * s, a.with_alpha(0.12f));
}

void StarMap::draw_node_shapes(DrawList& list, int i, Vec2 p, float s) {
    if (i == _selected_index) {
        draw_selected_shapes(list, i, p, s);
        return;
    }
    if (i < 0 || i >= static_cast<int>(_shape_cache.size())) {
        record_node_shapes(list, i, p, s);
        return;
    }
    ShapeCache& c = _shape_cache[static_cast<size_t>(i)];
    const float raster = list.raster_scale();
    const NodeInfo* info =
        i < static_cast<int>(_node_info.size()) ? &_node_info[static_cast<size_t>(i)] : nullptr;
    const bool ranked = info && !info->rank.empty();
    const Color rank_color = ranked ? info->rank_color : Color();
    const float g = hover_glow(i);
    const Color a = accent_of(i);
    if (!c.valid || c.glow != g || c.scale != s || c.raster != raster || c.accent != a ||
        c.ranked != ranked || c.rank_color != rank_color) {
        if (static_cast<size_t>(i) < _sprites.drawn.size()) _sprites.drawn[static_cast<size_t>(i)] = false;
        c.list.clear();
        c.list.set_raster(raster, true);
        record_node_shapes(c.list, i, {}, s);
        c.valid = true;
        c.glow = g;
        c.scale = s;
        c.raster = raster;
        c.accent = a;
        c.ranked = ranked;
        c.rank_color = rank_color;
    }
    if (draw_node_sprite(list, i, p, s, c)) return;
    const Transform2D before = list.current_transform();
    list.draw_set_transform_matrix(before * Transform2D::make(p, 0.0f, {1.0f, 1.0f}));
    list.draw_triangles(nullptr, c.list.vertices(), c.list.indices());
    list.draw_set_transform_matrix(before);
}

namespace {
// Pixels from a cell's centre to its edge: the shapes' reach (design units) in device pixels, and
// their soft edges of about a device pixel.
int cell_half(float reach, float s, float raster) {
    return static_cast<int>(std::ceil(reach * s * raster + 2.0f));
}
// The shapes of a plain node reach 30 s from it (the glow at full hover, the badge's ring); a
// twinkling star at most its largest radius.
constexpr float NODE_CELL_REACH = 30.0f;
constexpr float STAR_CELL_REACH = 1.7f;
// The selected node's still shapes reach to its orbit, 76 s out.
constexpr float SELECTED_CELL_REACH = 76.0f;
int selected_cell_for(float s, float raster) {
    return 2 * cell_half(SELECTED_CELL_REACH, s, raster);
}
}  // namespace

bool StarMap::ensure_sprites(int cell, int star_cell, int selected_cell) {
    Sprites& sp = _sprites;
    if (sp.atlas && sp.cell == cell && sp.star_cell == star_cell && sp.selected_cell == selected_cell &&
        sp.cells.size() == static_cast<size_t>(_count))
        return true;
    const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(_count))));
    const int rows = (_count + cols - 1) / cols;
    const int width = std::max({cols * cell, star_cell, selected_cell});
    const int per_row = std::max(1, width / star_cell);
    const int star_rows = (TWINKLE_COUNT + per_row - 1) / per_row;
    const int stars_y = rows * cell, selected_y = stars_y + star_rows * star_cell;
    const int white_y = selected_y + selected_cell;
    if (!Image::size_allowed(width, int64_t{white_y} + 2)) return false;
    // Below the cells, a block of white that plain shapes point their UVs at to join the batch.
    sp.atlas = Texture::create(width, white_y + 2);
    const std::vector<uint8_t> white(2 * 2 * 4, 255);
    sp.atlas->update_region(0, white_y, 2, 2, white);
    sp.atlas->set_white_texel({1.0f / static_cast<float>(width),
                               static_cast<float>(white_y + 1) / static_cast<float>(white_y + 2)});
    const auto view = [&](int x, int y, int side) {
        return Texture::create_view(sp.atlas, Rect2(static_cast<float>(x), static_cast<float>(y),
                                                    static_cast<float>(side), static_cast<float>(side)));
    };
    sp.cells.clear();
    for (int k = 0; k < _count; ++k) sp.cells.push_back(view(k % cols * cell, k / cols * cell, cell));
    sp.star_cells.clear();
    for (int k = 0; k < TWINKLE_COUNT; ++k)
        sp.star_cells.push_back(view(k % per_row * star_cell, stars_y + k / per_row * star_cell, star_cell));
    sp.selected = view(0, selected_y, selected_cell);
    sp.drawn.assign(static_cast<size_t>(_count), false);
    sp.star_drawn.assign(TWINKLE_COUNT, false);
    sp.selected_drawn = false;
    sp.selected_cell = selected_cell;
    sp.selected_y = selected_y;
    sp.selected_scratch = Image(selected_cell, selected_cell);
    sp.cell = cell;
    sp.cols = cols;
    sp.star_cell = star_cell;
    sp.star_cols = per_row;
    sp.stars_y = stars_y;
    sp.scratch = Image(cell, cell);
    sp.star_scratch = Image(star_cell, star_cell);
    return true;
}

bool StarMap::draw_star_sprite(DrawList& list, int k, Vec2 at, float radius, float alpha, float s) {
    const float raster = list.raster_scale();
    if (!list.raster_axis_aligned() || !(raster > 0.0f) || list.current_transform() != Transform2D{})
        return false;
    const int star_half = cell_half(STAR_CELL_REACH, s, raster);
    if (!ensure_sprites(2 * cell_half(NODE_CELL_REACH, s, raster), 2 * star_half,
                        selected_cell_for(s, raster)))
        return false;
    Sprites& sp = _sprites;
    const size_t slot = static_cast<size_t>(k);
    if (slot >= sp.star_cells.size() || !sp.star_cells[slot]) return false;
    const Vec2 of = list.raster_origin();
    const Vec2 basis = size() * raster;
    if (sp.star_basis != basis || sp.star_scale != s * raster || sp.star_origin != of) {
        sp.star_drawn.assign(sp.star_drawn.size(), false);
        sp.star_basis = basis;
        sp.star_scale = s * raster;
        sp.star_origin = of;
    }
    // The cell's pixels are the window's: the star sits in it where it sits in its window pixel.
    const Vec2 d = at * raster + of;
    const Vec2 corner{std::floor(d.x), std::floor(d.y)};
    if (!sp.star_drawn[slot]) {
        sp.star_shape.clear();
        sp.star_shape.set_raster(raster, true);
        sp.star_shape.draw_circle({}, radius, STAR_COLOR);
        sp.raster.begin(sp.star_cell, sp.star_cell);
        const float h = static_cast<float>(star_half);
        const Transform2D to_cell{{raster, 0.0f}, {0.0f, raster}, Vec2(h, h) + (d - corner)};
        if (!sp.raster.draw(sp.star_shape, to_cell)) return false;
        sp.raster.store(sp.star_scratch, 0, 0);
        sp.atlas->update_region(k % sp.star_cols * sp.star_cell, sp.stars_y + k / sp.star_cols * sp.star_cell,
                                sp.star_cell, sp.star_cell, sp.star_scratch.data());
        sp.star_drawn[slot] = true;
        ++_star_sprite_draws;
    }
    const float side = static_cast<float>(sp.star_cell) / raster;
    const Vec2 top_left =
        (corner - Vec2(static_cast<float>(star_half), static_cast<float>(star_half)) - of) / raster;
    list.draw_texture_rect(sp.star_cells[slot], Rect2(top_left, Vec2(side, side)), false,
                           Color(1, 1, 1, alpha));
    return true;
}

bool StarMap::draw_node_sprite(DrawList& list, int i, Vec2 p, float s, const ShapeCache& c) {
    const float raster = list.raster_scale();
    if (!list.raster_axis_aligned() || !(raster > 0.0f) || list.current_transform() != Transform2D{})
        return false;
    const int half = cell_half(NODE_CELL_REACH, s, raster);
    const int cell = 2 * half;
    if (!ensure_sprites(cell, 2 * cell_half(STAR_CELL_REACH, s, raster), selected_cell_for(s, raster)))
        return false;
    Sprites& sp = _sprites;
    const size_t k = static_cast<size_t>(i);
    if (!sp.cells[k]) return false;
    if (!sp.drawn[k]) {
        // The node's centre on a pixel corner of its cell, where it is laid on the window's grid.
        sp.raster.begin(cell, cell);
        const Transform2D to_cell{
            {raster, 0.0f}, {0.0f, raster}, {static_cast<float>(half), static_cast<float>(half)}};
        if (!sp.raster.draw(c.list, to_cell)) return false;
        sp.raster.store(sp.scratch, 0, 0);
        sp.atlas->update_region(i % sp.cols * cell, i / sp.cols * cell, cell, cell, sp.scratch.data());
        sp.drawn[k] = true;
        ++_sprite_draws;
    }
    // The node's place moved onto the device pixel grid, as its texts are.
    const Vec2 of = list.raster_origin();
    const Vec2 d = p * raster + of;
    const Vec2 on_grid = (Vec2(std::round(d.x), std::round(d.y)) - of) / raster;
    const float side = static_cast<float>(cell) / raster, back = static_cast<float>(half) / raster;
    list.draw_texture_rect(sp.cells[k], Rect2(on_grid - Vec2(back, back), Vec2(side, side)));
    return true;
}

void StarMap::draw_selected_shapes(DrawList& list, int i, Vec2 p, float s) {
    const float raster = list.raster_scale();
    const NodeInfo* info =
        i >= 0 && i < static_cast<int>(_node_info.size()) ? &_node_info[static_cast<size_t>(i)] : nullptr;
    SelectedLook look;
    look.index = i;
    look.glow = hover_glow(i);
    look.scale = s;
    look.raster = raster;
    look.accent = accent_of(i);
    look.ranked = info && !info->rank.empty();
    look.rank_color = look.ranked ? info->rank_color : Color();
    const bool steady = look == _selected_look && _select_flash == 0.0f;
    if (!(look == _selected_look)) {
        _selected_look = look;
        _sprites.selected_drawn = false;
    }
    const int half = selected_cell_for(s, raster) / 2;
    if (!steady || !list.raster_axis_aligned() || !(raster > 0.0f) ||
        list.current_transform() != Transform2D{} ||
        !ensure_sprites(2 * cell_half(NODE_CELL_REACH, s, raster), 2 * cell_half(STAR_CELL_REACH, s, raster),
                        2 * half) ||
        !_sprites.selected) {
        record_node_shapes(list, i, p, s);
        return;
    }
    Sprites& sp = _sprites;
    if (!sp.selected_drawn) {
        sp.selected_still.clear();
        sp.selected_still.set_raster(raster, true);
        record_node_shapes(sp.selected_still, i, {}, s, Parts::Still);
        sp.raster.begin(sp.selected_cell, sp.selected_cell);
        const float h = static_cast<float>(half);
        const Transform2D to_cell{{raster, 0.0f}, {0.0f, raster}, {h, h}};
        if (!sp.raster.draw(sp.selected_still, to_cell)) {
            record_node_shapes(list, i, p, s);
            return;
        }
        sp.raster.store(sp.selected_scratch, 0, 0);
        sp.atlas->update_region(0, sp.selected_y, sp.selected_cell, sp.selected_cell,
                                sp.selected_scratch.data());
        sp.selected_drawn = true;
        ++_selected_sprite_draws;
    }
    // Laid on the device pixel grid as the other nodes are, the moving shapes with it. Those all take
    // the node's accent, as do the still shapes they would lie between, so they may go first.
    const Vec2 of = list.raster_origin();
    const Vec2 d = p * raster + of;
    const Vec2 on_grid = (Vec2(std::round(d.x), std::round(d.y)) - of) / raster;
    record_node_shapes(list, i, on_grid, s, Parts::Moving);
    const float side = static_cast<float>(sp.selected_cell) / raster,
                back = static_cast<float>(half) / raster;
    list.draw_texture_rect(sp.selected, Rect2(on_grid - Vec2(back, back), Vec2(side, side)));
}

void StarMap::record_node_shapes(DrawList& list, int i, Vec2 p, float s, Parts parts) {
    const float g = hover_glow(i);
    const Color a = accent_of(i);
    const bool selected = i == _selected_index;
    const float t = static_cast<float>(_t);
    float core = (selected ? 8.2f : 5.2f) + 1.8f * g;
    const bool moving = parts != Parts::Still, still = parts != Parts::Moving;
    if (selected) {
        core += 3.0f * _select_flash;
        const float beat = 0.5f + 0.5f * std::sin(1.7f * t);
        if (moving) list.draw_circle(p, (74.0f + 4.0f * beat) * s, a.with_alpha(0.026f));
        if (still) list.draw_circle(p, 34.0f * s, a.with_alpha(0.07f));
        const float q = frac(0.34 * _t);
        if (moving)
            list.draw_arc(p, (27.0f + 35.0f * q) * s, 0.0f, TAU, 41, a.with_alpha((1.0f - q) * 0.3f), 1.2f,
                          false);
        if (still) list.draw_arc(p, 76.0f * s, 0.0f, TAU, 57, a.with_alpha(0.24f), 1.0f, false);
        const float orbit = 0.52f * t + static_cast<float>(i);
        if (moving)
            list.draw_circle(p + Vec2(std::cos(orbit), std::sin(orbit)) * (76.0f * s), 3.0f * s,
                             a.with_alpha(0.75f));
        if (still) {
            const Color cross = a.with_alpha(0.38f);
            list.draw_line(p + Vec2(-23.0f * s, 0), p + Vec2(-47.0f * s, 0), cross, 1.0f);
            list.draw_line(p + Vec2(23.0f * s, 0), p + Vec2(47.0f * s, 0), cross, 1.0f);
            list.draw_line(p + Vec2(0, -23.0f * s), p + Vec2(0, -47.0f * s), cross, 1.0f);
            list.draw_line(p + Vec2(0, 23.0f * s), p + Vec2(0, 47.0f * s), cross, 1.0f);
        }
        if (moving) {
            const float rot = 0.55f * t, cr = std::cos(rot), sr = std::sin(rot);
            const Vec2 corners[4] = {{0, -15}, {15, 0}, {0, 15}, {-15, 0}};
            Vec2 square[4];
            for (int k = 0; k < 4; ++k) {
                const Vec2 c = corners[k];
                square[k] = p + Vec2(c.x * cr - c.y * sr, c.x * sr + c.y * cr) * s;
            }
            list.draw_polyline(square, a.with_alpha(0.58f + 0.3f * beat), 1.2f, false);
        }
    }
    if (!still) return;
    list.draw_circle(p, (24.0f + 6.0f * g) * s, a.with_alpha(0.07f + 0.05f * g));
    list.draw_arc(p, (15.5f + 3.5f * g) * s, 0.0f, TAU, 33, a.with_alpha(0.5f + 0.25f * g), 1.3f, true);
    list.draw_circle(p, core * s, rgb(0.92f, 1.0f, 1.0f, selected ? 0.95f : 0.7f));
    list.draw_circle(p, 2.2f * core * s, a.with_alpha(0.1f + 0.08f * g));
    const NodeInfo* info =
        i < static_cast<int>(_node_info.size()) ? &_node_info[static_cast<size_t>(i)] : nullptr;
    if (info && !info->rank.empty()) {
        const Vec2 badge = p + Vec2(20.0f, -18.0f) * s;
        list.draw_circle(badge, 9.5f * s, rgb(0.015f, 0.03f, 0.06f, 0.92f));
        list.draw_arc(badge, 9.5f * s, 0.0f, TAU, 25, info->rank_color.with_alpha(0.85f), 1.1f, true);
    }
}

void StarMap::draw_text(DrawList& list, TextParagraph& para, const std::shared_ptr<Font>& font,
                        std::string_view text, float left, float baseline, float width, float size,
                        Color color, HorizontalAlignment align) {
    para.set_font(font.get());
    para.set_font_size(size);
    para.set_text(text);
    para.set_width(width);
    para.set_alignment(align);
    const float ascent = para.lines().empty() ? font->ascent(size) : para.lines().front().ascent;
    TextStyle style;
    style.color = color;
    draw_paragraph(list, para, {left, baseline - ascent}, style);
}

void StarMap::draw_node_texts(DrawList& list, int i, Vec2 p, float s, bool touch) {
    const UiKit* kit = UiKit::get();
    _display_font = kit->font_display();
    _ui_font = kit->font_ui();
    static const NodeInfo neutral;
    const NodeInfo& info =
        i < static_cast<int>(_node_info.size()) ? _node_info[static_cast<size_t>(i)] : neutral;
    NodeText& texts = _texts[static_cast<size_t>(i)];
    const Color a = info.accent;
    const bool selected = i == _selected_index;
    const float g = hover_glow(i);
    auto px = [s](float v) { return std::floor(v * s); };
    if (!info.rank.empty()) {
        const Vec2 badge = p + Vec2(20.0f, -18.0f) * s;
        const float box = px(40.0f);
        draw_text(list, texts.rank, _display_font, info.rank, badge.x - box / 2.0f, badge.y + 5.0f * s, box,
                  px(15.0f), info.rank_color.with_alpha(1.0f));
    }
    const float num_alpha = selected ? 0.95f : (i == _hovered ? 0.72f : 0.42f);
    const float num_size = px(number_size(selected));
    if (_number_place == NumberPlace::Above)
        draw_text(list, texts.number, _display_font, info.number, p.x - 30.0f * s, p.y - ABOVE_BASELINE * s,
                  px(60.0f), num_size, a.with_alpha(num_alpha));
    else
        draw_text(list, texts.number, _display_font, info.number, p.x - (UPPER_LEFT_RIGHT + 60.0f) * s,
                  p.y - UPPER_LEFT_BASELINE * s, 60.0f * s, num_size, a.with_alpha(num_alpha),
                  HorizontalAlignment::Right);
    if (!selected && !touch && !info.sector.empty())
        draw_text(list, texts.sector, _ui_font, info.sector, p.x - 64.0f * s, p.y + 33.0f * s, px(128.0f),
                  px(15.0f), a.with_alpha(0.62f + 0.25f * g));
    if (selected) {
        list.draw_line({p.x - 26.0f * s, p.y + 34.0f * s}, {p.x + 26.0f * s, p.y + 34.0f * s},
                       a.with_alpha(0.3f), 1.0f);
        if (!touch)
            draw_text(list, texts.label, _display_font, info.label, p.x - 105.0f * s, p.y + 53.0f * s,
                      px(210.0f), px(13.0f), a.with_alpha(0.85f));
    }
}

}  // namespace qv
