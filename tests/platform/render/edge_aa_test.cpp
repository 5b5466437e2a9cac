// Soft edges through the GL backend at item scales 1, 0.55 and 2: a filled disc, a star and a
// turned sprite fade over about one device pixel along their outlines, and antialiased lines cover
// exactly their width (a 1 px line one row, or two half rows between rows) whatever the scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/canvas_renderer.h"
#include "platform/render/node2d.h"
#include "platform/render/shader_material.h"
#include "platform/render/soft_rasterizer.h"
#include "platform/scene/scene_tree.h"
#include "support/gl_test_context.h"

namespace qv {
namespace {

constexpr int W = 640, H = 480;

class Shape : public Node2D {
  public:
    explicit Shape(std::function<void(DrawList&)> f) : Node2D("Shape"), _f(std::move(f)) {}

  protected:
    void _draw(DrawList& list) override { _f(list); }

  private:
    std::function<void(DrawList&)> _f;
};

class EdgeAaTest : public ::testing::TestWithParam<float> {
  protected:
    static void SetUpTestSuite() { gl.open(W, H); }
    static void TearDownTestSuite() { gl.close(); }
    void SetUp() override {
        if (!gl.ready()) GTEST_SKIP() << "no GL 3.3 context";
        gl.window()->set_content_scale({W, H}, ContentAspect::Keep);
    }
    // White on black: the red channel is the coverage.
    static float cov(const Image& img, int x, int y) { return img.get_pixel(x, y).r; }
    // Pixels neither clear nor solid inside a box.
    static int partial(const Image& img, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const float c = cov(img, x, y);
                n += c > 0.06f && c < 0.94f;
            }
        return n;
    }
    static float column_sum(const Image& img, int x, int y0, int y1, float* peak = nullptr) {
        float s = 0.0f, m = 0.0f;
        for (int y = y0; y < y1; ++y) {
            s += cov(img, x, y);
            m = std::max(m, cov(img, x, y));
        }
        if (peak) *peak = m;
        return s;
    }
    static inline test::GlTestContext gl;
};

TEST_P(EdgeAaTest, FillsFadeOverOnePixelAndLinesKeepTheirWidth) {
    const float s = GetParam();
    const float u = 1.0f / s;  // local units per device pixel
    SceneTree tree;
    CanvasRenderer renderer;
    renderer.set_clear_color({0, 0, 0, 1});
    gl.window()->attach(tree, renderer, *gl.backend());
    auto* scaler = tree.root()->make_child<Node2D>();
    scaler->set_scale({s, s});
    const Color white{1, 1, 1, 1};

    // Disc of radius 60 px and a five-point star (radii 70 and 30 px), placed off the pixel grid.
    const Vec2 disc_c{110.3f, 110.3f}, star_c{330.3f, 110.3f};
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i)
        star.push_back((star_c + Vec2::from_angle(i * std::numbers::pi_v<float> / 5 - 1.5708f) *
                                     (i % 2 ? 30.0f : 70.0f)) *
                       u);
    float star_perimeter = 0.0f;
    for (size_t i = 0; i < star.size(); ++i) star_perimeter += star[i].distance_to(star[(i + 1) % 10]) * s;
    scaler->make_child<Shape>([&](DrawList& l) {
        l.draw_circle(disc_c * u, 60.0f * u, white);
        l.draw_colored_polygon(star, white);
        // 1 px lines: on a row's centre, and between two rows; 3 px and 2-local-unit lines; hairline.
        l.draw_line(Vec2{40, 300.5f} * u, Vec2{600, 300.5f} * u, white, u, true);
        l.draw_line(Vec2{40, 320} * u, Vec2{600, 320} * u, white, u, true);
        l.draw_line(Vec2{40, 340.5f} * u, Vec2{600, 340.5f} * u, white, 3.0f * u, true);
        l.draw_line(Vec2{40, 370.5f} * u, Vec2{600, 370.5f} * u, white, 2.0f, true);
        l.draw_line(Vec2{40, 400.5f} * u, Vec2{600, 400.5f} * u, white);
    });
    // A 100 px opaque square turned by 0.4 rad about its centre.
    Image opaque(8, 8);
    opaque.fill(white);
    auto tex = Texture::create_from_image(opaque);
    auto* sprite = scaler->make_child<Shape>([&](DrawList& l) {
        l.draw_texture_rect(tex, Rect2{-50.0f * u, -50.0f * u, 100.0f * u, 100.0f * u}, false, white);
    });
    sprite->set_position(Vec2{530.3f, 110.3f} * u);
    sprite->set_rotation(0.4f);
    for (int i = 0; i < 2; ++i) tree.step(1.0 / 60.0);
    const Image img = gl.backend()->capture();
    ASSERT_EQ(img.width(), W);
    EXPECT_TRUE(img.save_png(::testing::TempDir() + "edge_aa_" + std::to_string(s) + ".png"));

    struct Fill {
        const char* what;
        int x0, y0, x1, y1;
        float perimeter;
    };
    const Fill fills[] = {
        {"disc", 40, 40, 180, 180, 2.0f * std::numbers::pi_v<float> * 60.0f},
        {"star", 250, 30, 410, 190, star_perimeter},
        {"turned sprite", 450, 30, 610, 190, 400.0f},
    };
    for (const Fill& f : fills) {
        const int n = partial(img, f.x0, f.y0, f.x1, f.y1);
        std::printf("scale %.2f %-14s soft-edge pixels per outline pixel %.2f\n", s, f.what, n / f.perimeter);
        // One pixel of soft edge: about one partial pixel per pixel of outline, never a wide blur.
        EXPECT_GT(n, 0.5f * f.perimeter) << f.what << " at scale " << s;
        EXPECT_LT(n, 2.0f * f.perimeter) << f.what << " at scale " << s;
    }
    EXPECT_GT(cov(img, 110, 110), 0.99f);  // solid inside
    EXPECT_LT(cov(img, 110, 45), 0.01f);   // clear outside

    struct Line {
        const char* what;
        int y0, y1;
        float width, min_peak;
    };
    const Line lines[] = {
        {"1 px on a row", 295, 306, 1.0f, 0.95f},
        {"1 px between rows", 315, 326, 1.0f, 0.45f},
        {"3 px", 334, 347, 3.0f, 0.95f},
        {"2 local units", 360, 381, 2.0f * s, std::min(1.0f, 2.0f * s) * 0.9f},
        {"hairline", 395, 406, 1.0f, 0.95f},
    };
    for (const Line& l : lines) {
        for (int x : {100, 333, 555}) {
            float peak = 0.0f;
            const float sum = column_sum(img, x, l.y0, l.y1, &peak);
            if (x == 333)
                std::printf("scale %.2f %-18s coverage %.2f (asked %.2f), peak %.2f\n", s, l.what, sum,
                            l.width, peak);
            EXPECT_NEAR(sum, l.width, 0.08f) << l.what << " at scale " << s << ", x " << x;
            EXPECT_GE(peak, l.min_peak) << l.what << " at scale " << s;
        }
    }
    // Between rows the line is two half rows, not one solid and one faint.
    EXPECT_NEAR(cov(img, 333, 319), 0.5f, 0.1f);
    EXPECT_NEAR(cov(img, 333, 320), 0.5f, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Scales, EdgeAaTest, ::testing::Values(1.0f, 0.55f, 2.0f));

class InstancedGlTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { gl.open(W, H); }
    static void TearDownTestSuite() { gl.close(); }
    void SetUp() override {
        if (!gl.ready()) GTEST_SKIP() << "no GL 3.3 context";
        gl.window()->set_content_scale({W, H}, ContentAspect::Keep);
    }
    static inline test::GlTestContext gl;
};

// Identical drawings go to the GPU once: each copy must still land where its item is, turned and
// tinted as the item, between plainly drawn neighbours.
TEST_F(InstancedGlTest, InstancesLandTurnedAndTintedWhereTheirItemsAre) {
    SceneTree tree;
    CanvasRenderer renderer;
    renderer.set_clear_color({0, 0, 0, 1});
    gl.window()->attach(tree, renderer, *gl.backend());
    const Color tints[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 10; ++i) {
        auto* s = tree.root()->make_child<Shape>([](DrawList& l) {
            l.draw_rect({-10, -10, 20, 20}, {1, 1, 1});
        });
        s->set_position({40.0f + 50.0f * i, 100.0f});
        s->set_modulate(tints[i % 3]);
        if (i == 9) s->set_rotation(0.5f);
    }
    tree.root()->make_child<Shape>([](DrawList& l) { l.draw_rect({20, 200, 30, 30}, {1, 1, 0}); });
    for (int i = 0; i < 2; ++i) tree.step(1.0 / 60.0);
    ASSERT_GE(renderer.stats().instanced, 8);
    const Image img = gl.backend()->capture();
    for (int i = 0; i < 9; ++i) {
        const Color c = img.get_pixel(40 + 50 * i, 100);
        EXPECT_NEAR(c.r, tints[i % 3].r, 0.02f) << i;
        EXPECT_NEAR(c.g, tints[i % 3].g, 0.02f) << i;
        EXPECT_NEAR(c.b, tints[i % 3].b, 0.02f) << i;
        EXPECT_LT(img.get_pixel(40 + 50 * i + 15, 100).r + img.get_pixel(40 + 50 * i + 15, 100).b, 0.02f);
    }
    EXPECT_NEAR(img.get_pixel(35, 200).g, 1.0f, 0.02f);  // the plain neighbour
    EXPECT_NEAR(img.get_pixel(35, 200).r, 1.0f, 0.02f);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A gradient across an item must follow the item, not the window: the shader reads item-local
// positions wherever the item sits and however it is scaled.
TEST_F(InstancedGlTest, ShadersSeeItemLocalPositions) {
    SceneTree tree;
    CanvasRenderer renderer;
    renderer.set_clear_color({0, 0, 0, 1});
    gl.window()->attach(tree, renderer, *gl.backend());
    auto mat = std::make_shared<ShaderMaterial>(Shader::from_code(
        "local_ramp", "vec4 shade(vec4 c) { return vec4(local_position().x / 100.0, 0.0, 0.0, 1.0); }"));
    const Vec2 places[2] = {{50, 50}, {300, 250}};
    for (int i = 0; i < 2; ++i) {
        auto* s = tree.root()->make_child<Shape>([](DrawList& l) {
            l.draw_rect({0, 0, 100, 40}, {1, 1, 1});
        });
        s->set_material(mat);
        s->set_position(places[i]);
        s->set_scale({1.0f + i, 1.0f + i});
    }
    for (int i = 0; i < 2; ++i) tree.step(1.0 / 60.0);
    const Image img = gl.backend()->capture();
    for (int i = 0; i < 2; ++i) {
        const float k = 1.0f + i;
        for (float x : {10.0f, 50.0f, 90.0f}) {
            const Vec2 p = places[i] + Vec2{x, 20.0f} * k;
            EXPECT_NEAR(img.get_pixel(static_cast<int>(p.x), static_cast<int>(p.y)).r, x / 100.0f, 0.03f)
                << "item " << i << " local x " << x;
        }
    }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

using ScreenReadTest = InstancedGlTest;

// Glass panels over a sharp black/white edge: the frame is copied once and blurred once per
// distinct radius, and each panel shows the blur of its own radius, a larger one spreading the edge
// wider: close and wide blurs together, several close ones that one pass makes at once, and more
// of them than one pass can make.
TEST_F(ScreenReadTest, OneCopyPerFrameAndOneBlurPerRadius) {
    const struct {
        const char* name;
        std::vector<float> radii;  // one panel each, top to bottom
        int blurs;
    } cases[] = {
        {"a close blur twice and a wide one", {2.0f, 2.0f, 8.0f}, 2},
        {"two close blurs", {0.6f, 2.2f}, 2},
        {"six close blurs", {0.3f, 0.8f, 1.3f, 1.8f, 2.4f, 3.0f}, 6},
    };
    auto glass = Shader::from_code(
        "glass", "vec4 shade(vec4 c) { return vec4(texture(u_screen_blur, screen_uv()).rgb, 1.0); }");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneTree tree;
        CanvasRenderer renderer;
        renderer.set_clear_color({0, 0, 0, 1});
        gl.window()->attach(tree, renderer, *gl.backend());
        tree.root()->make_child<Shape>([](DrawList& l) { l.draw_rect({0, 0, 320, 480}, {1, 1, 1}); });
        const float band = static_cast<float>(H) / static_cast<float>(c.radii.size());
        for (size_t i = 0; i < c.radii.size(); ++i) {
            auto mat = std::make_shared<ShaderMaterial>(glass);
            mat->set_shader_parameter("blur_radius", c.radii[i]);
            auto* panel = tree.root()->make_child<Shape>([band, i](DrawList& l) {
                l.draw_rect({160, band * static_cast<float>(i) + 4.0f, 320, band - 8.0f}, {1, 1, 1});
            });
            panel->set_material(mat);
        }
        for (int i = 0; i < 2; ++i) tree.step(1.0 / 60.0);
        EXPECT_EQ(gl.backend()->last_screen_copies(), 1);
        EXPECT_EQ(gl.backend()->last_screen_blurs(), c.blurs);
        const Image img = gl.backend()->capture();
        EXPECT_TRUE(img.save_png(::testing::TempDir() + "screen_reads.png"));
        // How many pixels of a row through a panel sit between black and white.
        const auto spread = [&](size_t panel) {
            const int y = static_cast<int>(band * (static_cast<float>(panel) + 0.5f));
            int n = 0;
            for (int x = 170; x < 470; ++x) {
                const float v = img.get_pixel(x, y).r;
                n += v > 0.1f && v < 0.9f;
            }
            return n;
        };
        std::printf("%s: edge spread", c.name);
        for (size_t i = 0; i < c.radii.size(); ++i)
            std::printf(" %d px (radius %.1f)", spread(i), c.radii[i]);
        std::printf("\n");
        for (size_t i = 0; i < c.radii.size(); ++i) {
            // The panels' own edges show nothing of the blur: the frame beside them is as drawn.
            EXPECT_GT(img.get_pixel(100, static_cast<int>(band * (static_cast<float>(i) + 0.5f))).r, 0.99f);
            EXPECT_GT(spread(i), 2) << "radius " << c.radii[i];
            if (i == 0) continue;
            if (c.radii[i] == c.radii[i - 1]) {
                EXPECT_NEAR(spread(i), spread(i - 1), 1) << "radius " << c.radii[i];
            } else {
                EXPECT_GT(spread(i), spread(i - 1)) << "radius " << c.radii[i] << " after " << c.radii[i - 1];
            }
        }
        if (c.radii.back() >= 4.0f * c.radii.front()) {
            EXPECT_GT(spread(c.radii.size() - 1), spread(0) * 2);
        }
        tree.set_hooks({});
    }
}

// The screen is copied only where it is read: a reader placed by its transform (drawn as an
// instance, in its own space) must still find, under it, the frame drawn behind it, and a second
// reader far from the first must find its own part too.
TEST_F(ScreenReadTest, ReadersFindTheFrameBehindThemWhereverTheySit) {
    SceneTree tree;
    CanvasRenderer renderer;
    renderer.set_clear_color({0, 0, 0, 1});
    gl.window()->attach(tree, renderer, *gl.backend());
    tree.root()->make_child<Shape>([](DrawList& l) {
        l.draw_rect({0, 0, 320, 480}, {1, 0, 0});
        l.draw_rect({320, 0, 320, 480}, {0, 1, 0});
    });
    // Reads the sharp frame; local_position() puts it in its own space, placed by its transform.
    auto see_through = Shader::from_code("see_through",
                                         "vec4 shade(vec4 c) { return vec4(texture(u_screen, "
                                         "screen_uv()).rgb + 0.0 * local_position().x, 1.0); }");
    const Vec2 places[2] = {{270, 40}, {20, 360}};
    for (Vec2 at : places) {
        auto* reader = tree.root()->make_child<Shape>([](DrawList& l) {
            l.draw_rect({0, 0, 100, 60}, {1, 1, 1});
        });
        reader->set_material(std::make_shared<ShaderMaterial>(see_through));
        reader->set_position(at);
    }
    for (int i = 0; i < 2; ++i) tree.step(1.0 / 60.0);
    const Image img = gl.backend()->capture();
    const struct {
        int x, y;
        Color want;
    } probes[] = {{280, 70, {1, 0, 0}}, {360, 70, {0, 1, 0}}, {30, 390, {1, 0, 0}}, {110, 410, {1, 0, 0}}};
    for (const auto& p : probes) {
        const Color c = img.get_pixel(p.x, p.y);
        EXPECT_NEAR(c.r, p.want.r, 0.02f) << p.x << "," << p.y;
        EXPECT_NEAR(c.g, p.want.g, 0.02f) << p.x << "," << p.y;
    }
}

// A glass drawn after a dimmer or a panel shows them, not the frame as it was at an earlier glass:
// a reader under something drawn since the last copy gets a copy of its own, and readers that
// nothing new covers still share one. Away from the readers the frame is as drawn, whether it ends
// in the window or off screen.
TEST_F(ScreenReadTest, ReadersSeeWhatWasDrawnSinceAnEarlierReader) {
    auto see_through = Shader::from_code(
        "see_through_blur", "vec4 shade(vec4 c) { return vec4(texture(u_screen, screen_uv()).rgb, 1.0); }");
    const struct {
        const char* name;
        Rect2 between;  // drawn in black at half opacity between the two readers
        float first_shows, second_sees;
        int copies;
        float elsewhere, in_between;  // at (600, 20) and at (100, 350)
    } cases[] = {
        {"a dimmer over the whole frame", {0, 0, 640, 480}, 0.5f, 0.5f, 2, 0.5f, 0.5f},
        {"a box beside the second reader", {0, 300, 200, 100}, 1.0f, 1.0f, 1, 1.0f, 0.5f},
    };
    for (const auto& [c, to_window] : {std::pair{cases[0], false}, std::pair{cases[0], true},
                                       std::pair{cases[1], false}, std::pair{cases[1], true}}) {
        SCOPED_TRACE(std::string(c.name) + (to_window ? ", into the window" : ", off screen"));
        SceneTree tree;
        CanvasRenderer renderer;
        renderer.set_clear_color({0, 0, 0, 1});
        gl.backend()->set_draw_to_window(to_window);
        gl.window()->attach(tree, renderer, *gl.backend());
        tree.root()->make_child<Shape>([](DrawList& l) { l.draw_rect({0, 0, 640, 480}, {1, 1, 1}); });
        const Rect2 readers[2] = {{40, 40, 120, 60}, {300, 300, 200, 100}};
        auto* first = tree.root()->make_child<Shape>([r = readers[0]](DrawList& l) {
            l.draw_rect(r, {1, 1, 1});
        });
        first->set_material(std::make_shared<ShaderMaterial>(see_through));
        tree.root()->make_child<Shape>([r = c.between](DrawList& l) { l.draw_rect(r, {0, 0, 0, 0.5f}); });
        auto* second = tree.root()->make_child<Shape>([r = readers[1]](DrawList& l) {
            l.draw_rect(r, {1, 1, 1});
        });
        second->set_material(std::make_shared<ShaderMaterial>(see_through));
        // Shown frames (two steps) would swap the window's buffer away: the last one is drawn here.
        tree.step(1.0 / 60.0);
        renderer.render(tree.root(), W, H, *gl.backend());
        EXPECT_EQ(gl.backend()->draws_to_window(), to_window);
        EXPECT_EQ(gl.backend()->last_screen_copies(), c.copies);
        const Image img = gl.backend()->capture();
        EXPECT_NEAR(img.get_pixel(100, 70).r, c.first_shows, 0.03f) << "the first reader";
        EXPECT_NEAR(img.get_pixel(400, 350).r, c.second_sees, 0.03f) << "the second reader";
        EXPECT_NEAR(img.get_pixel(600, 20).r, c.elsewhere, 0.03f) << "away from the readers";
        EXPECT_NEAR(img.get_pixel(100, 350).r, c.in_between, 0.03f) << "under what came between";
        gl.backend()->set_draw_to_window(false);
        tree.set_hooks({});
    }
}

// A frame laid from pictures looks like the same frame drawn item by item: translucent and added
// shapes over a clear picture, a clipped item, a texture, and a glass reading what lies behind it.
TEST_F(ScreenReadTest, PicturesLookLikeTheDrawingTheyReplace) {
    SceneTree tree;
    tree.root()->make_child<Shape>([](DrawList& l) {
        for (int i = 0; i < 8; ++i) l.draw_rect({80.0f * i, 0, 80, 480}, {0.1f * i, 0.3f, 1.0f - 0.1f * i});
    });
    auto tex = Texture::create(8, 8);
    std::vector<uint8_t> px(8 * 8 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 37);
    tex->update_region(0, 0, 8, 8, px);
    for (int i = 0; i < 6; ++i) {
        auto* s = tree.root()->make_child<Shape>([i, tex](DrawList& l) {
            l.draw_circle({60.0f + 90.0f * i, 120.0f}, 40.0f, {1.0f, 0.8f, 0.2f, 0.15f + 0.12f * i});
            l.draw_texture_rect(tex, {30.0f + 90.0f * i, 200.0f, 50.0f, 50.0f}, false, {1, 1, 1, 0.6f});
            l.draw_line({20.0f + 90.0f * i, 300.0f}, {90.0f + 90.0f * i, 330.0f}, {0.2f, 1.0f, 0.6f, 0.7f},
                        3.0f, true);
        });
        if (i == 2) s->set_blend_mode(BlendMode::Add);
        if (i == 4) s->set_clip_rect(Rect2{370, 100, 40, 200});
    }
    auto glass = Shader::from_code(
        "glass", "vec4 shade(vec4 c) { return vec4(texture(u_screen_blur, screen_uv()).rgb * 0.8, 1.0); }");
    auto* pane = tree.root()->make_child<Shape>([](DrawList& l) {
        l.draw_rect({100, 380, 400, 60}, {1, 1, 1});
    });
    pane->set_material(std::make_shared<ShaderMaterial>(glass));
    for (int i = 0; i < 4; ++i)
        tree.root()->make_child<Shape>([i](DrawList& l) {
            l.draw_rect({120.0f + 90.0f * i, 395.0f, 60.0f, 30.0f}, {1, 1, 1, 0.5f});
        });
    const auto shoot = [&](bool caching) {
        CanvasRenderer renderer;
        renderer.set_clear_color({0, 0, 0, 1});
        renderer.set_still_caching(caching);
        gl.window()->attach(tree, renderer, *gl.backend());
        for (int i = 0; i < 5; ++i) tree.step(1.0 / 60.0);
        if (caching) {
            EXPECT_GE(renderer.stats().pictures, 2);  // before and after the glass
        }
        Image img = gl.backend()->capture();
        tree.set_hooks({});
        return img;
    };
    const Image plain = shoot(false), pictured = shoot(true);
    ASSERT_EQ(plain.width(), pictured.width());
    float worst = 0.0f;
    int wx = 0, wy = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Color a = plain.get_pixel(x, y), b = pictured.get_pixel(x, y);
            const float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
            if (d > worst) worst = d, wx = x, wy = y;
        }
    EXPECT_LE(worst, 3.0f / 255.0f) << "at " << wx << "," << wy;
}

// Shapes drawn once on the CPU into a picture and laid as a texture at whole pixels look as the
// shapes drawn by the GPU there: soft-edged discs, an antialiased ring and translucent layers over
// a background of many colours.
TEST_F(ScreenReadTest, ShapesDrawnOnTheCpuLookAsTheGpuDrawsThem) {
    const auto shapes = [](DrawList& l) {
        l.draw_circle({0, 0}, 26.0f, {0.3f, 0.9f, 0.8f, 0.12f});
        l.draw_arc({0, 0}, 16.3f, 0.0f, 2.0f * std::numbers::pi_v<float>, 33, {0.3f, 0.9f, 0.8f, 0.6f}, 1.3f,
                   true);
        l.draw_circle({0, 0}, 5.7f, {0.92f, 1.0f, 1.0f, 0.7f});
        l.draw_circle({0, 0}, 12.5f, {0.3f, 0.9f, 0.8f, 0.14f});
        l.draw_circle({19.5f, -17.25f}, 9.5f, {0.015f, 0.03f, 0.06f, 0.92f});
        l.draw_arc({19.5f, -17.25f}, 9.5f, 0.0f, 2.0f * std::numbers::pi_v<float>, 25, {1, 0.4f, 1, 0.85f},
                   1.1f, true);
    };
    const auto background = [](DrawList& l) {
        for (int i = 0; i < 8; ++i) l.draw_rect({80.0f * i, 0, 80, 480}, {0.1f * i, 0.3f, 1.0f - 0.1f * i});
    };
    constexpr int HALF = 32;
    const Vec2 at{203, 151};
    SoftRasterizer raster;
    raster.begin(2 * HALF, 2 * HALF);
    DrawList recorded;
    shapes(recorded);
    ASSERT_TRUE(raster.draw(recorded, Transform2D{{1, 0}, {0, 1}, {HALF, HALF}}));
    Image picture(2 * HALF, 2 * HALF);
    raster.store(picture, 0, 0);
    auto tex = Texture::create_from_image(picture);
    const auto shoot = [&](bool from_picture) {
        SceneTree tree;
        tree.root()->make_child<Shape>(background);
        if (from_picture) {
            tree.root()->make_child<Shape>([&](DrawList& l) {
                l.draw_texture_rect(tex, {at - Vec2(HALF, HALF), {2 * HALF, 2 * HALF}});
            });
        } else {
            tree.root()->make_child<Shape>(shapes)->set_position(at);
        }
        CanvasRenderer renderer;
        renderer.render(tree.root(), W, H, *gl.backend());
        return gl.backend()->capture();
    };
    const Image live = shoot(false), laid = shoot(true);
    float worst = 0.0f;
    int wx = 0, wy = 0;
    for (int y = 100; y < 200; ++y)
        for (int x = 150; x < 260; ++x) {
            const Color a = live.get_pixel(x, y), b = laid.get_pixel(x, y);
            const float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
            if (d > worst) worst = d, wx = x, wy = y;
        }
    EXPECT_LE(worst, 3.0f / 255.0f) << "at " << wx << "," << wy;
    // The ring shows in both (not a frame of background alone).
    EXPECT_GT(laid.get_pixel(static_cast<int>(at.x + 16), static_cast<int>(at.y)).g, 0.5f);
}

// Drawn straight into the window, a frame with glass reading the sharp and the blurred screen
// (from the window's own framebuffer then) looks as it does drawn off screen and copied there.
TEST_F(ScreenReadTest, AFrameDrawnStraightIntoTheWindowLooksLikeTheOffScreenOne) {
    SceneTree tree;
    tree.root()->make_child<Shape>([](DrawList& l) {
        l.draw_rect({0, 0, 320, 480}, {1, 0.2f, 0});
        l.draw_rect({320, 0, 320, 480}, {0, 0.4f, 1});
        l.draw_circle({200, 300}, 60.0f, {1, 1, 1, 0.5f});
    });
    auto glass =
        Shader::from_code("sharp_and_soft",
                          "vec4 shade(vec4 c) { vec2 uv = screen_uv(); return vec4(0.5 * "
                          "texture(u_screen, uv).rgb + 0.5 * texture(u_screen_blur, uv).bgr, 1.0); }");
    auto* pane = tree.root()->make_child<Shape>([](DrawList& l) {
        l.draw_rect({220, 60, 200, 300}, {1, 1, 1});
    });
    pane->set_material(std::make_shared<ShaderMaterial>(glass));
    tree.root()->make_child<Shape>([](DrawList& l) { l.draw_rect({260, 100, 120, 40}, {0, 0, 0, 0.5f}); });
    GlBackend& backend = *gl.backend();
    const auto shoot = [&](bool to_window) {
        CanvasRenderer renderer;
        renderer.set_clear_color({0, 0, 0, 1});
        backend.set_draw_to_window(to_window);
        // Captured before any swap: the window's back buffer holds the frame only until then.
        renderer.render(tree.root(), W, H, backend);
        EXPECT_EQ(backend.draws_to_window(), to_window);
        EXPECT_EQ(backend.last_screen_copies(), 1);
        Image img = backend.capture();
        backend.set_draw_to_window(false);
        return img;
    };
    const Image copied = shoot(false), direct = shoot(true);
    ASSERT_EQ(direct.width(), W);
    ASSERT_EQ(direct.height(), H);
    float worst = 0.0f;
    int wx = 0, wy = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Color a = copied.get_pixel(x, y), b = direct.get_pixel(x, y);
            const float d = std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
            if (d > worst) worst = d, wx = x, wy = y;
        }
    EXPECT_LE(worst, 1.0f / 255.0f) << "at " << wx << "," << wy;
    // The pane shows the frame behind it: red on the left of the edge, blue on the right.
    EXPECT_GT(direct.get_pixel(240, 200).r, 0.4f);
    EXPECT_GT(direct.get_pixel(400, 200).b, 0.4f);
}

}  // namespace
}  // namespace qv
