/*
 * Draws a fixed picture and lists the colours expected at chosen points in it. The nodes chiefly
 * draw through lambdas in absolute design coordinates, and the probes are worked out from the same
 * numbers but share no data with them, so a shape that moves needs its probe moved by hand. Child
 * order is part of the picture, because later nodes cover earlier ones and the glass reads what is
 * already drawn. Reading pixels and comparing them is left to the caller.
 */
#pragma once
// DemoScene: one picture with every drawing facility (primitives, textures, sprites, z order,
// behind-parent, clipping, particles, a shader and a screen-reading shader), plus the pixel probes
// that check it. Shared by the render_demo tool and the offscreen picture test. 1280x720 design.
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/render/canvas_layer.h"
#include "platform/render/cpu_particles_2d.h"
#include "platform/render/gradient.h"
#include "platform/render/node2d.h"
#include "platform/render/noise_generator.h"
#include "platform/render/sprite2d.h"
#include "platform/scene/node.h"

namespace qv::demo {

// A Node2D whose drawing is a function (demo only).
class DrawNode : public Node2D {
  public:
    // The function must not be empty, since calling an empty std::function throws.
    DrawNode(std::string name, std::function<void(DrawList&)> fn)
        : Node2D(std::move(name)), _fn(std::move(fn)) {}

  protected:
    void _draw(DrawList& list) override { _fn(list); }

  private:
    // Runs when the node draws, long after build has returned, so it must not capture locals of
    // build by reference.
    std::function<void(DrawList&)> _fn;
};

// One point in design coordinates with the colour the finished picture should show there; the text
// names the check.
struct Probe {
    int x, y;
    Color expected;
    const char* what;
};

inline constexpr int WIDTH = 1280;
inline constexpr int HEIGHT = 720;
// Dark but not black, so that inverted and additive results differ from those over plain black.
inline constexpr Color BACKGROUND = Color::rgb8(16, 16, 40);

// Keeps no state of its own: the nodes belong to the tree they are added to.
class DemoScene {
  public:
    // Builds the scene under `root`; shader files are read from `shader_dir`.
    static void build(Node& root, const std::string& shader_dir) {
        auto* base = root.make_child<DrawNode>("Background", [](DrawList& l) {
            l.draw_rect({0, 0, WIDTH, HEIGHT}, BACKGROUND);
        });

        // Primitives, top row.
        base->make_child<DrawNode>("Primitives", [](DrawList& l) {
            l.draw_rect({40, 40, 200, 120}, {1, 0, 0});
            l.draw_rect({30, 30, 220, 140}, {1, 1, 1}, false, 2.0f);
            l.draw_circle({400, 100}, 60, {0, 1, 0});
            l.draw_arc({600, 100}, 60, 0, 2 * std::numbers::pi_v<float>, 48, {0, 1, 1}, 8.0f, true);
            l.draw_arc({600, 100}, 30, 0, 0.9f * 3, 42, {1, 1, 1}, 2.0f, true);
            std::vector<Vec2> star;
            // Ten points 36 degrees apart, starting straight up, alternate between radius 70 and
            // 28, which gives five tips. The first is at (800, 30).
            for (int i = 0; i < 10; ++i)
                star.push_back(Vec2{800, 100} +
                               Vec2::from_angle(i * std::numbers::pi_v<float> / 5 - 1.5708f) *
                                   (i % 2 ? 28.0f : 70.0f));
            l.draw_colored_polygon(star, {1, 0, 1});
            std::vector<Vec2> wave;
            // The points run from x 40 to 616 and swing 20 above and below y 250.
            for (int i = 0; i < 49; ++i)
                wave.push_back({40.0f + i * 12.0f, 250.0f + 20.0f * std::sin(i * 0.4f)});
            l.draw_polyline(wave, {1, 1, 0}, 10.0f, true);
            l.draw_line({40, 300.5f}, {640, 300.5f}, {1, 1, 1}, 1.0f, true);  // on the row's centre
            l.draw_dashed_line({40, 315}, {640, 315}, {0.6f, 0.6f, 1}, 2.0f, 8.0f);
        });

        // Textures: a horizontal gradient and a noise tile.
        Gradient g{{0.0f, {0, 0, 0}}, {1.0f, {1, 1, 1}}};
        // Drawn 256 wide, so one texel covers one pixel. The probes sit 5 pixels in from the start
        // and 4 from the last texel, where the grey is only close to 0 and 1.
        auto grad = Texture::create_from_image(g.make_image_1d(256, 1));
        NoiseGenerator noise(17);
        noise.set_frequency(0.12f);
        noise.set_fractal_octaves(2);
        noise.set_fractal_gain(0.45f);
        auto noise_tex = Texture::create_from_image(noise.make_image(64, 64, true, 0.15f), true);
        // The textures are captured as shared pointers by value, which keeps them alive for as
        // long as the node can draw.
        auto* textured = base->make_child<DrawNode>("Textures", [grad, noise_tex](DrawList& l) {
            l.draw_texture_rect(grad, {700, 240, 256, 40});
            // Moves the origin to the tile's centre and turns it by 0.3 radians, so the rect
            // starting at -50 rotates about its middle. It follows the gradient, which has to stay
            // unrotated.
            l.draw_set_transform({1100, 100}, 0.3f);
            l.draw_texture_rect_region(noise_tex, {-50, -50, 100, 100}, {0, 0, 64, 64});
        });
        textured->set_texture_filter(TextureFilter::LinearMipmap);

        // Sprites: a rotated orange square and a tinted one.
        Image sq(32, 32);
        sq.fill({1.0f, 0.5f, 0.0f});
        auto orange = Texture::create_from_image(sq);
        auto* s1 = base->make_child<Sprite2D>("Sprite");
        s1->set_texture(orange);
        s1->set_position({120, 420});
        s1->set_scale({2, 2});
        // Scaled to 64, the turned square reaches about 45 above its centre, to y 375, but only
        // 32, to y 388, if left unturned. The probe at y 382 therefore passes only when the
        // rotation works.
        s1->set_rotation_degrees(45);
        auto* s2 = base->make_child<Sprite2D>("TintedSprite");
        s2->set_texture(orange);
        s2->set_position({240, 420});
        s2->set_modulate({0, 1, 1});  // orange * cyan = (0, 0.5, 0)

        // z order: the first rect has the higher z, so it covers the later one.
        auto* front = base->make_child<DrawNode>("Front", [](DrawList& l) {
            l.draw_rect({340, 380, 80, 80}, {0, 0, 1});
        });
        // The two rects overlap from (380, 400) to (420, 460). Without the higher z the probe at
        // (400, 420) would find white there.
        front->set_z_index(1);
        base->make_child<DrawNode>("Back", [](DrawList& l) { l.draw_rect({380, 400, 80, 80}, {1, 1, 1}); });

        // Behind parent: the child's big red square is drawn before its parent's yellow one.
        auto* parent = base->make_child<DrawNode>("Parent", [](DrawList& l) {
            l.draw_rect({520, 400, 40, 40}, {1, 1, 0});
        });
        auto* behind = parent->make_child<DrawNode>("Behind", [](DrawList& l) {
            l.draw_rect({500, 380, 80, 80}, {1, 0, 0});
        });
        // Without this the child would cover the parent and the probe at (540, 420) would be red.
        // The one at (505, 385) checks that the child still shows around it.
        behind->set_show_behind_parent(true);

        // Clipping: a big green rect shows only inside the clip.
        auto* clip = base->make_child<DrawNode>("Clip", [](DrawList& l) {
            l.draw_rect({600, 350, 200, 200}, {0, 1, 0});
        });
        // The probe at (620, 370) lies inside the green rect but outside this clip, so it must
        // show the background.
        clip->set_clip_rect(Rect2{650, 400, 100, 100});

        // A shader across a rect.
        auto* tinted = base->make_child<DrawNode>("Shaded", [](DrawList& l) {
            l.draw_rect({840, 380, 200, 100}, {1, 1, 1});
        });
        auto mat = std::make_shared<ShaderMaterial>(Shader::load_file(shader_dir + "/uv_tint.glsl"));
        // The probes expect nearly black at the left edge and nearly this tint at the right, so
        // the colour has to grow across the rect.
        mat->set_shader_parameter("tint", Color{0, 1, 0});
        mat->set_shader_parameter("strength", 1.0f);
        tinted->set_material(mat);

        // Screen reading: a white/black pair, then glass that inverts (left) and blurs (right).
        base->make_child<DrawNode>("GlassBacking", [](DrawList& l) {
            // Covers only the left half of the glass, so one pane is checked over white at x 90
            // and over the background at x 190. The second rect leaves 40 of background on each
            // side under the frost, giving the blur edges to soften.
            l.draw_rect({40, 560, 100, 120}, {1, 1, 1});
            l.draw_rect({340, 560, 60, 120}, {1, 1, 1});
        });
        auto glass_shader = Shader::load_file(shader_dir + "/glass.glsl");
        auto* glass = base->make_child<DrawNode>("Glass", [](DrawList& l) {
            l.draw_rect({40, 560, 200, 120}, {1, 1, 1});
        });
        // Both materials share one shader but hold their own parameters, so the blur amount can
        // differ between the panes.
        auto gm = std::make_shared<ShaderMaterial>(glass_shader);
        gm->set_shader_parameter("blur_amount", 0.0f);
        glass->set_material(gm);
        auto* frost = base->make_child<DrawNode>("Frost", [](DrawList& l) {
            l.draw_rect({300, 560, 140, 120}, {1, 1, 1});
        });
        auto fm = std::make_shared<ShaderMaterial>(glass_shader);
        fm->set_shader_parameter("blur_amount", 1.0f);
        frost->set_material(fm);

        // Particles in a layer above everything: a one-shot additive burst that stays put.
        auto* layer = root.make_child<CanvasLayer>("FxLayer", 20);
        auto* burst = layer->make_child<CpuParticles2D>("Burst");
        Image dot(8, 8);
        dot.fill({1, 1, 1});
        burst->set_texture(Texture::create_from_image(dot));
        burst->set_position({1100, 560});
        burst->set_amount(40);
        // Ten seconds outlasts the few frames a picture needs, and full explosiveness emits the
        // particles together, so the ring is complete early.
        burst->set_lifetime(10.0);
        burst->set_one_shot(true);
        burst->set_explosiveness(1.0f);
        burst->set_gravity({0, 0});
        burst->set_emission_shape(EmissionShape::Ring);
        burst->set_emission_ring_radius(60);
        // Particles are 16 wide and start at least 50 from the centre, so even a corner stays
        // about 38 away and clear of the 20 radius disc that is probed.
        burst->set_emission_ring_inner_radius(50);
        burst->set_scale_amount(2, 2);
        burst->set_color({0.5f, 0.25f, 0.0f});
        burst->set_blend_mode(BlendMode::Add);
        auto* centre = layer->make_child<DrawNode>("BurstCentre", [](DrawList& l) {
            l.draw_circle({1100, 560}, 20, {1, 0.5f, 0});
        });
        // Adding to the background lifts green and blue by its own values, while red would pass 1
        // and is held there; the probe expects exactly that.
        centre->set_blend_mode(BlendMode::Add);
        // Two additive discs: where they overlap their light adds up.
        auto* glow = layer->make_child<DrawNode>("Glow", [](DrawList& l) {
            // The centres are 30 apart with radius 24, so the discs overlap from x 1186 to 1204
            // and the probe at 1195 sees both. Two times 0.4 plus the background's red is about
            // 0.86, still below 1, so the sum is not cut off.
            l.draw_circle({1180, 670}, 24, {0.4f, 0, 0});
            l.draw_circle({1210, 670}, 24, {0.4f, 0, 0});
        });
        glow->set_blend_mode(BlendMode::Add);
    }

    static std::vector<Probe> probes() {
        return {
            {140, 100, {1, 0, 0}, "filled rect"},
            {30, 100, {1, 1, 1}, "rect outline"},
            {400, 100, {0, 1, 0}, "filled circle"},
            {660, 100, {0, 1, 1}, "arc ring"},
            {600, 100, BACKGROUND, "inside the ring"},
            {800, 100, {1, 0, 1}, "star polygon"},
            {40 + 24 * 12, 250 + static_cast<int>(20 * std::sin(24 * 0.4f)), {1, 1, 0}, "thick polyline"},
            {340, 300, {1, 1, 1}, "hairline"},
            {705, 260, {0, 0, 0}, "gradient start"},
            {951, 260, {1, 1, 1}, "gradient end"},
            {120, 420, {1, 0.5f, 0}, "rotated sprite"},
            {120, 382, {1, 0.5f, 0}, "sprite corner turned up"},
            {240, 420, {0, 0.5f, 0}, "tinted sprite"},
            {400, 420, {0, 0, 1}, "higher z on top"},
            {450, 470, {1, 1, 1}, "lower z outside the overlap"},
            {540, 420, {1, 1, 0}, "parent over its behind child"},
            {505, 385, {1, 0, 0}, "behind child"},
            {700, 450, {0, 1, 0}, "inside the clip"},
            {620, 370, BACKGROUND, "clipped away"},
            {1035, 430, {0, 1, 0}, "shader right edge"},
            {845, 430, {0, 0, 0}, "shader left edge"},
            {90, 620, {0, 0, 0}, "glass inverts white"},
            {190, 620, {1 - BACKGROUND.r, 1 - BACKGROUND.g, 1 - BACKGROUND.b}, "glass inverts background"},
            {1100, 560, {1, 0.5f + BACKGROUND.g, BACKGROUND.b}, "additive centre over the background"},
            {1165, 670, {0.4f + BACKGROUND.r, BACKGROUND.g, BACKGROUND.b}, "one additive disc"},
            {1195, 670, {0.8f + BACKGROUND.r, BACKGROUND.g, BACKGROUND.b}, "two additive discs"},
        };
    }
};

}  // namespace qv::demo
