// Shader resources and materials, sprites, and CPU particles.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/core/log.h"
#include "platform/render/cpu_particles_2d.h"
#include "platform/render/shader_material.h"
#include "platform/render/sprite2d.h"
#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

// Checks shader sources and material parameters directly, then sprites and particles through the
// draw lists they record. The node tests make their node under a SceneTree's root; the particle
// tests set the emitter up, step the tree so that particles are emitted and aged, and only then
// read the active count or the vertices. Each sprite or particle is read as a quad of four
// vertices, from which position, size, texture coordinates and colour are worked out.
TEST(Shader, ScreenReadingIsDetectedFromTheCode) {
    // The name starts with u_screen but samples nothing, so finding that prefix in the code is not
    // enough to count as reading the screen.
    EXPECT_FALSE(Shader("a", "vec4 shade(vec4 c) { return c * u_screen_pixel_size.x; }").reads_screen());
    EXPECT_TRUE(Shader("b", "vec4 shade(vec4 c) { return texture(u_screen, screen_uv()); }").reads_screen());
    EXPECT_TRUE(Shader("c", "vec4 shade(vec4 c) { return texture(u_screen_blur, v_uv); }").reads_screen());
}

TEST(Shader, LoadsByPathOrThroughTheResourceSeam) {
    const std::string path = ::testing::TempDir() + "tint.glsl";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load below.
    std::ofstream(path) << "vec4 shade(vec4 c) { return c; }";
    auto s = Shader::load_file(path);
    ASSERT_TRUE(s);
    EXPECT_NE(s->code().find("shade"), std::string::npos);
    LogCapture log;
    EXPECT_FALSE(Shader::load_file("/nonexistent.glsl"));
    EXPECT_EQ(log.warnings(), 1);
    Shader::set_source_loader([](std::string_view name) -> std::optional<std::string> {
        if (name == "shaders/vignette.glsl") return "vec4 shade(vec4 c) { return c * 0.5; }";
        return std::nullopt;
    });
    auto v = Shader::load("shaders/vignette.glsl");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->name(), "shaders/vignette.glsl");
    EXPECT_FALSE(Shader::load("shaders/missing.glsl"));
    // The loader belongs to the class, not to one shader, so it is cleared here or it would go on
    // serving later tests.
    Shader::set_source_loader(nullptr);
}

TEST(ShaderMaterial, ParametersByNameOverwriteInPlace) {
    ShaderMaterial m;
    m.set_shader_parameter("strength", 0.18f);
    m.set_shader_parameter("glow_color", Color{1, 0, 0});
    // Setting a name again replaces its value, so four calls leave three parameters.
    m.set_shader_parameter("strength", 0.5f);
    m.set_shader_parameter("col_top", Vec3{1, 2, 3});
    ASSERT_EQ(m.parameters().size(), 3u);
    EXPECT_EQ(std::get<float>(*m.get_shader_parameter("strength")), 0.5f);
    EXPECT_EQ(std::get<Vec3>(*m.get_shader_parameter("col_top")), (Vec3{1, 2, 3}));
    EXPECT_EQ(m.get_shader_parameter("nothing"), nullptr);
}

TEST(Sprite2D, CentredRegionAndTextureSwapRedraw) {
    SceneTree tree;
    auto* s = tree.root()->make_child<Sprite2D>();
    auto sheet = Texture::create(480, 672);  // 5 x 7 cells of 96 px
    s->set_texture(sheet);
    s->set_region_enabled(true);
    s->set_region_rect({96, 192, 96, 96});
    // The rect follows the region, not the whole sheet: 96 px centred runs from -48 to 48.
    EXPECT_EQ(s->get_rect(), (Rect2{-48, -48, 96, 96}));
    const DrawList& l = s->update_draw_list();
    ASSERT_EQ(l.vertices().size(), 4u);
    // Texture coordinates are fractions of the whole sheet: 96 / 480 = 0.2 across.
    EXPECT_NEAR(l.vertices()[0].uv.x, 0.2f, 1e-5);
    EXPECT_NEAR(l.vertices()[0].uv.y, 192.0f / 672, 1e-5);
    s->set_centered(false);
    EXPECT_EQ(s->get_rect().position, (Vec2{0, 0}));
    s->set_texture(Texture::create(10, 10));
    EXPECT_TRUE(s->is_redraw_queued());
}

// An emitter of 12 particles living 0.5 s, with gravity and spread off and one fixed speed, so
// that each test changes only what it measures.
class ParticlesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        p = tree.root()->make_child<CpuParticles2D>();
        p->set_amount(12);
        p->set_lifetime(0.5);
        p->set_gravity({0, 0});
        p->set_initial_velocity(100, 100);
        p->set_direction({1, 0});
        p->set_spread(0);
    }
    SceneTree tree;
    CpuParticles2D* p = nullptr;
};

TEST_F(ParticlesTest, OneShotBurstEmitsAllAtOnceThenFinishes) {
    p->set_one_shot(true);
    p->set_explosiveness(1.0f);
    int finished = 0;
    p->finished.connect(p, [&] { ++finished; });
    tree.step(1.0 / 60);
    EXPECT_EQ(p->active_count(), 12);
    // 40 steps make about 0.67 s, longer than the 0.5 s lifetime, so the whole burst has died and
    // the extra steps would show a repeated finished signal.
    for (int i = 0; i < 40; ++i) tree.step(1.0 / 60);
    EXPECT_EQ(p->active_count(), 0);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(p->is_emitting());
    p->restart();
    tree.step(1.0 / 60);
    EXPECT_EQ(p->active_count(), 12);
}

TEST_F(ParticlesTest, ContinuousEmissionSpreadsOverTheLifetime) {
    // A fifth of the lifetime: spread evenly, 12 particles would give two or three by now.
    tree.step(0.1);
    const int early = p->active_count();
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 12);
    // Another 0.5 s brings the total to 0.6 s, past one full lifetime.
    for (int i = 0; i < 10; ++i) tree.step(0.05);
    EXPECT_GE(p->active_count(), 10);  // steady state: about `amount` alive
}

TEST_F(ParticlesTest, WorldSpaceParticlesStayBehindAMovingEmitter) {
    p->set_one_shot(true);
    p->set_explosiveness(1.0f);
    // With no speed of their own, particles shift against the emitter only when the emitter moves.
    p->set_initial_velocity(0, 0);
    tree.step(1.0 / 60);
    p->set_position({500, 0});
    p->queue_redraw();
    const DrawList& world = p->update_draw_list();
    ASSERT_FALSE(world.vertices().empty());
    // Drawn in the emitter's local space: the particle sits 500 px to its left.
    EXPECT_NEAR(world.vertices()[0].position.x, -500.5f, 1.0f);

    // The emitter still stands at x = 500, but particles now go with it, so the same corner is
    // expected near -0.5.
    p->set_local_coords(true);
    p->restart();
    tree.step(1.0 / 60);
    const DrawList& local = p->update_draw_list();
    EXPECT_NEAR(local.vertices()[0].position.x, -0.5f, 1.0f);
}

TEST_F(ParticlesTest, RingEmissionStaysBetweenItsRadii) {
    p->set_one_shot(true);
    p->set_explosiveness(1.0f);
    p->set_initial_velocity(0, 0);
    p->set_amount(200);
    p->set_emission_shape(EmissionShape::Ring);
    p->set_emission_ring_radius(26);
    p->set_emission_ring_inner_radius(8);
    tree.step(1.0 / 60);
    const DrawList& l = p->update_draw_list();
    // 200 particles with four vertices each.
    ASSERT_EQ(l.vertices().size(), 800u);
    for (size_t i = 0; i < l.vertices().size(); i += 4) {
        // Vertices 0 and 2 of a quad are opposite corners, so their midpoint is the particle's
        // centre.
        const Vec2 centre = (l.vertices()[i].position + l.vertices()[i + 2].position) * 0.5f;
        EXPECT_GE(centre.length(), 8.0f - 1e-3f);
        EXPECT_LE(centre.length(), 26.0f + 1e-3f);
    }
}

TEST_F(ParticlesTest, ScaleCurveAndColourRampFollowTheAge) {
    p->set_one_shot(true);
    p->set_explosiveness(1.0f);
    p->set_amount(1);
    Curve c;
    c.add_point(0, 1);
    c.add_point(1, 0);
    p->set_scale_curve(c);
    p->set_scale_amount(10, 10);
    p->set_color_ramp(Gradient{{0.0f, {1, 1, 1, 1}}, {1.0f, {1, 1, 1, 0}}});
    tree.step(1.0 / 60);
    // The step above emits the particle; these 15 add 0.25 s, half its life.
    for (int i = 0; i < 15; ++i) tree.step(1.0 / 60);  // age 0.25 of 0.5
    const DrawList& l = p->update_draw_list();
    ASSERT_EQ(l.vertices().size(), 4u);
    const float side = (l.vertices()[1].position - l.vertices()[0].position).length();
    // One step more or less shifts the age by 1/30 of the life, about 0.33 in size and 0.03 in
    // alpha, which both tolerances allow.
    EXPECT_NEAR(side, 5.0f, 0.4f);  // 10 * (1 - 0.5)
    EXPECT_NEAR(l.vertices()[0].color.a, 0.5f, 0.05f);
}

}  // namespace
}  // namespace qv
