/*
 * Runs short-lived effects in two forms: pooled child nodes (emitters and flash sprites) restarted
 * in turn, and capped lists of records that _draw paints itself. Entering the tree builds the
 * pools through start; until then burst does nothing, while rings, cracks and trail dots are still
 * recorded. update takes elapsed seconds, ages the records, fades the flashes and asks again for
 * textures that have not arrived. Textures for the records are looked up through the borrowed Env
 * on each draw, so an effect falls back or stays out until its file is loaded.
 */
#include "game/field/fx_layer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "game/data/palette.h"
#include "game/field/field_draw.h"
#include "platform/io/resources.h"
#include "platform/render/curve.h"
#include "platform/render/gradient.h"
#include "platform/render/shader.h"

namespace qv {

namespace {

constexpr Color WHITE{1, 1, 1, 1};
constexpr double TAU = 2.0 * std::numbers::pi;

}  // namespace

FxLayer::Env FxLayer::resource_env() {
    Env e;
    // With no texture from this hook, _draw leaves out the glows and still draws cracks, ring
    // outlines and the circles that replace sparks.
    e.texture = [](std::string_view) { return std::shared_ptr<Texture>(); };
    e.request = [](std::span<const std::string>) {};
    e.exists = [](std::string_view p) { return Resources::exists(p); };
    e.list_files = [](std::string_view folder) { return Resources::list_files(folder); };
    e.fx_scale = [] { return 1.0; };
    e.seed = [] {
        return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    };
    e.load_shader = [](std::string_view name) { return Shader::load(std::string(name) + ".glsl"); };
    e.missing = [](std::string_view p) { field_draw::log_missing(p); };
    return e;
}

namespace {

// Remaining share of a life, 1 when new and 0 at the end: a glow with 0.05 s of its 0.15 s left
// gives about 0.33. A zero full life gives 0 instead of a division by zero.
double life_fraction(double life, double full) {
    return std::clamp(full > 0 ? life / full : 0.0, 0.0, 1.0);
}

template <class T>
void push_capped(std::vector<T>& list, const T& record, size_t cap) {
    // New records go to the back, so the front holds the oldest and is what gets erased. The list
    // briefly holds cap + 1 entries.
    list.push_back(record);
    if (list.size() > cap)
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - cap));
}

template <class T>
void age(std::vector<T>& list, double delta) {
    for (T& r : list) r.life -= delta;
    // A record that reaches exactly zero is dropped too, so what remains has life left to draw.
    std::erase_if(list, [](const T& r) { return r.life <= 0.0; });
}

}  // namespace

std::vector<std::string> FxLayer::spark_files(const Env& env) {
    std::vector<std::string> out;
    for (std::string_view dir : DROVAN_DIRS) {
        const std::vector<std::string> names = env.list_files(dir);
        if (names.empty() && env.missing) env.missing(dir);
        for (const std::string& name : names) {
            // The length test must come first: for a name under four characters the unsigned
            // subtraction would wrap round to a huge offset. The match is case-sensitive.
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0) continue;
            const bool skip = std::any_of(SPARK_SKIP_PREFIXES.begin(), SPARK_SKIP_PREFIXES.end(),
                                          [&](std::string_view p) { return name.starts_with(p); });
            if (!skip) out.push_back(std::string(dir) + "/" + name);
        }
    }
    return out;
}

void FxLayer::prewarm(const Env& env) {
    std::vector<std::string> paths;
    paths.emplace_back(TRAIL_TEXTURE);
    for (auto p : RING_TEXTURES) paths.emplace_back(p);
    for (auto p : PARTICLE_TEXTURES) paths.emplace_back(p);
    paths.emplace_back(FLASH_TEXTURE);
    for (const auto& grade : GRADE_TEXTURES)
        for (auto p : grade) paths.emplace_back(p);
    for (std::string& p : spark_files(env)) paths.push_back(std::move(p));
    // The paths are a local vector seen through a span, so the hook must copy whatever it keeps
    // after the call. Files named in several tables appear in it more than once.
    env.request(paths);
}

FxLayer::FxLayer(Env& env) : Node2D("FxLayer"), _env(&env) {
    set_z_index(20);
    // Room for the extra entry push_capped holds before it trims, so the lists don't reallocate
    // during play.
    _glows.reserve(GLOW_CAP + 4);
    _rings.reserve(RING_CAP + 4);
    _cracks.reserve(CRACK_CAP + 4);
    _trails.reserve(MAX_TRAIL_PARTICLES + 4);
}

FxLayer::~FxLayer() = default;

void FxLayer::_enter_tree() {
    Node2D::_enter_tree();
    // Entering the tree a second time must not add a second set of emitters and sprites.
    if (!_started) start();
}

void FxLayer::start() {
    _started = true;
    set_z_index(20);
    // Seeding comes before the emitters are made, since each takes its own seed from this
    // generator. A fixed seed from the hook therefore repeats the emitter seeds as well as the
    // cracks and trails.
    _rng.set_seed(env().seed());
    prewarm(env());
    Curve size_curve;
    size_curve.add_point(0.0f, 1.0f);
    size_curve.add_point(0.35f, 0.82f);
    size_curve.add_point(1.0f, 0.0f);
    // White throughout, so the ramp changes only the opacity and the hue is left to the colour
    // burst sets.
    const Gradient ramp{
        {0.0f, WHITE.with_alpha(0.95f)}, {0.35f, WHITE.with_alpha(0.8f)}, {1.0f, WHITE.with_alpha(0.0f)}};
    for (int g = 0; g < 3; ++g) {
        for (int i = 0; i < EMITTERS_PER_GRADE; ++i) {
            auto e = std::make_unique<CpuParticles2D>("Burst");
            e->set_one_shot(true);
            e->set_emitting(false);
            e->set_explosiveness(1.0f);
            e->set_randomness(0.45f);
            e->set_angle(0.0f, 360.0f);
            e->set_scale_curve(size_curve);
            e->set_color_ramp(ramp);
            e->set_blend_mode(BlendMode::Add);
            e->set_texture_filter(TextureFilter::LinearMipmap);
            e->set_local_coords(false);
            e->set_seed(_rng.randi());
            const std::string_view listed = GRADE_TEXTURES[g][i];
            // Decided once, here: if the listed file doesn't exist, the emitter keeps its grade's
            // general texture for the life of the layer.
            _emitter_paths[g][i] = std::string(env().exists(listed) ? listed : PARTICLE_TEXTURES[g]);
            _emitters[g][i] = add(std::move(e));
        }
    }
    Env& shared = env();
    if (!shared.flash_tried) {
        shared.flash_tried = true;
        shared.flash_shader = shared.load_shader(FLASH_SHADER);
    }
    const auto shader = shared.flash_shader;
    for (Flash& f : _flashes) {
        auto s = std::make_unique<Sprite2D>("HitFlash");
        s->set_centered(true);
        s->hide();
        s->set_z_index(1);
        s->set_texture_filter(TextureFilter::LinearMipmap);
        s->set_scale({0.2f, 0.2f});
        // The shader is shared but each sprite needs its own material, because strength and colour
        // differ between flashes that overlap.
        f.material = std::make_shared<ShaderMaterial>(shader);
        f.material->set_shader_parameter("strength", 0.0f);
        s->set_material(f.material);
        f.sprite = add(std::move(s));
        f.life = 0.0;
        f.base_scale = 0.2;
    }
    // Trail records store an index into this list, which stays as it is after start.
    _sparks = spark_files(env());
    // What this install lacks, named once; the layer draws its fallbacks meanwhile.
    auto check = [this](std::string_view p) {
        if (!env().exists(p) && env().missing) env().missing(p);
    };
    check(TRAIL_TEXTURE);
    check(FLASH_TEXTURE);
    for (auto p : RING_TEXTURES) check(p);
    for (auto p : PARTICLE_TEXTURES) check(p);
    for (const auto& grade : GRADE_TEXTURES)
        for (auto p : grade) check(p);
    fill_textures();
}

// Called at the end of start and again from each update, because loads may finish later. Slots
// that already have a texture are skipped, so an emitter stops asking once it is served.
void FxLayer::fill_textures() {
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < EMITTERS_PER_GRADE; ++i)
            if (!_emitter_tex[g][i]) {
                _emitter_tex[g][i] = env().texture(_emitter_paths[g][i]) != nullptr;
                if (_emitter_tex[g][i]) _emitters[g][i]->set_texture(env().texture(_emitter_paths[g][i]));
            }
    for (Flash& f : _flashes)
        if (!f.sprite->texture()) f.sprite->set_texture(env().texture(FLASH_TEXTURE));
}

// Takes the next emitter of the grade, sets it up for the note kind and restarts it, then adds a
// flash and a glow at the same spot. The grade is clamped to 0..2 because it indexes the pools.
void FxLayer::burst(Vec2 global_pos, Color color, int count, double power, int grade, NoteKind note_kind,
                    Color halo) {
    if (!_started) return;
    const double fx = env().fx_scale();
    const int g = std::clamp(grade, 0, 2);
    CpuParticles2D* e = _emitters[g][_cursor[g]];
    // The sixth burst of a grade comes back to the first emitter, and its restart cuts off any
    // particles still alive there.
    _cursor[g] = (_cursor[g] + 1) % EMITTERS_PER_GRADE;
    // Higher grades are weaker: at full effects scale the weights are 1, 0.78 and 0.56. The weight
    // scales particle speed and size, not their number.
    const double weight = (1.0 - 0.22 * g) * fx;
    const float pw = static_cast<float>(power * weight);

    e->set_global_position(global_pos);
    // Rounds half up, so 5 particles at scale 0.5 become 3. The clamp keeps at least three even at
    // scale 0, where their speed and size are zero.
    const int amount = static_cast<int>(std::floor(count * fx + 0.5));
    e->set_amount(std::clamp(amount, 3, 18));
    // Every field a kind may change is set again here, so no kind leaks into the next burst.
    e->set_lifetime((0.42 + 0.14 * power) * (1.0 - 0.1 * g));
    e->set_direction({0, -1});
    e->set_spread(135.0f);
    e->set_gravity({0, 220});
    float v0 = 55, v1 = 215, d0 = 60, d1 = 110, s0 = 0.16f, s1 = 0.42f;
    Color c = color;
    // A halo with almost no alpha, such as the default, counts as not given and the main colour
    // takes its place.
    const Color tint = halo.a > 0.01f ? halo : color;
    e->set_emission_shape(EmissionShape::Point);
    e->set_angular_velocity(-90.0f, 90.0f);
    // Each kind overrides only what sets it apart. Negative gravity makes Drag particles float up,
    // Flick's narrow spread and light damping shoot them far, and Tap keeps the values above.
    switch (note_kind) {
        case NoteKind::Drag:
            e->set_spread(180.0f), e->set_gravity({0, -60});
            v0 = 18, v1 = 74, d0 = 150, d1 = 240;
            e->set_lifetime(0.34);
            c = tint;
            break;
        case NoteKind::Flick:
            e->set_spread(26.0f), e->set_gravity({0, 40});
            v0 = 190, v1 = 380, d0 = 10, d1 = 30, s1 = 0.3f;
            c = color.lerp(tint, 0.45f);
            break;
        case NoteKind::Hold:
            e->set_spread(14.0f), e->set_gravity({0, 120});
            v0 = 90, v1 = 190;
            e->set_lifetime(0.5);
            c = tint;
            break;
        case NoteKind::Pulse:
            e->set_emission_shape(EmissionShape::Ring);
            e->set_emission_ring_radius(26.0f);
            e->set_emission_ring_inner_radius(8.0f);
            e->set_spread(180.0f), e->set_gravity({0, 60});
            e->set_angular_velocity(-260.0f, 260.0f);
            v0 = 120, v1 = 240;
            c = color.lerp(palette::GOLD, 0.5f);
            break;
        case NoteKind::Trace:
            e->set_direction({1, -1});
            e->set_spread(120.0f), e->set_gravity({0, 30});
            e->set_lifetime(0.62);
            v0 = 40, v1 = 130;
            c = tint;
            break;
        case NoteKind::Tap:
            break;
    }
    // Ranges are scaled after the switch so that power and grade act on every kind alike: a Tap of
    // power 1 and grade 1 flies at 42.9 to 167.7 instead of 55 to 215.
    e->set_initial_velocity(v0 * pw, v1 * pw);
    e->set_damping(d0, d1);
    e->set_scale_amount(s0 * pw, s1 * pw);
    e->set_color(c);
    // Restarting starts the emission, so it follows all the settings.
    e->restart();

    // Emitters are placed by global position, but the flash sprites and the drawn records use the
    // layer's own coordinates.
    const Vec2 local = to_local(global_pos);
    hit_flash(local, color, power * fx, g);
    push_capped(_glows, Glow{local, GLOW_LIFE, GLOW_LIFE, color.lerp(tint, 0.35f), g}, GLOW_CAP);
    queue_redraw();
}

void FxLayer::hit_flash(Vec2 local, Color color, double power, int grade) {
    Flash& f = _flashes[static_cast<size_t>(_flash_cursor)];
    _flash_cursor = (_flash_cursor + 1) % FLASH_POOL;
    const double w = 1.0 - 0.18 * grade;
    // Wanted width on screen: power 1 gives 196 px at grade 0 and about 125 px at grade 2.
    // Clamping the power keeps grade 0 between 154 and 246.4 px.
    const double px = (112.0 + 84.0 * std::clamp(power, 0.5, 1.6)) * w;
    const auto& tex = f.sprite->texture();
    // Turns the pixel width into a sprite scale, 196 / 512 being about 0.38. While the texture is
    // not there, 512 serves as its width.
    f.base_scale = px / (tex && tex->width() > 0 ? tex->width() : 512.0);
    f.sprite->set_position(local);
    f.sprite->set_modulate(WHITE);
    f.sprite->set_scale({static_cast<float>(f.base_scale), static_cast<float>(f.base_scale)});
    f.sprite->show();
    // Flash life is a share from 1 to 0, not seconds as in the records.
    f.life = 1.0;
    f.material->set_shader_parameter("strength", static_cast<float>(w));
    f.material->set_shader_parameter("flash_color", color);
}

void FxLayer::ring(Vec2 global_pos, Color color, double max_radius, double width) {
    Ring r;
    r.pos = to_local(global_pos);
    r.radius = 14;
    r.max_radius = max_radius;
    r.life = r.full = RING_LIFE;
    r.color = color;
    r.width = width;
    // Successive rings step through the ring textures, so neighbours look different.
    r.tex = _ring_cursor;
    _ring_cursor = (_ring_cursor + 1) % static_cast<int>(RING_TEXTURES.size());
    push_capped(_rings, r, RING_CAP);
    queue_redraw();
}

void FxLayer::miss_crack(Vec2 global_pos, Color color) {
    const Vec2 origin = to_local(global_pos);
    for (int k = 0; k < 4; ++k) {
        Crack c;
        c.origin = origin;
        c.life = c.full = CRACK_LIFE;
        c.color = color;
        // Each of the four lines picks its own heading, then bends by up to 0.55 radians at each
        // of its four steps. Steps are at most 46 px, so a line ends no more than 184 px from the
        // miss.
        double dir = rand_range(0.0, TAU);
        Vec2 p = origin;
        for (Vec2& q : c.points) {
            dir += rand_range(-0.55, 0.55);
            const double step = rand_range(18.0, 46.0);
            p = p + Vec2{static_cast<float>(std::cos(dir) * step), static_cast<float>(std::sin(dir) * step)};
            q = p;
        }
        // The cap counts lines, not misses: an eighth miss in quick succession makes 32 and drops
        // two lines of the first.
        push_capped(_cracks, c, CRACK_CAP);
    }
    queue_redraw();
}

void FxLayer::trail_dot(Vec2 global_pos, Color color, double size) {
    Trail t;
    t.pos = to_local(global_pos);
    // Sparks start upwards, and the pull added in update turns them: at -58 px/s a spark rises for
    // about 0.14 s of its 0.32 s, then falls.
    t.vel = {static_cast<float>(rand_range(-24.0, 24.0)), static_cast<float>(rand_range(-58.0, -12.0))};
    t.life = t.full = TRAIL_LIFE;
    t.size = size;
    t.color = color;
    // The empty check also avoids a remainder by zero; _draw then uses the trail texture or
    // circles.
    t.tex = _sparks.empty() ? 0 : static_cast<int>(_rng.randi() % _sparks.size());
    push_capped(_trails, t, static_cast<size_t>(MAX_TRAIL_PARTICLES));
    queue_redraw();
}

void FxLayer::update(double delta) {
    // A NaN step would make lives NaN, which never compare as expired, and a negative one would
    // lengthen them. Both count as no time passing.
    if (!std::isfinite(delta) || delta < 0.0) delta = 0.0;
    if (_started) fill_textures();
    age(_glows, delta);
    age(_cracks, delta);
    age(_rings, delta);
    // Share of the remaining distance covered in this step, so rings start fast and slow down. At
    // 1/60 s it is about 0.14, taking a radius from 14 to 25.6 on the way to 96. The limit of 1
    // stops a long frame from overshooting.
    const double pull = std::min(8.5 * delta, 1.0);
    for (Ring& r : _rings) r.radius += (r.max_radius - r.radius) * pull;
    age(_trails, delta);
    for (Trail& t : _trails) {
        t.vel = t.vel + Vec2{0, static_cast<float>(420.0 * delta)};
        t.pos = t.pos + t.vel * static_cast<float>(delta);
    }
    for (Flash& f : _flashes) {
        if (f.life <= 0.0 || !f.sprite) continue;
        // A flash lasts 0.16 s and grows by up to 55 percent as it fades: after 0.04 s its life is
        // 0.75 and its scale 1.14 times the base.
        f.life = std::max(0.0, f.life - delta / 0.16);
        const float s = static_cast<float>(f.base_scale * (1.0 + 0.55 * (1.0 - f.life)));
        f.sprite->set_scale({s, s});
        f.material->set_shader_parameter("strength", static_cast<float>(f.life));
        if (f.life <= 0.0) f.sprite->hide();
    }
    const bool any = !_glows.empty() || !_rings.empty() || !_cracks.empty() || !_trails.empty();
    if (any || _had_records) queue_redraw();  // once more after the last record, to clear it
    _had_records = any;
}

// Ends all effects at once but keeps the pools, their textures and the cursors. The null checks
// let it run before start.
void FxLayer::clear() {
    _glows.clear();
    _rings.clear();
    _cracks.clear();
    _trails.clear();
    for (Flash& f : _flashes) {
        if (!f.sprite) continue;
        f.life = 0.0;
        f.sprite->hide();
        f.material->set_shader_parameter("strength", 0.0f);
    }
    for (auto& grade : _emitters)
        for (CpuParticles2D* e : grade)
            if (e) {
                e->restart();  // drops the living particles
                // Must follow restart, which would otherwise begin a new burst.
                e->set_emitting(false);
            }
    _had_records = false;
    queue_redraw();
}

// Later groups cover earlier ones: glows lie lowest, then cracks, rings and trail sparks.
void FxLayer::_draw(DrawList& list) {
    const auto flash_tex = env().texture(FLASH_TEXTURE);
    if (flash_tex)
        for (const Glow& g : _glows) {
            const float f = static_cast<float>(life_fraction(g.life, g.full));
            // The glow swells while it fades, from 52 to 114 px half-width at grade 0.
            const float half = (52.0f + 62.0f * (1.0f - f)) * (1.0f - 0.2f * static_cast<float>(g.grade));
            field_draw::texture_square(list, flash_tex, g.pos, 2 * half, g.color.with_alpha(0.34f * f));
        }
    for (const Crack& c : _cracks) {
        const float f = static_cast<float>(life_fraction(c.life, c.full));
        const Vec2 pts[5] = {c.origin, c.points[0], c.points[1], c.points[2], c.points[3]};
        list.draw_polyline(pts, c.color.with_alpha(0.7f * f), 2.0f + 1.5f * f, true);
    }
    const auto ring_fallback = env().texture(RING_TEXTURE);
    for (const Ring& r : _rings) {
        const float f = static_cast<float>(life_fraction(r.life, r.full));
        auto tex = env().texture(RING_TEXTURES[static_cast<size_t>(r.tex) % RING_TEXTURES.size()]);
        if (!tex) tex = ring_fallback;
        const float rad = static_cast<float>(r.radius);
        // Draws nothing when neither the ring's texture nor the fallback is loaded, so the outline
        // below is what remains visible.
        field_draw::texture_square(list, tex, r.pos, 2 * rad, r.color.with_alpha(0.32f * f));
        field_draw::circle_outline(list, r.pos, rad, 56, r.color.with_alpha(0.78f * f),
                                   static_cast<float>(r.width) * (0.6f + f));
    }
    const auto trail_tex = env().texture(TRAIL_TEXTURE);
    for (const Trail& t : _trails) {
        const float f = static_cast<float>(life_fraction(t.life, t.full));
        // Sparks shrink from 1.6 to 0.5 times their size: at size 3 the textured square goes from
        // about 40 px down to 12.6 px.
        const float s = static_cast<float>(t.size) * (0.5f + 1.1f * f);
        std::shared_ptr<Texture> tex;
        if (!_sparks.empty()) tex = env().texture(_sparks[static_cast<size_t>(t.tex) % _sparks.size()]);
        if (!tex) tex = trail_tex;
        if (tex) {
            field_draw::texture_square(list, tex, t.pos, 2 * 4.2f * s, t.color.with_alpha(0.6f * f));
        } else {
            // A wide faint circle under a small bright one imitates the soft spark.
            list.draw_circle(t.pos, 2.4f * s, t.color.with_alpha(0.16f * f));
            list.draw_circle(t.pos, 1.2f * s, t.color.with_alpha(0.75f * f));
        }
    }
}

}  // namespace qv
