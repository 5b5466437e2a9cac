/*
 * Shows one note of a chart from its approach through being held to its fade-out, and draws its
 * shapes. configure loads a note into the view, which can be reused, and update_visual then
 * derives position, opacity, scale and glow from the state and the time passed in. set_active and
 * the finish methods move the state from Pending to Active and Done. The view draws the chassis,
 * pulse and trace itself, while its child parts draw the other layers through draw_layer. Key
 * letters and tags come from recordings kept by the field.
 */
#include "game/field/note_node.h"
#include "game/data/lane_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "game/data/palette.h"
#include "game/field/field_context.h"
#include "game/field/field_draw.h"
#include "platform/ui/text_draw.h"

namespace qv {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr Color WHITE{1, 1, 1, 1};

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
double finite_or(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}
// One key letter centred in `width` from `pos`, recorded once per font, letter, place and raster and
// shared by every view that draws it.
void draw_key_label(FieldContext& field, DrawList& list, const std::shared_ptr<Font>& font, int letter,
                    int place, Vec2 pos, float width, float size, Color color) {
    const float raster = list.raster_scale();
    const bool aligned = list.raster_axis_aligned();
    // The scale in 64ths, doubled, with the alignment in the lowest bit: an aligned scale of 1.5
    // gives 96 * 2 + 1 = 193. Scales that round to the same 64th share a recording.
    const int raster_key = static_cast<int>(std::lround(raster * 64.0f)) * 2 + (aligned ? 1 : 0);
    // A reference into the field's store, so filling it keeps the letter for later calls. The key
    // holds neither position, size, width nor colour, so a caller must not vary those for the same
    // place.
    auto& slot = field.key_label(font.get(), letter, place, raster_key);
    if (!slot) {
        slot = std::make_shared<DrawList>();
        slot->set_raster(raster, aligned);
        // In the recorder's glyph images: letters on a page of their own would each take a draw call.
        // With its working buffers too, so a kept letter keeps no paragraph of its own.
        slot->lend_glyph_cache(list.glyph_cache());
        slot->lend_glyph_scratch(&list.glyph_scratch());
        draw_string(*slot, *font, pos, LANE_KEYS[static_cast<size_t>(letter)], HorizontalAlignment::Center,
                    width, size, color);
        // The recording outlives this call and may outlive the list it borrowed from, so the loans
        // are taken back before it is kept.
        slot->lend_glyph_cache(nullptr);
        slot->lend_glyph_scratch(nullptr);
    }
    list.draw_recording(slot);
}

// A key tag: its backing, its frame and its letter, recorded once per font, letter and raster (kept
// with the letters, at a place of its own). When the letter's glyph page has a white texel, the
// backing and frame draw from it, so the whole tag is one run of one texture (the renderer would
// join them so anyway, at every frame). Every tag of a letter shares that one recording: a frame
// places its vertices from a single copy rather than one per note.
constexpr int WHOLE_TAG = -1;
void draw_key_tag(FieldContext& field, DrawList& list, const std::shared_ptr<Font>& font, int letter,
                  const Rect2& box, Color fill, Color frame, Vec2 label_pos, Color label_color) {
    const float raster = list.raster_scale();
    const bool aligned = list.raster_axis_aligned();
    const int raster_key = static_cast<int>(std::lround(raster * 64.0f)) * 2 + (aligned ? 1 : 0);
    // Box, colours and label position are not part of the key: the first call for a letter settles
    // them, and later calls get that recording whatever they pass.
    auto& slot = field.key_label(font.get(), letter, WHOLE_TAG, raster_key);
    if (!slot) {
        auto tag = std::make_shared<DrawList>();
        // The parts are recorded apart because their vertices may have to be rewritten before they
        // are joined.
        DrawList backing, label;
        backing.set_raster(raster, aligned);
        backing.draw_rect(box, fill);
        backing.draw_rect(box, frame, false, 1.0f);
        label.set_raster(raster, aligned);
        label.lend_glyph_cache(list.glyph_cache());
        label.lend_glyph_scratch(&list.glyph_scratch());
        // The letter goes straight into the tag: only the whole tag is kept, so a recording of the
        // letter alone would be read once.
        draw_string(label, *font, label_pos, LANE_KEYS[static_cast<size_t>(letter)],
                    HorizontalAlignment::Center, box.size.x, 13, label_color);
        const auto glyphs = label.commands();
        // A single command means the whole letter draws from one texture, which is what lets the
        // backing join it.
        const Vec2* white =
            glyphs.size() == 1 && glyphs[0].texture ? glyphs[0].texture->white_texel() : nullptr;
        if (white && !glyphs[0].texture->view_parent()) {
            std::vector<Vertex> vertices(backing.vertices().begin(), backing.vertices().end());
            // Sampling one white texel leaves the vertex colours unchanged, so the backing looks
            // as it would without a texture.
            for (Vertex& v : vertices) v.uv = *white;
            std::vector<uint32_t> indices(backing.indices().begin(), backing.indices().end());
            // The letter's vertices follow those of the backing, so its indices shift by that
            // count: after 20 backing vertices, index 3 becomes 23.
            const auto base = static_cast<uint32_t>(vertices.size());
            vertices.insert(vertices.end(), label.vertices().begin(), label.vertices().end());
            for (uint32_t i : label.indices()) indices.push_back(base + i);
            tag->draw_triangles(glyphs[0].texture, vertices, indices);
        } else {
            // Without a usable white texel the parts keep their own textures. The backing goes
            // first so the letter lies on top, and the full vertex list is passed because the
            // indices count from its start.
            for (const DrawList* part : {&backing, &label})
                for (const DrawList::Command& cmd : part->commands())
                    tag->draw_triangles(cmd.texture, part->vertices(),
                                        part->indices().subspan(cmd.first_index, cmd.index_count));
        }
        // Stored only once it is complete, so the field never holds a half-built tag.
        slot = std::move(tag);
    }
    list.draw_recording(slot);
}

}  // namespace

Color NoteNode::type_accent(NoteKind kind) {
    switch (kind) {
        case NoteKind::Drag:
            return Color::rgb8(0x4F, 0xA8, 0xFF);
        case NoteKind::Flick:
            return Color::rgb8(0xFF, 0x5C, 0xA8);
        case NoteKind::Hold:
            return Color::rgb8(0x4D, 0xFF, 0xB4);
        case NoteKind::Pulse:
            return palette::GOLD;
        case NoteKind::Trace:
            return palette::PURPLE;
        // Taps leave the switch and take the cyan below.
        case NoteKind::Tap:
            break;
    }
    return palette::CYAN;
}

NoteNode::NoteNode(FieldContext& field) : Node2D("NoteNode"), _field(&field) {
    // Driven by its owner through update_visual: the tree's frame passes need not visit a play's
    // thousands of views, nor their layers and glows.
    set_process(false);
    set_physics_process(false);
    set_z_index(2);
    set_texture_filter(TextureFilter::LinearMipmap);
    // A part's index is its layer's value, and configure shows and hides parts by index, so the
    // order of the Layer enum matters there.
    for (size_t i = 0; i < _parts.size(); ++i)
        _parts[i] = make_child<NotePart>(*this, static_cast<NotePart::Layer>(i));
    reset_view();
}

NoteNode::~NoteNode() = default;

// Returns the view to a hidden, pending one, so that it can serve another note. The loaded note's
// type, times and lane stay until configure overwrites them.
void NoteNode::reset_view() {
    state = State::Pending;
    progress = 0.0;
    alpha = 0.0;
    anim_scale = 1.0;
    _finish_timer = 0.0;
    _active_timer = 0.0;
    // Lies outside the range of opacities, so the next update sees a difference above 0.03 and
    // records the real value.
    _drawn_alpha = -1.0;
    rest_y = 0.0;
    path_points.clear();
    set_position({0, 0});
    set_scale({1, 1});
    set_rotation(0.0f);
    set_modulate(Color{1, 1, 1, 0});
    hide();
    // Makes update_visual show and redraw the view when its approach begins.
    _hidden_pending = true;
    result_color = accent;
    if (_glow) _glow->hide();
}

void NoteNode::configure(const ChartNote& note, double p_approach_time, double p_approach_dist) {
    // Has to come first: it empties path_points, which the loop below fills, and clears the timers
    // of the previous note.
    reset_view();
    note_type = note.kind;
    lane_x = finite_or(note.lane, 0.0) * LANE_HALF;
    line_y = finite_or(note.line_y, 0.0);
    hit_time = finite_or(note.t, 0.0);
    duration = finite_or(note.dur, 0.0);
    tilt_dir = note.dir;
    // The minimum of 0.05 keeps update_visual from dividing by zero when it works out the
    // approach.
    approach_time = std::max(finite_or(p_approach_time, 0.05), 0.05);
    approach_dist = finite_or(p_approach_dist, 0.0);
    // Points that are not finite are dropped. If fewer than two remain, draw_trace draws nothing.
    for (const TracePoint& p : note.path)
        if (std::isfinite(p.x) && std::isfinite(p.y))
            path_points.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    accent = type_accent(note_type);
    result_color = accent;
    halo_index = lane_column(lane_x / LANE_HALF) % 4;
    // In C++ the remainder keeps the sign of the left side, so column -1 gives -1 and becomes 3
    // here, a valid index into the tints.
    if (halo_index < 0) halo_index += 4;
    halo_color = HALO_TINTS[halo_index];

    // Created at the first configure and kept for later notes, so everything that depends on the
    // note is set outside this block.
    if (!_glow) {
        auto g = std::make_unique<Sprite2D>("Glow");
        g->set_z_index(-1);
        g->set_centered(true);
        g->set_texture_filter(TextureFilter::LinearMipmap);
        g->set_process(false);
        g->set_physics_process(false);
        _glow = add(std::move(g));
    }
    _glow->set_visible(note_type != NoteKind::Hold && note_type != NoteKind::Trace);
    _glow->set_scale({GLOW_SCALE, GLOW_SCALE});
    if (const auto atlas = _field->halo_atlas()) {
        // The glow colour rides on the tint, so every glow shares one material: the shader multiplies
        // the two alike, and the accents are opaque.
        const float side = static_cast<float>(atlas->width()) * 0.5f;
        _glow->set_texture(atlas);
        _glow->set_region_enabled(true);
        // The atlas holds the four halos two by two: index 0 is at the top left, 1 to its right,
        // and 3 at the bottom right.
        _glow->set_region_rect({{(halo_index % 2) * side, (halo_index / 2) * side}, {side, side}});
        _glow->set_self_modulate(halo_color.with_alpha(0.55f) * accent);
        _glow_mat = _field->glow_material(WHITE, 2.0f);
    } else {
        _glow->set_texture(_field->smooth_tex(HALO_PATHS[halo_index]));
        // A reused view may still have the region of the atlas switched on, which would cut a
        // piece out of this single image.
        _glow->set_region_enabled(false);
        _glow->set_self_modulate(halo_color.with_alpha(0.55f));
        _glow_mat = _field->glow_material(accent, 1.0f);
    }
    _glow->set_material(_glow_mat);
    // The material may have changed, so the remembered strength no longer counts and the next
    // update writes it again.
    _glow_written = -1.0;
    // Layers a type never draws stay out of the renderer's walk.
    const bool head = head_type();
    // A view can be reused for another type, so the visibility of all parts is set again here, not
    // just switched on.
    _parts[0]->set_visible(head);
    // Taps, drags and flicks get a step of their own within the head layer, so heads of one type
    // lie together in the drawing order.
    _parts[0]->set_z_index(NotePart::step(NotePart::Layer::Head, note_type == NoteKind::Drag    ? 1
                                                                 : note_type == NoteKind::Flick ? 2
                                                                                                : 0));
    _parts[1]->set_visible(note_type == NoteKind::Drag || note_type == NoteKind::Flick);
    _parts[2]->set_visible(note_type != NoteKind::Hold && note_type != NoteKind::Trace);
    _parts[3]->set_visible(note_type != NoteKind::Trace);
    _parts[4]->set_visible(note_type == NoteKind::Hold);
    set_z_index(2);
}

// The same parabola as JudgmentLine::curve_y, with line_half for its half width. The two have to
// agree, or notes would come to rest beside the drawn line.
double NoteNode::curve_y(double x, double curve) const {
    const double u = std::clamp(x / std::max(line_half, 1.0), -1.0, 1.0);
    return -curve * (1.0 - u * u);
}

void NoteNode::redraw() {
    ++_redraws;
    queue_redraw();
    // The parts record their own drawings, so queueing the view alone would leave the heads, lines
    // and tags out of date.
    for (NotePart* p : _parts) p->queue_redraw();
}

// Sets position and opacity by state first, then decides whether the drawing must be rebuilt, and
// last derives scale and glow. The later steps use the alpha and timers set by the earlier ones.
void NoteNode::update_visual(double now, double curve, double delta) {
    delta = std::max(finite_or(delta, 0.0), 0.0);
    now = finite_or(now, 0.0);
    curve = finite_or(curve, 0.0);
    const bool trace = note_type == NoteKind::Trace;
    // A trace carries its shape in its path points and stays at the origin, so the line's height
    // and bow are not added to it.
    rest_y = trace ? 0.0 : line_y + curve_y(lane_x, curve);
    if (state == State::Pending) {
        const double remain = hit_time - now;
        // The view appears 0.2 seconds before the approach starts: with an approach of 1 second,
        // it stays hidden until 1.2 seconds before the hit. Returning here also skips scale and
        // glow for notes that are far off.
        if (remain > approach_time + 0.2) {
            hide();
            _hidden_pending = true;
            return;
        }
        // Rebuilds once on appearing, as nothing was redrawn while the view was hidden.
        if (_hidden_pending || !is_visible()) {
            _hidden_pending = false;
            show();
            redraw();
        }
        if (trace) {
            set_position({0, 0});
            // Traces fade in during the extra 0.2 seconds already and take 0.55 seconds to reach
            // 0.92. When the approach proper begins they are at about 0.33.
            alpha = 0.92 * clamp01((approach_time + 0.2 - remain) / 0.55);
        } else {
            // Falls in a straight line toward rest_y: with approach_time 1 and approach_dist 600,
            // a note 0.25 seconds ahead is 150 above it. The clamp holds a late note at rest_y
            // instead of letting it fall past.
            set_position({static_cast<float>(lane_x),
                          static_cast<float>(rest_y - approach_dist * clamp01(remain / approach_time))});
            // Still 0 when the approach begins, and full 0.32 seconds later.
            alpha = clamp01((approach_time - remain) / 0.32);
        }
    } else if (state == State::Active) {
        show();
        alpha = 1.0;
        _active_timer += delta;
        // Set again at each update, since the curve of the line can change while the note is held.
        if (!trace) set_position({static_cast<float>(lane_x), static_cast<float>(rest_y)});
    } else {
        _finish_timer += delta;
        // Opacity falls at a constant 5.2 per second, so a hit that starts at 1 is gone in about
        // 0.19 seconds.
        alpha = std::max(0.0, alpha - 5.2 * delta);
        // Eases toward 1.5 times the size; the cap at 1 keeps a long frame from overshooting it.
        anim_scale += (1.5 - anim_scale) * std::min(12.0 * delta, 1.0);
        if (alpha <= 0.01) hide();
        // The limit matches draw_finish_ring, which draws nothing from 0.34 seconds on.
        if (_finish_timer < 0.34) redraw();
    }
    set_modulate(Color{1, 1, 1, static_cast<float>(alpha)});

    // The look belongs to the owner and can change at any time without a call, so it is compared
    // with the one last drawn.
    if (look().style != _seen_style || look().shape != _seen_shape) {
        _seen_style = look().style;
        _seen_shape = look().shape;
        _drawn_alpha = alpha;
        redraw();
    } else if (std::fabs(alpha - _drawn_alpha) > 0.03) {
        _drawn_alpha = alpha;
        // The opacity is the view's tint, not part of its drawing: a rebuild only refreshes the
        // details that take the clock, so a view without any would rebuild to the same drawing.
        if (takes_clock()) redraw();
    }

    // A pending note grows from 0.88 to 1 along with its opacity, quickly at first: at alpha 0.5
    // it is already at about 0.98. An active one swells and shrinks by 2.5 %, and a finished one
    // leaves its size to anim_scale.
    double pop = 1.0;
    if (state == State::Pending && !trace)
        pop = 0.88 + 0.12 * (1.0 - std::pow(1.0 - alpha, 1.0 / 0.35));
    else if (state == State::Active)
        pop = 1.0 + 0.025 * std::sin(9.0 * _active_timer);
    const float s = static_cast<float>(anim_scale * pop * size_scale);
    set_scale({s, s});

    if (_glow && !trace) {
        // Depends on the field and the look but not on the note, so views sharing a material want
        // the same value. Differences below 0.001 are not written.
        const double target = 1.35 * _field->fx_scale() * look().glow_strength;
        if (_glow_mat && std::fabs(target - _glow_written) >= 0.001) {
            _glow_mat->set_shader_parameter("strength", static_cast<float>(target));
            _glow_written = target;
        }
        // Rises from 0 to 1 over the last 0.35 seconds before the hit and enlarges the glow by up
        // to 12 %: at 0.07 seconds to go it is 0.8, a factor of 1.096.
        double near = 0.0;
        if (state == State::Pending)
            near = clamp01(1.0 - (hit_time - now) / 0.35);
        else if (state == State::Active)
            near = 1.0 + 0.06 * std::sin(7.5 * _active_timer);
        const float g = static_cast<float>(GLOW_SCALE * (1.0 + 0.12 * near));
        _glow->set_scale({g, g});
    }
}

// Starts the held phase with the progress and its timer at zero. Opacity and tint are set at once,
// so the note shows in full even if it was still fading in.
void NoteNode::set_active() {
    state = State::Active;
    progress = 0.0;
    alpha = 1.0;
    _active_timer = 0.0;
    show();
    _hidden_pending = false;
    set_modulate(WHITE);
    redraw();
}

void NoteNode::set_progress(double p) {
    p = clamp01(finite_or(p, 0.0));
    // Measured against the last accepted value, so small steps add up until they pass 0.001 and a
    // slow hold still advances.
    if (std::fabs(p - progress) < 0.001) return;
    progress = p;
    // Only an active hold or trace draws its progress; for other notes the value is stored without
    // a rebuild.
    if (state == State::Active && (note_type == NoteKind::Hold || note_type == NoteKind::Trace)) redraw();
}

void NoteNode::finish_hit(int grade) {
    const size_t g = static_cast<size_t>(std::clamp(grade, 0, 3));
    // Uses the lent colours by grade, with grades outside 0..3 clamped; a view that was lent none
    // finishes in white.
    finish_hit(_grade_colors ? (*_grade_colors)[g] : Color{1, 1, 1, 1});
}

void NoteNode::finish_hit(Color color) {
    // A hit jumps to 1.18 times the size at full opacity, while a miss starts at its normal size
    // and slightly faded.
    finish(color, 1.18, 1.0);
}

void NoteNode::finish_miss() {
    finish(MISS_COLOR, 1.0, 0.9);
}

void NoteNode::finish(Color color, double scale, double start_alpha) {
    // The first result stands: a later finish neither changes the colour nor restarts the fade.
    if (state == State::Done) return;
    state = State::Done;
    result_color = color;
    anim_scale = scale;
    alpha = start_alpha;
    _finish_timer = 0.0;
    // Needed because main_color() now returns the result colour, which is part of the drawing and
    // not of the tint.
    redraw();
}

// In the Done state the opacity only falls, so once this is true it stays true until the view is
// activated, reset or configured again.
bool NoteNode::expired() const {
    return state == State::Done && alpha <= 0.02;
}

FieldPoint NoteNode::local_position() const {
    return {position().x, position().y};
}

FieldPoint NoteNode::rest_local() const {
    return {lane_x, rest_y};
}

FieldPoint NoteNode::trace_local_point(double p) const {
    const size_t n = path_points.size();
    if (n == 0) return {};
    if (n == 1) return {path_points[0].x, path_points[0].y};
    // Segments get equal shares of the progress, whatever their length. With 5 points, p = 0.6
    // gives 2.4: 40 % of the way from point 2 to point 3.
    const double f = clamp01(finite_or(p, 0.0)) * static_cast<double>(n - 1);
    const size_t i = static_cast<size_t>(std::floor(f));
    // At p = 1 the index is the last point, which has no successor to blend with.
    if (i >= n - 1) return {path_points[n - 1].x, path_points[n - 1].y};
    const double k = f - static_cast<double>(i);
    const Vec2 a = path_points[i], b = path_points[i + 1];
    return {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k};
}

// Only the head of a trace moves within its view; the others have theirs at the origin.
FieldPoint NoteNode::head_local() const {
    if (note_type == NoteKind::Trace && !path_points.empty()) return trace_local_point(progress);
    return {};
}

FieldPoint NoteNode::head_global() const {
    Vec2 local{0, 0};
    if (note_type == NoteKind::Trace) {
        // Without a path this is the origin, so the result is then the view's own position.
        const FieldPoint p = trace_local_point(progress);
        local = {static_cast<float>(p.x), static_cast<float>(p.y)};
    }
    // Goes through the full transform, so the scale and the pop of the view count as well.
    const Vec2 g = get_global_transform().xform(local);
    return {g.x, g.y};
}

Color NoteNode::main_color() const {
    return state == State::Done ? result_color : accent;
}

// Tells update_visual whether a rebuild would change anything. It has to follow the drawing code:
// a type whose drawing starts to use the clock or a timer must return true here, or it will freeze
// between other redraws.
bool NoteNode::takes_clock() const {
    switch (note_type) {
        case NoteKind::Drag:
        case NoteKind::Pulse:
        case NoteKind::Trace:
            return true;
        case NoteKind::Hold:
            // The band running along a hold is drawn only while it is active.
            return state == State::Active;
        case NoteKind::Tap:
        case NoteKind::Flick:
            break;
    }
    return state == State::Done;  // the finish ring grows with the finish timer
}

bool NoteNode::head_type() const {
    return note_type == NoteKind::Tap || note_type == NoteKind::Drag || note_type == NoteKind::Flick;
}

// Draws what lies in the view's own list: chassis, pulse and trace. Heads, lines, tags and hold
// bodies go through draw_layer, so that they can be ordered across notes.
void NoteNode::_draw(DrawList& list) {
    const float t = static_cast<float>(_field->clock());
    const Color main = main_color();
    switch (note_type) {
        case NoteKind::Trace:
            draw_trace(list, t);
            break;
        case NoteKind::Hold:
            break;  // in its own layer
        case NoteKind::Pulse:
            draw_chassis(list, {0, 0}, main);
            draw_pulse(list, main, t);
            break;
        default:
            draw_chassis(list, {0, 0}, main);
            break;
    }
}

void NoteNode::draw_layer(NotePart::Layer layer, DrawList& list) {
    // The rank of the style decides how much is drawn: some details need at least 1, others at
    // least 2, and the plain shapes appear at any rank.
    const int level = style_rank(look().style);
    const Color main = main_color();
    const float t = static_cast<float>(_field->clock());
    using L = NotePart::Layer;
    if (layer == L::Tag) {
        draw_tag(list);
        return;
    }
    if (layer == L::HoldBody) {
        if (note_type == NoteKind::Hold) draw_hold(list, t);
        return;
    }
    if (layer == L::Lines) {
        if (note_type == NoteKind::Tap && level >= 1) {
            field_draw::circle_outline(list, {0, 0}, 30, 44, main.with_alpha(0.5f), 2.0f);
            // A short white arc over the upper left of the ring, as a highlight.
            if (level >= 2)
                list.draw_arc({0, 0}, 30, 1.08f * PI, 1.52f * PI, 12, WHITE.with_alpha(0.85f), 2.4f, true);
        } else if (note_type == NoteKind::Flick && level >= 2) {
            const Vec2 pts[3] = {{-9, -30}, {0, -40}, {9, -30}};
            list.draw_polyline(pts, WHITE.with_alpha(0.9f), 3.0f, true);
        }
        // Holds and traces get no finish ring; they only fade and grow.
        if (note_type != NoteKind::Hold && note_type != NoteKind::Trace) draw_finish_ring(list);
        return;
    }
    if (layer == L::Head) {
        if (note_type == NoteKind::Tap) {
            const auto orb = _field->mask_tex(TEX_ORB);
            // A dark copy, slightly larger and one unit lower, gives the head an edge against
            // bright backgrounds. It has to be drawn before the coloured one.
            if (level >= 1) field_draw::texture_square(list, orb, {0, 1}, 58, DEEP.with_alpha(0.9f));
            field_draw::texture_square(list, orb, {0, 0}, 54, main);
        } else if (note_type == NoteKind::Drag) {
            field_draw::texture_square(list, _field->mask_tex(TEX_RING), {0, 0}, 60, main);
        } else if (note_type == NoteKind::Flick) {
            const auto star = _field->mask_tex(TEX_STAR);
            if (level >= 1) field_draw::texture_square(list, star, {0, 1}, 62, DEEP.with_alpha(0.85f));
            field_draw::texture_square(list, star, {0, 0}, 58, main);
        }
        return;
    }
    // Spark. A drag's chevrons ride here above its spark rather than with the lines: they take the
    // clock, so no two drags draw them alike, and among the lines they would split the runs of
    // identical tap rings that otherwise go out as one instanced draw.
    if (note_type == NoteKind::Drag && level >= 1) {
        field_draw::texture_square(list, _field->mask_tex(TEX_SPARK), {0, 0}, 26, WHITE.with_alpha(0.5f));
        for (float s : {-1.0f, 1.0f}) {
            // The chevrons mirror each other, above for -1 and below for 1, and move between 18
            // and 22 from the centre.
            const float y0 = 20 * s + 2 * s * std::sin(5 * t);
            const Vec2 pts[3] = {{-7, y0 - 6 * s}, {0, y0}, {7, y0 - 6 * s}};
            list.draw_polyline(pts, WHITE.with_alpha(0.7f), 2.2f, true);
        }
    } else if (note_type == NoteKind::Flick && level >= 2)
        field_draw::texture_square(list, _field->mask_tex(TEX_SPARK), {0, 0}, 30, WHITE.with_alpha(0.72f));
}

// Draws the frame behind the head for the square and star shapes. The circle has no branch and
// draws nothing here.
void NoteNode::draw_chassis(DrawList& list, Vec2 c, Color main) const {
    auto outline = [&](float half, Color col, float width) {
        // The first corner is repeated as the fifth point to close the outline.
        const Vec2 pts[5] = {c + Vec2{-half, -half}, c + Vec2{half, -half}, c + Vec2{half, half},
                             c + Vec2{-half, half}, c + Vec2{-half, -half}};
        list.draw_polyline(pts, col, width, true);
    };
    if (look().shape == NoteShape::Square) {
        list.draw_rect(Rect2{c - Vec2{42, 42}, {84, 84}}, DEEP.with_alpha(0.5f));
        list.draw_rect(Rect2{c - Vec2{38, 38}, {76, 76}}, DEEP.with_alpha(0.92f));
        outline(38, main.with_alpha(0.95f), 3.0f);
        outline(31, main.with_alpha(0.2f), 1.5f);
    } else if (look().shape == NoteShape::Star) {
        std::array<Vec2, 11> pts;
        field_draw::star_points(c, 48, 21, 5, std::span<Vec2>(pts.data(), 10));
        list.draw_colored_polygon(std::span<const Vec2>(pts.data(), 10), DEEP.with_alpha(0.92f));
        // The eleventh point repeats the first to close the outline; the fill uses only the ten
        // corners.
        pts[10] = pts[0];
        list.draw_polyline(pts, main.with_alpha(0.95f), 3.0f, true);
        std::array<Vec2, 10> small;
        field_draw::star_points(c, 22, 10, 5, small);
        list.draw_colored_polygon(small, main.with_alpha(0.16f));
    }
}

void NoteNode::draw_pulse(DrawList& list, Color main, float t) const {
    const int level = style_rank(look().style);
    if (level >= 2) {
        // Runs through 35 frames at 18 per second, shifted by 11 frames per halo index so that
        // neighbouring notes differ: t = 1 with index 1 gives 18 + 11 = 29. The second remainder
        // keeps a negative clock in range.
        const int frame = ((static_cast<int>(std::floor(t * 18.0f)) + halo_index * 11) % 35 + 35) % 35;
        const Rect2 cell{{static_cast<float>(frame % SHEET_COLS) * SHEET_CELL,
                          static_cast<float>(frame / SHEET_COLS) * SHEET_CELL},
                         {SHEET_CELL, SHEET_CELL}};
        field_draw::texture_frame(list, _field->smooth_tex(TEX_CFLAME), cell, {0, 0}, 112, -0.45f * t,
                                  WHITE.with_alpha(0.55f));
    }
    if (level >= 1) {
        // The sigil and the aura are 2 x 2 sheets: step through their frames, each note on its own beat.
        const int f = ((static_cast<int>(std::floor(t * 8.0f)) + halo_index) % 4 + 4) % 4;
        // Column and row of the frame: frame 3 is (1, 1), which starts at 128, 128 in the sigil
        // and at 64, 64 in the aura.
        const Vec2 cell{static_cast<float>(f % 2), static_cast<float>(f / 2)};
        field_draw::texture_frame(list, _field->smooth_tex(TEX_SIGIL), Rect2{cell * 128.0f, {128, 128}},
                                  {0, 0}, 96, 0.9f * t, halo_color.with_alpha(0.55f));
        field_draw::texture_frame(list, _field->smooth_tex(TEX_AURA), Rect2{cell * 64.0f, {64, 64}}, {0, 2},
                                  74, 0.0f, main.with_alpha(0.92f));
        field_draw::texture_square(list, _field->mask_tex(TEX_SPARK), {0, 0}, 46,
                                   Color::rgb8(0xFF, 0xF0, 0xC2));
    }
    // Drawn at any style, so a plain pulse still has a visible centre.
    const Vec2 diamond[4] = {{0, -9}, {9, 0}, {0, 9}, {-9, 0}};
    list.draw_colored_polygon(diamond, WHITE.with_alpha(0.95f));
}

void NoteNode::draw_finish_ring(DrawList& list) const {
    if (state != State::Done) return;
    // Runs from 0 to 1 over 0.34 seconds: at 0.17 the radius is 47 and the opacity has dropped to
    // half.
    const float l = static_cast<float>(_finish_timer / 0.34);
    if (l >= 1.0f) return;
    field_draw::circle_outline(list, {0, 0}, 26 + 42 * l, 48, result_color.with_alpha(0.55f * (1 - l)), 2.0f);
}

void NoteNode::draw_hold(DrawList& list, float t) const {
    using field_draw::grow;
    using field_draw::rounded_bar;
    const int level = style_rank(look().style);
    const float half = look().shape == NoteShape::Square ? 30.0f
                       : look().shape == NoteShape::Star ? 25.0f
                                                         : 22.0f;
    // Length grows with the duration within limits: 1 second gives 222, while 2 seconds would give
    // 390 and is cut to 320.
    const float body = static_cast<float>(std::clamp(54.0 + 168.0 * duration, 82.0, 320.0));
    // The body shortens as the hold is played, but 8 % stays, so the bar never shrinks to nothing.
    const float v = body * static_cast<float>(std::max(1.0 - progress, 0.08));
    const Color c = main_color();
    // The bar reaches up from the origin, so the tail comes down while the head stays on the line.
    const Rect2 bar{{-half, -v}, {2 * half, v}};
    // From here on the order is back to front: halo, dark rim, body, inner light, then the head
    // over the lower end and a bright edge at the tail.
    if (level >= 2) rounded_bar(list, grow(bar, 6), 4, c.with_alpha(0.14f));
    rounded_bar(list, grow(bar, 2), 3, DEEP.with_alpha(0.92f));
    rounded_bar(list, bar, 2.5f, c.with_alpha(0.9f));
    if (level >= 1) rounded_bar(list, grow(bar, -7), 1.5f, c.lerp(WHITE, 0.62f).with_alpha(0.4f));
    const Rect2 head{{-half, -14}, {2 * half, 28}};
    rounded_bar(list, grow(head, 2), 3, DEEP.with_alpha(0.95f));
    rounded_bar(list, head, 2.5f, c.lerp(WHITE, 0.3f).with_alpha(0.96f));
    rounded_bar(list, grow(head, -4.5f), 1.5f, c.with_alpha(0.5f));
    rounded_bar(list, Rect2{{-half, -v}, {2 * half, 3}}, 1, WHITE.with_alpha(0.8f));
    // Skipped on a short bar, where the band would run mostly inside the head.
    if (state == State::Active && v > 34) {
        // Counts 0 to 1 every 0.9 seconds and moves the band from head to tail. Negative times are
        // raised to 0, since fmod would return a negative phase.
        const float phase = std::fmod(std::max(t, 0.0f), 0.9f) / 0.9f;
        const float y = -v * phase;
        rounded_bar(list, Rect2{{-half + 4, y - 3}, {2 * half - 8, 6}}, 2, WHITE.with_alpha(0.3f));
    }
}

void NoteNode::draw_trace(DrawList& list, float t) {
    const size_t n = path_points.size();
    if (n < 2) return;
    const int level = style_rank(look().style);
    // The accent rather than main_color(), so a trace keeps its colour when it finishes.
    const Color c = accent;
    list.draw_polyline(path_points, DEEP.with_alpha(0.55f), 30, true);
    if (level >= 1) list.draw_polyline(path_points, c.with_alpha(0.16f), 22, true);
    list.draw_polyline(path_points, c.with_alpha(0.88f), 6, true);
    if (state == State::Active) {
        const double f = progress * static_cast<double>(n - 1);
        // Index of the last point passed. With 5 points and progress 0.6 it is 2, so three points
        // are copied and the position between points 2 and 3 is added as the fourth.
        const size_t i = std::min(static_cast<size_t>(std::floor(f)), n - 1);
        // A member buffer, so its memory is reused instead of being allocated anew at each redraw.
        std::vector<Vec2>& lit = _lit;
        lit.assign(path_points.begin(), path_points.begin() + static_cast<std::ptrdiff_t>(i + 1));
        if (i < n - 1) {
            const FieldPoint p = trace_local_point(progress);
            lit.push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
        }
        if (lit.size() >= 2) {
            list.draw_polyline(lit, c.with_alpha(0.28f), 26, true);
            list.draw_polyline(lit, WHITE.with_alpha(0.92f), 4.2f, true);
        }
        const FieldPoint hp = trace_local_point(progress);
        const Vec2 h{static_cast<float>(hp.x), static_cast<float>(hp.y)};
        // The chassis follows the head along the path, as the view itself stays at the origin.
        draw_chassis(list, h, c);
        if (level >= 2) {
            // Steps through 64 frames, 14 per second, laid out eight to a row.
            const int frame = ((static_cast<int>(std::floor(14.0f * t)) % 64) + 64) % 64;
            const Rect2 cell{{static_cast<float>(frame % 8) * 200.0f, static_cast<float>(frame / 8) * 200.0f},
                             {200, 200}};
            field_draw::texture_frame(list, _field->smooth_tex(TEX_FIRE), cell, h, 76, 1.6f * t,
                                      c.with_alpha(0.85f));
        } else {
            list.draw_circle(h, 30, c.with_alpha(0.32f));
        }
        if (level >= 1)
            field_draw::texture_square(list, _field->smooth_tex(TEX_TRACE), h,
                                       52 * (0.8f + 0.2f * std::sin(10 * t)), WHITE.with_alpha(0.9f));
        field_draw::texture_square(list, _field->smooth_tex(TEX_ORB), h, 26, WHITE.with_alpha(0.95f));
    }
    // The end marks come last, over the path, and show in any state.
    const auto flame = _field->smooth_tex(TEX_TRACE);
    field_draw::texture_square(list, flame, path_points.front(), 30, c.with_alpha(0.75f));
    field_draw::texture_square(list, flame, path_points.back(), 26, WHITE.with_alpha(0.45f));
    field_draw::circle_outline(list, path_points.front(), 19, 40,
                               c.with_alpha(0.35f + 0.2f * std::sin(6 * t)), 1.6f);
}

void NoteNode::draw_tag(DrawList& list) const {
    if (note_type == NoteKind::Trace || !_field->desktop()) return;
    const auto font = _field->key_font();
    // Clamped to the nine entries of the key row, so a lane outside them shows the nearest key.
    const int letter = std::clamp(lane_column(lane_x / LANE_HALF), 0, 8);
    if (note_type == NoteKind::Hold) {
        if (!font) return;
        // The same widths as in draw_hold, so the letter stays centred on the bar; the two have to
        // change together.
        const float half = look().shape == NoteShape::Square ? 30.0f
                           : look().shape == NoteShape::Star ? 25.0f
                                                             : 22.0f;
        const float size = half >= 28 ? 15.0f : 13.0f;
        // The half width doubles as the place in the key. Size and width follow from it, so a
        // change of shape gets a recording of its own.
        draw_key_label(*_field, list, font, letter, static_cast<int>(half), {-half, 0.36f * size}, 2 * half,
                       size, Color{0.01f, 0.05f, 0.07f, 0.92f});
        return;
    }
    const Rect2 box{{-13, 36}, {26, 17}};
    const Color fill{0.008f, 0.018f, 0.045f, 0.72f};
    if (font) {
        // The values passed are constants, as the shared recording requires: they are the same for
        // every note of a letter.
        draw_key_tag(*_field, list, font, letter, box, fill, WHITE.with_alpha(0.22f), {-13, 49},
                     WHITE.with_alpha(0.95f));
        return;
    }
    // Without a font the empty tag is still drawn, straight into the list.
    list.draw_rect(box, fill);
    list.draw_rect(box, WHITE.with_alpha(0.22f), false, 1.0f);
}

}  // namespace qv
