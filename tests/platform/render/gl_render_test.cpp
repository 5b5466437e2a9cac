// The GL backend through an offscreen window: the demo scene's picture is checked by pixel probes,
// glyph-atlas style sub-rectangle updates reach the GPU, and still runs' pictures keep their storage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/core/log.h"
#include "platform/os/window.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/sprite2d.h"
#include "platform/scene/scene_tree.h"
#include "support/gl_test_context.h"
#include "tools/render_demo/demo_scene.h"

namespace qv {
namespace {

// A 128 x 128 black square with a texture drawn over it in red.
struct RedTexturedQuad : Node2D {
    std::shared_ptr<Texture> tex;
    void _draw(DrawList& l) override {
        l.draw_rect({0, 0, 128, 128}, {0, 0, 0});
        l.draw_texture_rect(tex, {0, 0, 128, 128}, false, {1, 0, 0});
    }
};

class GlRenderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { gl.open(demo::WIDTH, demo::HEIGHT); }
    static void TearDownTestSuite() { gl.close(); }
    void SetUp() override {
        if (!gl.ready()) GTEST_SKIP() << "no GL 3.3 context";
        window = gl.window();
        backend = gl.backend();
        window->set_content_scale({demo::WIDTH, demo::HEIGHT}, ContentAspect::Keep);
    }
    static bool near(Color a, Color b, float tol = 0.1f) {
        return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
    }
    static inline test::GlTestContext gl;
    Window* window = nullptr;
    GlBackend* backend = nullptr;
};

TEST_F(GlRenderTest, DemoScenePassesItsProbes) {
    SceneTree tree;
    CanvasRenderer renderer;
    window->attach(tree, renderer, *backend);
    demo::DemoScene::build(*tree.root(), QV_SOURCE_DIR "/tools/render_demo/shaders");
    for (int i = 0; i < 3; ++i) tree.step(1.0 / 60.0);
    Image shot = backend->capture();
    ASSERT_EQ(shot.width(), demo::WIDTH);
    ASSERT_EQ(shot.height(), demo::HEIGHT);
    // Kept for a human look: the probes check the facts, the picture shows what went wrong.
    EXPECT_TRUE(shot.save_png(::testing::TempDir() + "render_demo_test.png"));
    for (const demo::Probe& p : demo::DemoScene::probes()) {
        const Color c = shot.get_pixel(p.x, p.y);
        EXPECT_TRUE(near(c, p.expected))
            << p.what << " at " << p.x << "," << p.y << ": " << c.r << " " << c.g << " " << c.b;
    }
    // The frosted pane shows a soft edge: neither the white bar nor the background (0.06) at its border.
    const float edge = shot.get_pixel(335, 620).r;
    EXPECT_GT(edge, 0.2f);
    EXPECT_LT(edge, 0.85f);
    EXPECT_EQ(backend->last_draw_calls(), renderer.stats().draw_calls);
    tree.set_hooks({});
}

// Copies showing different cells of one texture go out as one instanced run: each samples its own.
TEST_F(GlRenderTest, ARunOfDifferentCellsShowsEachCopysCell) {
    const Color cells[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    Image sheet = Image::create(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) sheet.set_pixel(x, y, cells[(y / 8) * 2 + x / 8]);
    auto tex = Texture::create_from_image(sheet);
    SceneTree tree;
    CanvasRenderer renderer;
    for (int i = 0; i < 12; ++i) {
        auto* s = tree.root()->make_child<Sprite2D>();
        s->set_texture(tex);
        s->set_texture_filter(TextureFilter::Nearest);
        s->set_region_enabled(true);
        const int cell = i * 7 % 4;
        s->set_region_rect({{8.0f * (cell % 2), 8.0f * (cell / 2)}, {8, 8}});
        s->set_scale({4, 4});
        s->set_position({20.0f + 40.0f * i, 40});
    }
    renderer.render(tree.root(), 500, 80, *backend);
    ASSERT_EQ(renderer.stats().instanced, 12);
    EXPECT_EQ(backend->last_draw_calls(), 1);
    const Image shot = backend->capture();
    for (int i = 0; i < 12; ++i) {
        const Color c = shot.get_pixel(20 + 40 * i, 40);
        EXPECT_TRUE(near(c, cells[i * 7 % 4])) << "copy " << i << ": " << c.r << " " << c.g << " " << c.b;
    }
}

TEST_F(GlRenderTest, SubRectangleUpdatesReachTheTexture) {
    auto atlas = Texture::create(64, 64, ImageFormat::L8);  // white where the level is high
    SceneTree tree;
    CanvasRenderer renderer;
    auto* q = tree.root()->make_child<RedTexturedQuad>();
    q->tex = atlas;
    renderer.render(tree.root(), 128, 128, *backend);
    EXPECT_TRUE(near(backend->capture().get_pixel(100, 100), {0, 0, 0}));
    std::vector<uint8_t> glyph(16 * 16, 255);
    atlas->update_region(48, 48, 16, 16, glyph);
    renderer.render(tree.root(), 128, 128, *backend);
    Image img = backend->capture();
    EXPECT_TRUE(near(img.get_pixel(112, 112), {1, 0, 0}));  // the updated corner, tinted red
    EXPECT_TRUE(near(img.get_pixel(20, 20), {0, 0, 0}));
}

TEST_F(GlRenderTest, ATextureThatDroppedItsPixelsStillDrawsItsPatchesAndInANewBackend) {
    // The owner keeps the pixels, as the glyph atlas does: white on the left half only.
    Image owner(64, 64, ImageFormat::L8);
    owner.fill_rect({0, 0, 32, 64}, {1, 1, 1, 1});
    int made = 0;
    auto tex = std::make_shared<Texture>(owner);
    tex->set_pixel_source([&] {
        ++made;
        return owner;
    });
    SceneTree tree;
    CanvasRenderer renderer;
    tree.root()->make_child<RedTexturedQuad>()->tex = tex;
    renderer.render(tree.root(), 128, 128, *backend);
    EXPECT_FALSE(tex->has_pixels()) << "the GPU holds them";
    EXPECT_TRUE(near(backend->capture().get_pixel(20, 100), {1, 0, 0}));

    const std::vector<uint8_t> glyph(16 * 16, 255);
    owner.fill_rect({48, 48, 16, 16}, {1, 1, 1, 1});
    tex->update_region(48, 48, 16, 16, glyph);
    renderer.render(tree.root(), 128, 128, *backend);
    Image shot = backend->capture();
    EXPECT_TRUE(near(shot.get_pixel(112, 112), {1, 0, 0})) << "the patch reached the GPU";
    EXPECT_TRUE(near(shot.get_pixel(100, 20), {0, 0, 0}));
    EXPECT_EQ(made, 0) << "no whole copy for a patch";

    // A backend that never saw the texture gets it whole from the source, patch included.
    {
        GlBackend fresh;
        ASSERT_TRUE(fresh.is_valid());
        renderer.render(tree.root(), 128, 128, fresh);
        shot = fresh.capture();
        EXPECT_EQ(made, 1);
        EXPECT_TRUE(near(shot.get_pixel(20, 100), {1, 0, 0}));
        EXPECT_TRUE(near(shot.get_pixel(112, 112), {1, 0, 0}));
        EXPECT_TRUE(near(shot.get_pixel(100, 20), {0, 0, 0}));
        EXPECT_FALSE(tex->has_pixels());
    }
}

TEST_F(GlRenderTest, AMipmappedTextureThatDroppedItsPixelsTakesAChangeWholeFromItsSource) {
    // A mipmapped glyph page: its owner keeps the page, the texture keeps nothing once uploaded.
    Image owner(64, 64, ImageFormat::Rgba8);
    owner.fill_rect({0, 0, 32, 64}, {1, 1, 1, 1});
    int made = 0;
    auto tex = std::make_shared<Texture>(owner, true);
    tex->set_pixel_source([&] {
        ++made;
        return owner;
    });
    SceneTree tree;
    CanvasRenderer renderer;
    tree.root()->make_child<RedTexturedQuad>()->tex = tex;
    renderer.render(tree.root(), 128, 128, *backend);
    EXPECT_FALSE(tex->has_pixels()) << "neither the page nor its levels stay on the CPU";
    EXPECT_TRUE(near(backend->capture().get_pixel(20, 100), {1, 0, 0}));
    EXPECT_TRUE(near(backend->capture().get_pixel(112, 112), {0, 0, 0}));

    // A new glyph: the levels must be made again, so the next upload takes the page whole.
    const std::vector<uint8_t> glyph(16 * 16 * 4, 255);
    owner.fill_rect({48, 48, 16, 16}, {1, 1, 1, 1});
    tex->update_region(48, 48, 16, 16, glyph);
    renderer.render(tree.root(), 128, 128, *backend);
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(tex->has_pixels());
    const Image shot = backend->capture();
    EXPECT_TRUE(near(shot.get_pixel(112, 112), {1, 0, 0})) << "the new glyph reached the GPU";
    EXPECT_TRUE(near(shot.get_pixel(20, 100), {1, 0, 0}));
    EXPECT_TRUE(near(shot.get_pixel(100, 20), {0, 0, 0}));
}

TEST_F(GlRenderTest, BrokenShaderFallsBackAndWarns) {
    SceneTree tree;
    CanvasRenderer renderer;
    struct Box : Node2D {
        void _draw(DrawList& l) override { l.draw_rect({0, 0, 32, 32}, {0, 0, 1}); }
    };
    auto* b = tree.root()->make_child<Box>();
    b->set_material(
        std::make_shared<ShaderMaterial>(Shader::from_code("broken", "vec4 shade(vec4 c) { oops }")));
    LogCapture log;
    renderer.render(tree.root(), 64, 64, *backend);
    EXPECT_TRUE(log.contains("broken"));
    EXPECT_TRUE(near(backend->capture().get_pixel(10, 10), {0, 0, 1}));
}

// A still run's picture drawn straight from frame data: its four quarters in four colours, laid back
// over a black frame. The picture's storage grows in steps and is kept when a run shrinks, or waits as
// a spare when its run goes, and each frame still shows the quarters where they belong.
TEST_F(GlRenderTest, StillPicturesKeepTheirStorageAcrossSizesAndShowTheirQuarters) {
    const Color quarters[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};  // TL, TR, BL, BR
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<RenderBatch> batches, layer_batches;
    std::vector<CachedLayer> layers;
    const auto quad = [&](float x0, float y0, float x1, float y1, Color c, Vec2 uv0, Vec2 uv1) {
        const auto v = static_cast<uint32_t>(vertices.size());
        vertices.push_back({{x0, y0}, {uv0.x, uv0.y}, c});
        vertices.push_back({{x1, y0}, {uv1.x, uv0.y}, c});
        vertices.push_back({{x1, y1}, {uv1.x, uv1.y}, c});
        vertices.push_back({{x0, y1}, {uv0.x, uv1.y}, c});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(v + i);
    };
    // One frame laying the pictures of `rects` (slot = index; an empty rect lays none), each drawn anew.
    const auto frame = [&](std::vector<ClipRect> rects) {
        vertices.clear(), indices.clear(), batches.clear(), layer_batches.clear(), layers.clear();
        for (size_t slot = 0; slot < rects.size(); ++slot) {
            const ClipRect r = rects[slot];
            if (r.w <= 0) continue;
            RenderBatch drawing;
            drawing.first_index = static_cast<uint32_t>(indices.size());
            const float x = static_cast<float>(r.x), y = static_cast<float>(r.y);
            const float mx = x + r.w / 2, my = y + r.h / 2, ex = x + r.w, ey = y + r.h;
            quad(x, y, mx, my, quarters[0], {}, {});
            quad(mx, y, ex, my, quarters[1], {}, {});
            quad(x, my, mx, ey, quarters[2], {}, {});
            quad(mx, my, ex, ey, quarters[3], {}, {});
            drawing.index_count = static_cast<uint32_t>(indices.size()) - drawing.first_index;
            layers.push_back(
                {static_cast<uint32_t>(slot), r, true, static_cast<uint32_t>(layer_batches.size()), 1});
            layer_batches.push_back(drawing);
            RenderBatch laid;
            laid.picture = static_cast<uint32_t>(slot) + 1;
            laid.filter = TextureFilter::Nearest;
            laid.first_index = static_cast<uint32_t>(indices.size());
            laid.index_count = 6;
            quad(x, y, ex, ey, Color{}, {0, 1}, {1, 0});  // the window's top takes the picture's top
            batches.push_back(laid);
        }
        FrameData f;
        f.width = 200, f.height = 120;
        f.vertices = vertices, f.indices = indices, f.batches = batches;
        f.layers = layers, f.layer_batches = layer_batches;
        backend->render(f);
        const Image shot = backend->capture();
        for (const ClipRect& r : rects) {
            if (r.w <= 0) continue;
            for (int q = 0; q < 4; ++q) {
                const int px = r.x + r.w / 4 + (q % 2) * r.w / 2, py = r.y + r.h / 4 + (q / 2) * r.h / 2;
                const Color c = shot.get_pixel(px, py);
                EXPECT_TRUE(near(c, quarters[q]))
                    << r.w << "x" << r.h << " quarter " << q << ": " << c.r << " " << c.g << " " << c.b;
            }
            // Nothing of the picture spills past its rectangle.
            EXPECT_TRUE(near(shot.get_pixel(r.x + r.w + 1, r.y + r.h / 2), {0, 0, 0}));
            EXPECT_TRUE(near(shot.get_pixel(r.x + r.w / 2, r.y + r.h + 1), {0, 0, 0}));
        }
    };
    const uint64_t made = backend->picture_allocations();
    frame({{10, 10, 40, 30}});
    EXPECT_EQ(backend->picture_allocations(), made + 1);
    frame({{12, 14, 37, 22}});  // smaller: the same storage
    frame({{10, 10, 64, 64}});
    EXPECT_EQ(backend->picture_allocations(), made + 1);
    frame({{10, 10, 70, 30}});  // past a step: grown
    EXPECT_EQ(backend->picture_allocations(), made + 2);
    frame({});  // the run went: its picture waits as a spare
    EXPECT_EQ(backend->spare_pictures(), 1u);
    frame({{}, {100, 50, 50, 40}});  // another run takes it
    EXPECT_EQ(backend->picture_allocations(), made + 2);
    EXPECT_EQ(backend->spare_pictures(), 0u);
    for (int i = 0; i <= GlBackend::SPARE_PICTURE_FRAMES + 1; ++i) frame({});
    EXPECT_EQ(backend->spare_pictures(), 0u) << "a spare unused for long goes";
    frame({{10, 10, 40, 30}});
    EXPECT_EQ(backend->picture_allocations(), made + 3);
    frame({});
}

}  // namespace
}  // namespace qv
