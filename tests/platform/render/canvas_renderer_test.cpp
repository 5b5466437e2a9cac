// The canvas renderer on the null backend: order, transforms, tints, clipping and batching.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <numbers>

#include "platform/render/canvas_layer.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/node2d.h"
#include "platform/render/null/null_backend.h"
#include "platform/render/sprite2d.h"
#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

// Draws one rect whose red channel identifies it; counts how often it records.
class Box : public Node2D {
  public:
    Box(float id, Rect2 rect = {0, 0, 10, 10}) : Node2D("Box"), _id(id), _rect(rect) {}
    int records = 0;
    std::shared_ptr<Texture> texture;

  protected:
    void _draw(DrawList& list) override {
        ++records;
        if (texture)
            list.draw_texture_rect(texture, _rect, false, {_id, 1, 1});
        else
            list.draw_rect(_rect, {_id, 1, 1});
    }

  private:
    float _id;
    Rect2 _rect;
};

class CanvasRendererTest : public ::testing::Test {
  protected:
    void render() { renderer.render(root(), 640, 360, backend); }
    Node* root() { return tree.root(); }
    // The ids (red channel) of the drawn rects in draw order (each rect is 4 vertices).
    std::vector<float> order() const {
        std::vector<float> ids;
        const auto& v = backend.vertices();
        for (size_t i = 0; i + 3 < v.size(); i += 4) ids.push_back(v[i].color.r);
        return ids;
    }
    SceneTree tree;
    CanvasRenderer renderer;
    NullBackend backend;
};

TEST_F(CanvasRendererTest, TreeOrderZIndexAndBehindParent) {
    auto* a = root()->make_child<Box>(0.1f);
    auto* b = root()->make_child<Box>(0.2f);
    b->make_child<Box>(0.3f);
    auto* behind = b->make_child<Box>(0.4f);
    behind->set_show_behind_parent(true);
    render();
    EXPECT_EQ(order(), (std::vector<float>{0.1f, 0.4f, 0.2f, 0.3f}));

    // z is relative to the parent: a child at -1 under a parent at +2 still sits above z 0 and 1.
    a->set_z_index(1);
    b->set_z_index(2);
    auto* c = root()->make_child<Box>(0.5f);
    auto* low = c->make_child<Box>(0.6f);
    low->set_z_index(-1);
    render();
    EXPECT_EQ(order(), (std::vector<float>{0.6f, 0.5f, 0.1f, 0.4f, 0.2f, 0.3f}));

    low->set_z_as_relative(false);
    low->set_z_index(5);
    render();
    EXPECT_EQ(order().back(), 0.6f);
}

// Many items over the whole z range (and beyond it, clamped): drawn by z, in tree order within a z.
TEST_F(CanvasRendererTest, ZOrderKeepsTreeOrderWithinAZ) {
    struct Case {
        int z;
        float id;
    };
    std::vector<Case> cases;
    uint32_t seed = 7;
    for (int i = 0; i < 300; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int pick = static_cast<int>(seed >> 24) % 7;
        const int zs[7] = {0, -3, 5, CanvasItem::Z_MIN, CanvasItem::Z_MAX, CanvasItem::Z_MAX + 50, -9000};
        cases.push_back({zs[pick], static_cast<float>(i + 1) / 1024.0f});
        root()->make_child<Box>(cases.back().id)->set_z_index(zs[pick]);
    }
    std::vector<Case> expected = cases;
    std::stable_sort(expected.begin(), expected.end(), [](const Case& a, const Case& b) {
        const auto clamp = [](int z) { return std::clamp(z, CanvasItem::Z_MIN, CanvasItem::Z_MAX); };
        return clamp(a.z) < clamp(b.z);
    });
    std::vector<float> ids;
    for (const Case& c : expected) ids.push_back(c.id);
    render();
    EXPECT_EQ(order(), ids);
}

// Under a plain node or a layer there is no parent item to sit behind: such a child still draws, in
// tree order (the order the pointer is offered in).
TEST_F(CanvasRendererTest, BehindParentWithoutAParentItemDrawsInTreeOrder) {
    auto* plain = root()->make_child<Node>("Plain");
    plain->make_child<Box>(0.1f);
    plain->make_child<Box>(0.2f)->set_show_behind_parent(true);
    auto* layer = root()->make_child<CanvasLayer>("Layer", 1);
    layer->make_child<Box>(0.3f)->set_show_behind_parent(true);
    render();
    EXPECT_EQ(order(), (std::vector<float>{0.1f, 0.2f, 0.3f}));
}

TEST_F(CanvasRendererTest, LayersDrawInLayerOrderNotTreeOrder) {
    auto* top = root()->make_child<CanvasLayer>("Top", 10);
    top->make_child<Box>(0.1f);
    auto* under = root()->make_child<CanvasLayer>("Under", -5);
    under->make_child<Box>(0.2f);
    root()->make_child<Box>(0.3f);  // base canvas, layer 0
    auto* z = top->make_child<Box>(0.4f);
    z->set_z_index(-100);  // z never crosses layers
    render();
    EXPECT_EQ(order(), (std::vector<float>{0.2f, 0.3f, 0.4f, 0.1f}));
    top->hide();
    render();
    EXPECT_EQ(order(), (std::vector<float>{0.2f, 0.3f}));
}

TEST_F(CanvasRendererTest, TransformsComposeThroughParents) {
    auto* parent = root()->make_child<Node2D>("P");
    parent->set_position({100, 50});
    parent->set_rotation(std::numbers::pi_v<float> / 2);  // x axis now points down
    parent->set_scale({2, 2});
    auto* child = parent->make_child<Box>(0.5f, Rect2{0, 0, 10, 10});
    child->set_position({5, 0});
    render();
    // Turned off the pixel grid, the quad gets a soft edge: inner corners, then outer ones, half a
    // device pixel either side of the true corner.
    ASSERT_EQ(backend.vertices().size(), 8u);
    const auto corner = [&](int i) {
        return (backend.vertices()[i].position + backend.vertices()[i + 4].position) * 0.5f;
    };
    EXPECT_NEAR(backend.vertices()[0].position.distance_to(backend.vertices()[4].position), std::sqrt(2.0f),
                1e-3);
    // Local (0,0) -> (5,0) in the parent -> scaled (10,0) -> rotated (0,10) -> moved (100,60).
    EXPECT_NEAR(corner(0).x, 100.0f, 1e-3);
    EXPECT_NEAR(corner(0).y, 60.0f, 1e-3);
    // Local (10,0) lands 20 px further down.
    EXPECT_NEAR(corner(1).x, 100.0f, 1e-3);
    EXPECT_NEAR(corner(1).y, 80.0f, 1e-3);

    const Vec2 g = child->to_global({3, 4});
    const Vec2 back = child->to_local(g);
    EXPECT_NEAR(back.x, 3.0f, 1e-4);
    EXPECT_NEAR(back.y, 4.0f, 1e-4);
    child->set_global_position({0, 0});
    EXPECT_NEAR(child->global_position().x, 0.0f, 1e-4);
    EXPECT_NEAR(child->global_position().y, 0.0f, 1e-4);

    // The content scale and a layer offset come on top of the item transforms.
    tree.set_screen_transform({{0.5f, 0}, {0, 0.5f}, {0, 0}});
    auto* layer = root()->make_child<CanvasLayer>("L", 1);
    layer->set_offset({40, 0});
    auto* in_layer = layer->make_child<Box>(0.7f);
    in_layer->set_position({10, 10});
    EXPECT_EQ(in_layer->get_global_transform_with_canvas().xform({0, 0}), (Vec2{25, 5}));
    render();
    EXPECT_EQ(backend.vertices()[8].position, (Vec2{25, 5}));  // after the turned quad's eight
}

// A drawing kept from frame to frame gets its soft edge when turned off the pixel grid and loses it
// when turned back; a turn too small to leave the grid keeps the hard edge.
TEST_F(CanvasRendererTest, TurningOnAndOffTheGridRecordsTheEdgeAgain) {
    auto* parent = root()->make_child<Node2D>("P");
    parent->make_child<Box>(0.5f, Rect2{0, 0, 10, 10});
    const struct {
        float rotation;
        size_t vertices;
    } steps[] = {{0.0f, 4}, {0.3f, 8}, {0.3f, 8}, {0.0f, 4}, {0.0f, 4}, {1e-6f, 4}, {0.3f, 8}, {0.0f, 4}};
    for (const auto& step : steps) {
        parent->set_rotation(step.rotation);
        render();
        EXPECT_EQ(backend.vertices().size(), step.vertices) << "turned by " << step.rotation;
    }
}

TEST_F(CanvasRendererTest, VisibilityAndTints) {
    auto* parent = root()->make_child<Box>(1.0f);
    parent->set_modulate({1, 0.5f, 1, 1});
    parent->set_self_modulate({1, 1, 1, 0.5f});  // only the parent's own rect
    auto* child = parent->make_child<Box>(1.0f);
    render();
    ASSERT_EQ(backend.vertices().size(), 8u);
    EXPECT_EQ(backend.vertices()[0].color, (Color{1, 0.5f, 1, 0.5f}));
    EXPECT_EQ(backend.vertices()[4].color, (Color{1, 0.5f, 1, 1}));
    child->hide();
    EXPECT_FALSE(child->is_visible_in_tree());
    render();
    EXPECT_EQ(backend.vertices().size(), 4u);
    child->show();
    parent->hide();
    EXPECT_FALSE(child->is_visible_in_tree());
    render();
    EXPECT_TRUE(backend.vertices().empty());

    // Fully transparent: the parent's own rect alone, then both (the child inherits the tint), but
    // not an item whose material may ignore the tint.
    parent->show();
    parent->set_self_modulate({1, 1, 1, 0});
    render();
    ASSERT_EQ(backend.vertices().size(), 4u);
    EXPECT_EQ(backend.vertices()[0].color, (Color{1, 0.5f, 1, 1}));
    parent->set_modulate({1, 1, 1, 0});
    render();
    EXPECT_TRUE(backend.vertices().empty());
    child->set_material(std::make_shared<ShaderMaterial>(
        Shader::from_code("opaque", "vec4 shade(vec4 c) { return vec4(1.0); }")));
    render();
    EXPECT_EQ(backend.vertices().size(), 4u);
}

TEST_F(CanvasRendererTest, ClipsIntersectAndEmptyClipsDropItems) {
    auto* outer = root()->make_child<Box>(0.1f);
    outer->set_position({100, 100});
    outer->set_clip_rect(Rect2{0, 0, 50, 40});
    auto* inner = outer->make_child<Box>(0.2f);
    inner->set_position({30, 0});
    inner->set_clip_rect(Rect2{0, 10, 50, 50});
    auto* free_item = root()->make_child<Box>(0.3f);
    render();
    ASSERT_EQ(backend.batches().size(), 3u);
    ASSERT_TRUE(backend.batches()[0].clip.has_value());
    EXPECT_EQ(*backend.batches()[0].clip, (ClipRect{100, 100, 50, 40}));
    EXPECT_EQ(*backend.batches()[1].clip, (ClipRect{130, 110, 20, 30}));  // the intersection
    EXPECT_FALSE(backend.batches()[2].clip.has_value());

    inner->set_position({80, 0});  // its clip no longer meets the parent's
    render();
    EXPECT_EQ(order(), (std::vector<float>{0.1f, 0.3f}));
    (void)free_item;
}

TEST_F(CanvasRendererTest, BatchesByTextureMaterialAndBlend) {
    auto tex_a = Texture::create(4, 4), tex_b = Texture::create(4, 4);
    for (int i = 0; i < 100; ++i) {
        auto* s = root()->make_child<Sprite2D>("S");
        s->set_texture(tex_a);
        s->set_position({static_cast<float>(i), 0});
    }
    render();
    EXPECT_EQ(backend.last_draw_calls(), 1);
    EXPECT_EQ(renderer.stats().items, 100);

    // Alternating textures cannot merge.
    for (int i = 0; i < 100; i += 2) root()->child(i)->as<Sprite2D>()->set_texture(tex_b);
    render();
    EXPECT_EQ(backend.last_draw_calls(), 100);

    // Sorting by z groups them again: every tex_b sprite above every tex_a sprite.
    for (int i = 0; i < 100; i += 2) root()->child(i)->as<Sprite2D>()->set_z_index(1);
    render();
    EXPECT_EQ(backend.last_draw_calls(), 2);

    // A material or a blend mode starts a new batch; plain-colour items merge whatever the filter.
    root()->child(1)->as<CanvasItem>()->set_blend_mode(BlendMode::Add);
    auto mat = std::make_shared<ShaderMaterial>(Shader::from_code("t", "vec4 shade(vec4 c) { return c; }"));
    root()->child(3)->as<CanvasItem>()->set_material(mat);
    render();
    EXPECT_EQ(backend.last_draw_calls(), 4);  // z 0: add | material | the other a's; z 1: the b's
    auto* p1 = root()->make_child<Box>(0.1f);
    auto* p2 = root()->make_child<Box>(0.2f);
    p1->set_z_index(2);
    p2->set_z_index(2);
    p2->set_texture_filter(TextureFilter::Nearest);
    render();
    EXPECT_EQ(backend.last_draw_calls(), 5);  // both plain boxes in one batch
}

TEST_F(CanvasRendererTest, DrawingIsRetainedUntilRedrawQueued) {
    auto* box = root()->make_child<Box>(0.5f);
    render();
    render();
    render();
    EXPECT_EQ(box->records, 1);
    EXPECT_EQ(renderer.stats().redraws, 0);
    box->queue_redraw();
    render();
    EXPECT_EQ(box->records, 2);
    EXPECT_EQ(renderer.stats().redraws, 1);
    // Moving an item needs no redraw: the recorded list is transformed at render time.
    box->set_position({10, 0});
    render();
    EXPECT_EQ(box->records, 2);
    EXPECT_EQ(backend.vertices()[0].position.x, 10.0f);
}

TEST_F(CanvasRendererTest, HeadlessAttachDrawsEveryFrame) {
    root()->make_child<Box>(0.5f);
    renderer.attach(tree, backend, 320, 180);
    tree.step(1.0 / 60);
    tree.step(1.0 / 60);
    EXPECT_EQ(backend.frames(), 2);
    EXPECT_EQ(backend.vertices().size(), 4u);
    EXPECT_FALSE(backend.save_screenshot(::testing::TempDir() + "null.png"));  // no picture without a GPU
}

// Unrotated nodes skip the trigonometry; the numbers must stay exactly make()'s, signed zeros too.
TEST(Node2DTransform, MatchesMakeBitForBit) {
    const float rotations[] = {0.0f, -0.0f, 1e-30f, 0.25f, -std::numbers::pi_v<float>};
    const Vec2 scales[] = {{1, 1}, {-2, 3}, {0.5f, -0.25f}, {0, 0}, {-0.0f, 4}};
    const auto bits = [](const Transform2D& t) {
        return std::vector<uint32_t>{
            std::bit_cast<uint32_t>(t.x.x),      std::bit_cast<uint32_t>(t.x.y),
            std::bit_cast<uint32_t>(t.y.x),      std::bit_cast<uint32_t>(t.y.y),
            std::bit_cast<uint32_t>(t.origin.x), std::bit_cast<uint32_t>(t.origin.y)};
    };
    for (float r : rotations)
        for (Vec2 s : scales) {
            Node2D n;
            n.set_position({3.5f, -7});
            n.set_rotation(r);
            n.set_scale(s);
            EXPECT_EQ(bits(n.get_transform()), bits(Transform2D::make({3.5f, -7}, r, s)))
                << "rotation " << r << " scale " << s.x << "," << s.y;
        }
}

TEST_F(CanvasRendererTest, SteadySceneReusesItsBuffers) {
    auto tex = Texture::create(4, 4);
    for (int i = 0; i < 50; ++i) root()->make_child<Sprite2D>("S")->set_texture(tex);
    render();
    const Vertex* first = renderer.vertices().data();
    render();
    EXPECT_EQ(renderer.vertices().data(), first);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Notes are usually a holder node that draws nothing with the drawn parts below it: the holders
// must not split the run of parts.
TEST_F(CanvasRendererTest, ItemsDrawingNothingDoNotSplitARun) {
    auto tex = Texture::create(4, 4);
    for (int i = 0; i < 10; ++i) {
        auto* holder = root()->make_child<Node2D>("Holder");
        holder->set_position({20.0f * i, 3.0f});
        holder->make_child<Sprite2D>("Part")->set_texture(tex);
    }
    root()->make_child<Node2D>("Trailing");
    render();
    ASSERT_EQ(backend.batches().size(), 1u);
    EXPECT_EQ(backend.batches()[0].instance_count, 10u);
    EXPECT_EQ(backend.batches()[0].texture, tex.get());
    ASSERT_EQ(backend.instances().size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(backend.instances()[i].origin, (Vec2{20.0f * i, 3.0f}));
    EXPECT_EQ(renderer.stats().items, 10);
    EXPECT_EQ(renderer.stats().instanced, 10);
}

// Draws only once it lands at two device pixels per unit or more, or once told to.
class Late : public Node2D {
  public:
    Late() : Node2D("Late") {}
    bool on = false;

  protected:
    void _draw(DrawList& list) override {
        if (on || list.raster_scale() >= 2.0f) list.draw_rect({0, 0, 4, 4}, {0.7f, 1, 1});
    }
};

// An item drawing nothing is left out of the frame only while nothing could make it draw.
TEST_F(CanvasRendererTest, AnEmptyItemStillDrawsOnceARedrawOrItsRasterFillsIt) {
    auto* told = root()->make_child<Late>();
    auto* scaled = root()->make_child<Late>();
    scaled->set_position({50, 0});
    render();
    EXPECT_EQ(renderer.stats().items, 0);
    told->on = true;
    told->queue_redraw();
    render();
    EXPECT_EQ(renderer.stats().items, 1);
    scaled->set_scale({3, 3});  // no redraw asked for: the list read the raster, so it records again
    render();
    EXPECT_EQ(renderer.stats().items, 2);
    EXPECT_EQ(order(), (std::vector<float>{0.7f, 0.7f}));
}

TEST_F(CanvasRendererTest, RunsOfTheSameDrawingGoOutAsInstances) {
    std::vector<Box*> notes;
    for (int i = 0; i < 12; ++i) {
        auto* n = root()->make_child<Box>(0.5f);
        n->set_position({30.0f * i, 7.0f});
        n->set_modulate({1, 1, 1, 0.1f * (i % 5 + 1)});
        notes.push_back(n);
    }
    root()->make_child<Box>(0.9f)->set_position({500, 0});  // a different drawing after the run
    render();
    ASSERT_EQ(backend.batches().size(), 2u);
    const RenderBatch& run = backend.batches()[0];
    EXPECT_EQ(run.instance_count, 12u);
    EXPECT_EQ(run.index_count, 6u);  // one copy of the rect, in the item's own space
    ASSERT_EQ(backend.instances().size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(backend.instances()[i].origin, (Vec2{30.0f * i, 7.0f}));
        EXPECT_FLOAT_EQ(backend.instances()[i].modulate.a, 0.1f * (i % 5 + 1));
    }
    EXPECT_EQ(backend.vertices()[backend.indices()[run.first_index]].position, (Vec2{0, 0}));
    EXPECT_EQ(backend.batches()[1].instance_count, 0u);
    EXPECT_EQ(backend.vertices().back().position, (Vec2{500, 10}));  // placed on the CPU as before
    EXPECT_EQ(renderer.stats().instanced, 12);

    // Moving every note changes only the instances; the drawing is not recorded again.
    for (Box* n : notes) n->translate({0, 1});
    render();
    EXPECT_EQ(renderer.stats().redraws, 0);
    EXPECT_EQ(backend.instances()[3].origin, (Vec2{90, 8}));

    // A note drawing something else splits the run; runs too short are drawn plainly.
    notes[5]->texture = Texture::create(4, 4);
    notes[5]->queue_redraw();
    render();
    for (const RenderBatch& b : backend.batches()) EXPECT_EQ(b.instance_count, 0u);
    EXPECT_EQ(renderer.stats().instanced, 0);
}

// Cells of one atlas, plain shapes beside a texture with a white texel, materials that do not read
// item-local positions and short runs after a matching batch: all go out in one draw call.
TEST_F(CanvasRendererTest, AtlasCellsWhiteTexelsAndPlainMaterialsShareABatch) {
    auto atlas = Texture::create(8, 8);
    atlas->set_white_texel({0.9375f, 0.9375f});
    auto left = Texture::create_view(atlas, {{0, 0}, {4, 8}});
    auto right = Texture::create_view(atlas, {{4, 0}, {4, 4}});
    ASSERT_TRUE(left && right);
    EXPECT_EQ(right->width(), 4);
    EXPECT_EQ(right->view_parent(), atlas.get());
    EXPECT_EQ(Texture::create_view(atlas, {{6, 0}, {4, 4}}), nullptr) << "past the parent's edge";

    auto* a = root()->make_child<Box>(0.1f);
    a->texture = left;
    root()->make_child<Box>(0.2f)->set_position({20, 0});  // plain
    auto* b = root()->make_child<Box>(0.3f);
    b->texture = right;
    b->set_position({40, 0});
    auto plain_shader = Shader::from_code("tint", "vec4 shade(vec4 c) { return c * 0.5; }");
    EXPECT_FALSE(plain_shader->reads_local());
    render();
    ASSERT_EQ(backend.last_draw_calls(), 1);
    EXPECT_EQ(backend.batches()[0].texture, atlas.get());
    const auto& v = backend.vertices();
    ASSERT_EQ(v.size(), 12u);
    // The right cell's corners land on the parent's (0.5..1, 0..0.5); the plain box on the white texel.
    float umin = 1, umax = 0, vmax = 0;
    for (size_t i = 8; i < 12; ++i)
        umin = std::min(umin, v[i].uv.x), umax = std::max(umax, v[i].uv.x), vmax = std::max(vmax, v[i].uv.y);
    EXPECT_FLOAT_EQ(umin, 0.5f);
    EXPECT_FLOAT_EQ(umax, 1.0f);
    EXPECT_FLOAT_EQ(vmax, 0.5f);
    for (size_t i = 4; i < 8; ++i) EXPECT_EQ(v[i].uv, (Vec2{0.9375f, 0.9375f}));

    // Items sharing a material that reads no local position merge; one that reads it does not. (With
    // a material, plain shapes keep their own UVs: the shader may read them.)
    auto shared = std::make_shared<ShaderMaterial>(plain_shader);
    auto* middle = root()->child(1)->as<Box>();
    middle->texture = left;
    middle->queue_redraw();
    for (CanvasItem* item :
         {static_cast<CanvasItem*>(a), static_cast<CanvasItem*>(middle), static_cast<CanvasItem*>(b)})
        item->set_material(shared);
    render();
    EXPECT_EQ(backend.last_draw_calls(), 1);
    auto local = std::make_shared<ShaderMaterial>(
        Shader::from_code("local", "vec4 shade(vec4 c) { return c * local_position().x; }"));
    EXPECT_TRUE(local->shader()->reads_local());
    b->set_material(local);
    render();
    ASSERT_EQ(backend.last_draw_calls(), 2);
    EXPECT_EQ(backend.batches()[1].instance_count, 1u) << "drawn in its own space";
}

TEST_F(CanvasRendererTest, AShortRunJoinsTheBatchBeforeIt) {
    root()->make_child<Box>(0.9f)->set_position({0, 50});
    for (int i = 0; i < 12; ++i) root()->make_child<Box>(0.5f)->set_position({30.0f * i, 0});
    render();
    ASSERT_EQ(backend.last_draw_calls(), 1) << "twelve copies are cheaper placed than drawn apart";
    EXPECT_EQ(renderer.stats().instanced, 0);
    for (int i = 0; i < 60; ++i) root()->make_child<Box>(0.5f)->set_position({5.0f * i, 20});
    render();
    ASSERT_EQ(backend.last_draw_calls(), 2) << "a long run still pays for its instances";
    EXPECT_EQ(backend.batches()[1].instance_count, 72u);
}

// A ring: a drawing heavy in vertices.
class Ring : public Node2D {
  public:
    Ring() : Node2D("Ring") {}

  protected:
    void _draw(DrawList& list) override {
        list.draw_arc({0, 0}, 30, 0.0f, 2.0f * std::numbers::pi_v<float>, 45, {1, 1, 1}, 2.0f, true);
    }
};

TEST_F(CanvasRendererTest, AShortRunHeavyInVerticesIsStillInstanced) {
    root()->make_child<Box>(0.9f);
    for (int i = 0; i < 10; ++i) root()->make_child<Ring>()->set_position({70.0f * i, 100});
    render();
    ASSERT_EQ(backend.last_draw_calls(), 2) << "ten rings are cheaper placed by the GPU";
    EXPECT_EQ(backend.batches()[1].instance_count, 10u);
    EXPECT_EQ(backend.instances()[9].origin, (Vec2{630, 100}));
    EXPECT_LT(backend.vertices().size(), 400u) << "one ring's vertices, not ten";
}

// Sprites showing different cells of one texture (a note's halo by lane) are one run: each copy
// carries where its cells sit, so every copy samples exactly the UVs it would drawn plainly.
TEST_F(CanvasRendererTest, CellsOfOneTextureGoOutAsOneRunWithTheirOwnUVs) {
    auto sheet = Texture::create(64, 64);
    std::vector<Sprite2D*> sprites;
    for (int i = 0; i < 12; ++i) {
        auto* s = root()->make_child<Sprite2D>();
        s->set_texture(sheet);
        s->set_region_enabled(true);
        const int cell = i * 7 % 4;
        s->set_region_rect({{32.0f * (cell % 2), 32.0f * (cell / 2)}, {32, 32}});
        s->set_position({40.0f * i, 50});
        sprites.push_back(s);
    }
    render();
    ASSERT_EQ(backend.last_draw_calls(), 1);
    const RenderBatch& run = backend.batches()[0];
    ASSERT_EQ(run.instance_count, 12u);
    ASSERT_EQ(backend.instances().size(), 12u);
    for (size_t i = 0; i < sprites.size(); ++i) {
        const RenderInstance& in = backend.instances()[i];
        const auto own = sprites[i]->draw_list().vertices();
        ASSERT_EQ(own.size(), 4u);
        for (uint32_t k = 0; k < run.index_count; ++k) {
            const uint32_t v = backend.indices()[run.first_index + k];
            const Vec2 t = backend.vertices()[v].uv;
            const Vec2 uv{t.x * in.uv_scale.x + in.uv_offset.x, t.y * in.uv_scale.y + in.uv_offset.y};
            EXPECT_EQ(uv, own[v - backend.indices()[run.first_index]].uv)
                << "sprite " << i << ", corner " << k;
        }
    }

    // A cell of another size is another drawing; so are cells of a view of an atlas, whose UVs move
    // into the atlas before they are drawn.
    sprites[6]->set_region_rect({{0, 0}, {16, 32}});
    render();
    EXPECT_EQ(renderer.stats().instanced, 0) << "two runs of six, too short to instance";
    auto atlas = Texture::create(64, 64);
    auto view = Texture::create_view(atlas, {{32, 0}, {32, 64}});
    for (size_t i = 0; i < sprites.size(); ++i) {
        sprites[i]->set_texture(view);
        sprites[i]->set_region_rect({{0, 32.0f * (i % 2)}, {32, 32}});
    }
    render();
    EXPECT_EQ(renderer.stats().instanced, 0);
    EXPECT_EQ(backend.last_draw_calls(), 1) << "still one batch, placed on the CPU";
}

// A fan of five vertices showing one cell of a texture (its UVs within the cell), drawn anew at
// every redraw, as particles and lines are.
class Fan : public Node2D {
  public:
    std::array<Vec2, 5> points{{{0, 0}, {10, 0}, {12, 8}, {5, 12}, {-2, 8}}};
    Vec2 cell;  // where its cell of the texture starts (cells are half the texture wide and high)
    std::shared_ptr<Texture> texture;
    static constexpr std::array<Vec2, 5> CELL_UVS{{{0, 0}, {1, 0}, {1, 0.75f}, {0.5f, 1}, {0, 0.75f}}};
    static constexpr std::array<uint32_t, 9> INDICES{0, 1, 2, 0, 2, 3, 0, 3, 4};
    [[nodiscard]] Vec2 uv(size_t i) const { return cell + CELL_UVS[i] * 0.5f; }

  protected:
    void _draw(DrawList& list) override {
        std::array<Vertex, 5> v;
        for (size_t i = 0; i < v.size(); ++i) v[i] = {points[i], uv(i), {0.5f, 1, 1, 1}};
        list.draw_triangles(texture, v, INDICES);
    }
};

// A frame as the GPU draws it: every triangle corner in window pixels with its UV, instanced copies
// placed, in drawing order.
std::vector<Vertex> drawn_corners(const NullBackend& b) {
    std::vector<Vertex> out;
    for (const RenderBatch& batch : b.batches()) {
        const uint32_t copies = batch.instance_count ? batch.instance_count : 1;
        for (uint32_t c = 0; c < copies; ++c)
            for (uint32_t k = 0; k < batch.index_count; ++k) {
                Vertex v = b.vertices()[b.indices()[batch.first_index + k]];
                if (batch.instance_count) {
                    const RenderInstance& in = b.instances()[batch.first_instance + c];
                    v.position = in.x * v.position.x + in.y * v.position.y + in.origin;
                    v.uv = {v.uv.x * in.uv_scale.x + in.uv_offset.x, v.uv.y * in.uv_scale.y + in.uv_offset.y};
                    v.color = v.color * in.modulate;
                }
                out.push_back(v);
            }
    }
    return out;
}

// Drawings recorded anew each frame are compared cheaply where they most often differ before they
// are fingerprinted: runs still form exactly where the drawings are alike, and every item draws
// its own vertices, whether the difference lies at a run's first vertex, its last or inside it.
TEST_F(CanvasRendererTest, RedrawnRunsFormExactlyWhereTheDrawingsAreAlike) {
    struct Case {
        const char* name;
        std::function<void(size_t, Fan&)> change;
        int instanced;
    };
    const std::vector<Case> cases = {
        {"all alike", [](size_t, Fan&) {}, 12},
        {"other cells of the texture",
         [](size_t i, Fan& f) {
             f.cell = {0.5f * (i % 2), 0.5f * (i % 3 == 0)};
         },
         12},
        {"one with a vertex moved inside",
         [](size_t i, Fan& f) {
             if (i == 6) f.points[2].y += 1;
         },
         0},
        {"one with its first vertex moved",
         [](size_t i, Fan& f) {
             if (i == 6) f.points[0].x += 1;
         },
         0},
        {"the last with its last vertex moved",
         [](size_t i, Fan& f) {
             if (i == 11) f.points[4] = {-3, 9};
         },
         11},
        {"each its own (particles)", [](size_t i, Fan& f) { f.points[0].x += static_cast<float>(i); }, 0},
    };
    auto sheet = Texture::create(16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* holder = root()->make_child<Node2D>();
        std::vector<Fan*> fans;
        for (size_t i = 0; i < 12; ++i) {
            auto* f = holder->make_child<Fan>();
            f->texture = sheet;
            f->set_position({20.0f * static_cast<float>(i), 40});
            c.change(i, *f);
            fans.push_back(f);
        }
        CanvasRenderer r;
        // Redrawn twice (fingerprinted anew each time), then kept as drawn.
        for (const bool redraw : {true, true, false}) {
            if (redraw)
                for (Fan* f : fans) f->queue_redraw();
            r.render(root(), 640, 360, backend);
            EXPECT_EQ(r.stats().instanced, c.instanced);
            std::vector<Vertex> want;
            for (const Fan* f : fans)
                for (uint32_t i : Fan::INDICES)
                    want.push_back({f->points[i] + f->position(), f->uv(i), {0.5f, 1, 1, 1}});
            const std::vector<Vertex> got = drawn_corners(backend);
            ASSERT_EQ(got.size(), want.size());
            for (size_t k = 0; k < got.size(); ++k) {
                EXPECT_EQ(got[k].position, want[k].position) << "corner " << k;
                EXPECT_NEAR(got[k].uv.x, want[k].uv.x, 1e-6f) << "corner " << k;
                EXPECT_NEAR(got[k].uv.y, want[k].uv.y, 1e-6f) << "corner " << k;
                EXPECT_EQ(got[k].color, want[k].color) << "corner " << k;
            }
        }
        (void)root()->remove_child(holder);
    }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Still caching: a run of items that drew the same last frame comes from a picture of its own.
class StillPictureTest : public CanvasRendererTest {
  protected:
    void SetUp() override {
        CanvasRendererTest::SetUp();
        renderer.set_still_caching(true);
    }
    std::vector<Box*> row(int n, float y = 0.0f) {
        std::vector<Box*> boxes;
        for (int i = 0; i < n; ++i) {
            boxes.push_back(root()->make_child<Box>(0.1f * (i + 1)));
            boxes.back()->set_position({12.0f * i, y});
        }
        return boxes;
    }
    // The main batches that lay a picture, and those that draw otherwise.
    int picture_batches() const {
        return static_cast<int>(std::count_if(backend.batches().begin(), backend.batches().end(),
                                              [](const RenderBatch& b) { return b.picture > 0; }));
    }
};

TEST_F(StillPictureTest, AStillRunIsDrawnOnceIntoAPictureThenLaidFromIt) {
    row(6);
    // Changed (first frame), still but new, then drawn into its picture, then laid from it.
    const struct { int pictures, redraws; } want[] = {{0, 0}, {0, 0}, {1, 1}, {1, 0}, {1, 0}};
    for (const auto& w : want) {
        render();
        EXPECT_EQ(renderer.stats().pictures, w.pictures);
        EXPECT_EQ(renderer.stats().picture_redraws, w.redraws);
    }
    const FrameData f = renderer.frame();
    ASSERT_EQ(f.layers.size(), 1u);
    EXPECT_FALSE(f.layers[0].redraw);
    EXPECT_TRUE(f.layer_batches.empty());
    // The picture covers the six boxes, and the frame is one quad laying it.
    EXPECT_EQ(f.layers[0].rect.x, 0);
    EXPECT_EQ(f.layers[0].rect.y, 0);
    EXPECT_GE(f.layers[0].rect.w, 70);
    EXPECT_GE(f.layers[0].rect.h, 10);
    ASSERT_EQ(backend.batches().size(), 1u);
    EXPECT_EQ(backend.batches()[0].picture, f.layers[0].slot + 1);
    EXPECT_EQ(renderer.stats().pictured_items, 6);
}

// A box that moves is drawn as it is between the pictures of the runs before and after it, in
// drawing order; once it rests, the whole row becomes one picture again.
TEST_F(StillPictureTest, AChangedItemSplitsTheRunAndDrawsInItsPlace) {
    auto boxes = row(7);
    for (int i = 0; i < 4; ++i) render();
    for (int f = 0; f < 4; ++f) {
        boxes[3]->set_position({36.0f, 20.0f + f});
        render();
    }
    EXPECT_EQ(renderer.stats().pictures, 2);
    ASSERT_EQ(backend.batches().size(), 3u);
    EXPECT_GT(backend.batches()[0].picture, 0u);
    EXPECT_EQ(backend.batches()[1].picture, 0u);
    EXPECT_GT(backend.batches()[2].picture, 0u);
    // The live batch holds the moved box where it is now.
    const RenderBatch& live = backend.batches()[1];
    const Vertex& v = backend.vertices()[backend.indices()[live.first_index]];
    EXPECT_FLOAT_EQ(v.color.r, 0.4f);
    EXPECT_GE(v.position.y, 23.0f);
    for (int i = 0; i < 3; ++i) render();
    EXPECT_EQ(renderer.stats().pictures, 1);
    EXPECT_EQ(backend.batches().size(), 1u);
}

// What changes a picture's content without touching the item's own drawing: new pixels in its
// texture, a new parameter of its material. Items whose shaders read the time or the screen never
// go into a picture.
TEST_F(StillPictureTest, TextureAndMaterialChangesAndFrameReadersAreSeen) {
    auto boxes = row(5);
    auto tex = Texture::create(4, 4);
    boxes[0]->texture = tex;
    boxes[0]->queue_redraw();
    auto mat = std::make_shared<ShaderMaterial>(
        Shader::from_code("tint", "uniform float k; vec4 shade(vec4 c) { return c * k; }"));
    boxes[1]->set_material(mat);
    for (int i = 0; i < 4; ++i) render();
    ASSERT_EQ(renderer.stats().pictures, 1);
    const uint8_t px[4] = {255, 0, 0, 255};
    tex->update_region(0, 0, 1, 1, px);
    render();
    EXPECT_EQ(renderer.stats().pictures, 0);  // not from the old picture
    for (int i = 0; i < 3; ++i) render();
    ASSERT_EQ(renderer.stats().pictures, 1);
    mat->set_shader_parameter("k", 0.5f);
    render();
    EXPECT_EQ(renderer.stats().pictures, 0);

    for (const char* code : {"vec4 shade(vec4 c) { return c * fract(u_time); }",
                             "vec4 shade(vec4 c) { return texture(u_screen_blur, screen_uv()); }"}) {
        boxes[2]->set_material(std::make_shared<ShaderMaterial>(Shader::from_code("live", code)));
        for (int i = 0; i < 5; ++i) render();
        EXPECT_EQ(renderer.stats().pictures, 0) << code;  // runs of two on either side: too short
        EXPECT_EQ(renderer.stats().pictured_items, 0) << code;
    }
}

// The backend keeps a picture only while every frame lays it, so a run that comes back after a
// frame or more without it (an item hidden for a frame, a button that grew on hover and shrank back)
// must be drawn into its picture again, not laid from one that is gone: that showed as a white
// rectangle for a frame.
TEST_F(StillPictureTest, ARunBackAfterAGapIsDrawnAgainNotLaidFromAGonePicture) {
    const struct {
        const char* name;
        std::function<void(Box*)> away, back;
    } cases[] = {
        {"hidden for a frame", [](Box* b) { b->hide(); }, [](Box* b) { b->show(); }},
        {"moved and moved back",
         [](Box* b) {
             b->set_position({24.0f, 30.0f});
         },
         [](Box* b) {
             b->set_position({24.0f, 0.0f});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        root()->queue_free_children();
        tree.step(1.0 / 60.0);
        auto boxes = row(6);
        std::vector<uint32_t> laid_before;
        const auto frame = [&] {
            render();
            const FrameData f = renderer.frame();
            std::vector<uint32_t> laid;
            for (const CachedLayer& l : f.layers) {
                laid.push_back(l.slot);
                const bool kept =
                    std::find(laid_before.begin(), laid_before.end(), l.slot) != laid_before.end();
                EXPECT_TRUE(l.redraw || kept) << "picture " << l.slot << " laid without being drawn";
            }
            laid_before = laid;
        };
        for (int i = 0; i < 4; ++i) frame();
        ASSERT_EQ(renderer.stats().pictures, 1);
        c.away(boxes[2]);
        frame();
        c.back(boxes[2]);
        for (int i = 0; i < 4; ++i) frame();
        EXPECT_EQ(renderer.stats().pictures, 1) << "the row is one picture again";
    }
}

// A plain quad over much of the window (a dimmer) is drawn as it is: in a picture it would stretch
// the picture over the whole window.
TEST_F(StillPictureTest, AWideQuadStaysOutOfPictures) {
    row(3);
    root()->make_child<Box>(0.9f, Rect2{0, 0, 640, 360});
    for (int i = 0; i < 4; ++i) render();
    EXPECT_EQ(renderer.stats().pictures, 1);
    EXPECT_EQ(renderer.stats().pictured_items, 3);
    const FrameData f = renderer.frame();
    ASSERT_EQ(f.layers.size(), 1u);
    EXPECT_LT(f.layers[0].rect.w, 640);
}

}  // namespace
}  // namespace qv
