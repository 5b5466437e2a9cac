// The renderer keeps what its walk found in subtrees that did not change: every change that can
// alter what is drawn must show in the next frame exactly as a walk from scratch draws it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/render/canvas_layer.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/node2d.h"
#include "platform/render/sprite2d.h"
#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

// A rect whose red channel names it; textured when given a texture, a disc in it when given a
// radius (its soft edge depends on the raster), nothing when emptied.
class Box : public Node2D {
  public:
    explicit Box(float id) : Node2D("Box"), id(id) {}
    float id;
    Rect2 rect{0, 0, 10, 10};
    float radius = 0.0f;
    bool empty = false;
    std::shared_ptr<Texture> texture;

  protected:
    void _draw(DrawList& list) override {
        if (empty) return;
        if (radius > 0.0f)
            list.draw_circle(rect.position + rect.size * 0.5f, radius, {id, 1, 1});
        else if (texture)
            list.draw_texture_rect(texture, rect, false, {id, 1, 1});
        else
            list.draw_rect(rect, {id, 1, 1});
    }
};

// Layers, plain nodes, clips, a material, a sprite and a run of identical items (drawn as instances).
struct Scene {
    SceneTree tree;
    Box *a, *a1, *a2, *a21, *clip, *c1, *m, *l1, *p1;
    Node2D* run;
    Sprite2D* sprite;
    CanvasLayer* layer;
    std::shared_ptr<Texture> tex = Texture::create(4, 4);
    std::shared_ptr<Texture> other_tex = Texture::create(8, 8);
    std::shared_ptr<ShaderMaterial> mat = std::make_shared<ShaderMaterial>(
        Shader::from_code("tint", "uniform float k; vec4 shade(vec4 c) { return c * k; }"));
    std::function<void(Scene&)> each_frame;  // a change that goes on, made before every frame

    Scene() {
        Node* root = tree.root();
        a = root->make_child<Box>(0.1f);
        a->set_position({20, 20});
        a1 = a->make_child<Box>(0.2f);
        a1->texture = tex;
        a1->set_position({5, 0});
        a2 = a->make_child<Box>(0.3f);
        a21 = a2->make_child<Box>(0.35f);
        a21->set_position({0, 12});
        run = root->make_child<Node2D>("Run");
        // Long enough to go out as instances even though the batch before could take it.
        for (int i = 0; i < 40; ++i) run->make_child<Box>(0.5f)->set_position({12.0f * i, 100});
        auto* plain = root->make_child<Node>("Plain");
        p1 = plain->make_child<Box>(0.6f);
        layer = root->make_child<CanvasLayer>("Layer", 2);
        l1 = layer->make_child<Box>(0.7f);
        l1->make_child<Box>(0.75f)->set_position({3, 3});
        clip = root->make_child<Box>(0.8f);
        clip->set_position({200, 50});
        clip->set_clip_rect(Rect2{0, 0, 6, 6});
        c1 = clip->make_child<Box>(0.85f);
        c1->set_position({2, 2});
        m = root->make_child<Box>(0.9f);
        m->set_material(mat);
        sprite = root->make_child<Sprite2D>();
        sprite->set_texture(tex);
        sprite->set_position({300, 200});
    }
};

struct Frame {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<RenderBatch> batches;
    std::vector<RenderInstance> instances;
};

Frame build(CanvasRenderer& r, Scene& s) {
    r.build(s.tree.root(), 640, 360);
    const FrameData f = r.frame();
    return {{f.vertices.begin(), f.vertices.end()},
            {f.indices.begin(), f.indices.end()},
            {f.batches.begin(), f.batches.end()},
            {f.instances.begin(), f.instances.end()}};
}

void expect_same(const Frame& got, const Frame& want, const std::string& what) {
    ASSERT_EQ(got.vertices.size(), want.vertices.size()) << what;
    for (size_t i = 0; i < got.vertices.size(); ++i) {
        const Vertex &g = got.vertices[i], &w = want.vertices[i];
        ASSERT_TRUE(g.position == w.position && g.uv == w.uv && g.color == w.color)
            << what << ", vertex " << i;
    }
    EXPECT_EQ(got.indices, want.indices) << what;
    ASSERT_EQ(got.batches.size(), want.batches.size()) << what;
    for (size_t i = 0; i < got.batches.size(); ++i) {
        const RenderBatch &g = got.batches[i], &w = want.batches[i];
        EXPECT_TRUE(g.texture == w.texture && g.material == w.material && g.blend == w.blend &&
                    g.filter == w.filter && g.clip == w.clip && g.first_index == w.first_index &&
                    g.index_count == w.index_count && g.first_instance == w.first_instance &&
                    g.instance_count == w.instance_count && g.picture == w.picture)
            << what << ", batch " << i;
    }
    ASSERT_EQ(got.instances.size(), want.instances.size()) << what;
    for (size_t i = 0; i < got.instances.size(); ++i) {
        const RenderInstance &g = got.instances[i], &w = want.instances[i];
        EXPECT_TRUE(g.x == w.x && g.y == w.y && g.origin == w.origin && g.modulate == w.modulate &&
                    g.uv_scale == w.uv_scale && g.uv_offset == w.uv_offset)
            << what << ", instance " << i;
    }
}

struct Mutation {
    const char* name;
    std::function<void(Scene&)> change;
    std::function<void(Scene&)> before = {};  // set up ahead of the frames that are kept
};

const std::vector<Mutation>& mutations() {
    static const std::vector<Mutation> table = {
        {"move a leaf",
         [](Scene& s) {
             s.a1->set_position({7, 1});
         }},
        {"move a parent",
         [](Scene& s) {
             s.a->set_position({30, 25});
         }},
        {"rotate a parent", [](Scene& s) { s.a->set_rotation(0.3f); }},
        {"rotate back onto the grid", [](Scene& s) { s.a->set_rotation(0.0f); },
         [](Scene& s) { s.a->set_rotation(0.3f); }},
        {"rotate a sprite", [](Scene& s) { s.sprite->set_rotation(-0.2f); }},
        {"rotate by a hair", [](Scene& s) { s.a->set_rotation(1e-6f); }},
        {"scale a parent",
         [](Scene& s) {
             s.a->set_scale({2, 2});
         }},
        // A leaf whose soft edge follows the raster, below a parent that moves or scales: recorded
        // again when (only when) its raster changed.
        {"scale a parent of a disc",
         [](Scene& s) {
             s.a->set_scale({1.5f, 1.5f});
         },
         [](Scene& s) { s.a1->radius = 3.0f, s.a1->queue_redraw(); }},
        {"move a parent of a disc",
         [](Scene& s) {
             s.a->set_position({40.25f, 21.5f});
         },
         [](Scene& s) { s.a1->radius = 3.0f, s.a1->queue_redraw(); }},
        // Changes that go on from frame to frame: the leaves below are placed anew from last frame.
        {"keep moving a parent of a disc",
         [](Scene& s) { s.each_frame = [](Scene& t) {
                            t.a->translate({0.25f, 0.375f});
                        }; },
         [](Scene& s) { s.a1->radius = 3.0f, s.a1->queue_redraw(); }},
        {"keep scaling a parent of a disc",
         [](Scene& s) { s.each_frame = [](Scene& t) { t.a->set_scale(t.a->scale() * 1.3f); }; },
         [](Scene& s) { s.a1->radius = 3.0f, s.a1->queue_redraw(); }},
        {"keep turning a parent", [](Scene& s) { s.each_frame = [](Scene& t) { t.a->rotate(0.1f); }; }},
        {"keep fading a parent",
         [](Scene& s) {
             s.each_frame = [](Scene& t) { t.a->set_modulate({1, 0.9f, 1, t.a->modulate().a * 0.5f}); };
         }},
        {"keep blinking a parent",
         [](Scene& s) {
             s.each_frame = [](Scene& t) {
                 t.a->set_modulate({1, 1, 1, t.a->modulate().a > 0.5f ? 0.0f : 1.0f});
             };
         }},
        {"keep moving the run",
         [](Scene& s) { s.each_frame = [](Scene& t) {
                            t.run->translate({0.5f, 0.0f});
                        }; }},
        {"move one of a run",
         [](Scene& s) {
             static_cast<Node2D*>(s.run->child(4))->translate({0, 3});
         }},
        {"drawn again unmarked",  // recorded anew at another raster by another user of the list
         [](Scene& s) {
             auto* box = static_cast<Box*>(s.run->child(4));
             box->radius = 3.0f;
             (void)box->update_draw_list(2.0f);
         },
         [](Scene& s) {
             for (const auto& box : s.run->children()) {
                 static_cast<Box*>(box.get())->radius = 5.0f;
                 static_cast<Box*>(box.get())->queue_redraw();
             }
         }},
        {"hide a leaf", [](Scene& s) { s.a21->hide(); }},
        {"hide a parent", [](Scene& s) { s.a->hide(); }},
        {"show again", [](Scene& s) { s.a2->show(); }, [](Scene& s) { s.a2->hide(); }},
        {"tint a parent",
         [](Scene& s) {
             s.a->set_modulate({1, 0.5f, 0.5f, 1});
         }},
        {"tint a parent clear",
         [](Scene& s) {
             s.a->set_modulate({1, 1, 1, 0});
         }},
        {"tint itself",
         [](Scene& s) {
             s.a2->set_self_modulate({0.2f, 1, 1, 1});
         }},
        {"reparent", [](Scene& s) { s.run->add_child(s.a2->remove_child(s.a21)); }},
        {"reparent in place", [](Scene& s) { s.a->add_child(s.a2->remove_child(s.a21)); }},
        {"z index", [](Scene& s) { s.a1->set_z_index(3); }},
        {"z of a parent", [](Scene& s) { s.a2->set_z_index(-2); }},
        {"z not relative", [](Scene& s) { s.a21->set_z_as_relative(false); },
         [](Scene& s) { s.a21->set_z_index(1); }},
        {"behind parent", [](Scene& s) { s.a21->set_show_behind_parent(true); }},
        {"tree order", [](Scene& s) { s.tree.root()->move_child(s.a, -1); }},
        {"child order", [](Scene& s) { s.a->move_child(s.a2, 0); }},
        {"redraw",
         [](Scene& s) {
             s.a21->rect = {1, 1, 4, 4}, s.a21->queue_redraw();
         }},
        {"redraw to nothing", [](Scene& s) { s.a2->empty = true, s.a2->queue_redraw(); }},
        {"redraw from nothing", [](Scene& s) { s.a2->empty = false, s.a2->queue_redraw(); },
         [](Scene& s) { s.a2->empty = true, s.a2->queue_redraw(); }},
        {"free", [](Scene& s) { s.a2->queue_free(); }},
        {"add a child",
         [](Scene& s) {
             s.a2->make_child<Box>(0.4f)->set_position({1, 30});
         }},
        {"texture version",
         [](Scene& s) {
             const uint8_t px[4] = {255, 0, 0, 255};
             s.tex->update_region(0, 0, 1, 1, px);
         }},
        {"sprite texture", [](Scene& s) { s.sprite->set_texture(s.other_tex); }},
        {"material parameter", [](Scene& s) { s.mat->set_shader_parameter("k", 0.5f); }},
        {"material set", [](Scene& s) { s.a1->set_material(s.mat); }},
        {"material dropped", [](Scene& s) { s.m->set_material(nullptr); }},
        {"blend", [](Scene& s) { s.a1->set_blend_mode(BlendMode::Add); }},
        {"filter", [](Scene& s) { s.a->set_texture_filter(TextureFilter::Nearest); }},
        {"clip moved",
         [](Scene& s) {
             s.clip->set_clip_rect(Rect2{1, 1, 20, 3});
         }},
        {"clip off", [](Scene& s) { s.clip->set_clip_rect(std::nullopt); }},
        {"clip on",
         [](Scene& s) {
             s.a->set_clip_rect(Rect2{0, 0, 8, 8});
         }},
        {"layer offset",
         [](Scene& s) {
             s.layer->set_offset({15, 5});
         }},
        {"layer hidden", [](Scene& s) { s.layer->hide(); }},
        {"layer order", [](Scene& s) { s.layer->set_layer(-1); }},
        {"item below a plain node",
         [](Scene& s) {
             s.p1->set_position({4, 4});
         }},
        {"screen scale",
         [](Scene& s) {
             s.tree.set_screen_transform(Transform2D::make({}, 0, {2, 2}));
         }},
    };
    return table;
}

// Each change alone, and again with the parents redrawing every frame: then their children are
// walked each frame and kept by what they inherit (placement, tints, clip, filter, z), which is
// what the change alters. Each frame is also built by a renderer that never drew before, which
// keeps nothing of any frame (not even the layers' drawing order).
TEST(KeptWalk, EveryChangeDrawsAsAWalkFromScratch) {
    for (const bool churn : {false, true})
        for (const Mutation& mu : mutations()) {
            const std::string name = std::string(mu.name) + (churn ? " (parents redrawing)" : "");
            Scene s;
            CanvasRenderer kept, fresh;
            fresh.set_kept_walk(false);
            // Parents the change may free are let go.
            const std::vector<WeakRef<Box>> parents{s.a, s.a2, s.clip, s.l1};
            const auto frame = [&](const std::string& what) {
                if (s.each_frame) s.each_frame(s);
                if (churn)
                    for (const WeakRef<Box>& parent : parents)
                        if (Box* p = parent.get()) p->queue_redraw();
                // The kept renderer first: it brings the items' drawings up to date for the frame,
                // and a drawing it left behind would show in the fresh walk's.
                const Frame got = build(kept, s);
                const Frame want = build(fresh, s);
                expect_same(got, want, name + ", " + what);
                CanvasRenderer anew;
                anew.set_kept_walk(false);  // (leaves the items' notes to `kept`)
                expect_same(build(anew, s), want, name + ", " + what + ", by a new renderer");
                s.tree.step(1.0 / 60);
            };
            if (mu.before) mu.before(s);
            for (int i = 0; i < 3; ++i) frame("settling");
            ASSERT_GT(kept.stats().kept, 10) << name << ": unchanged subtrees are kept";
            mu.change(s);
            // The frame of the change, the one after (kept from it), and one more.
            for (int i = 0; i < 3; ++i) frame("frame " + std::to_string(i));
        }
}

// Renderers drawing the same tree in turn do not take each other's walks.
TEST(KeptWalk, RenderersSharingATreeStayApart) {
    Scene s;
    CanvasRenderer one, two, fresh;
    fresh.set_kept_walk(false);
    for (int i = 0; i < 6; ++i) {
        const Frame want = build(fresh, s);
        expect_same(build(one, s), want, "one, frame " + std::to_string(i));
        expect_same(build(two, s), want, "two, frame " + std::to_string(i));
        s.a->set_position({20.0f + static_cast<float>(i), 20});
    }
}

// A subtree kept for frames while items before it come and go, then walked again from its parent:
// what its children noted frames ago sits elsewhere now and must not be taken.
TEST(KeptWalk, OldNotesAreNotTakenAfterTheItemsBeforeThemMoved) {
    Scene s;
    CanvasRenderer kept, fresh;
    fresh.set_kept_walk(false);
    for (int i = 0; i < 2; ++i) expect_same(build(kept, s), build(fresh, s), "settling");
    s.tree.root()->add_child_at(std::make_unique<Box>(0.05f), 0);
    for (int i = 0; i < 2; ++i) expect_same(build(kept, s), build(fresh, s), "one more before");
    s.a->set_self_modulate({1, 1, 0.5f, 1});  // its children inherit nothing new
    expect_same(build(kept, s), build(fresh, s), "parent walked again");
}

// Unchanged, everything below the tree's items is kept; a move walks again only the moved subtree.
TEST(KeptWalk, OnlyChangedSubtreesAreWalkedAgain) {
    Scene s;
    CanvasRenderer r;
    for (int i = 0; i < 3; ++i) build(r, s);
    const int steady = r.stats().kept;
    EXPECT_GE(steady, 20);
    s.a->set_position({21, 20});
    build(r, s);
    EXPECT_EQ(r.stats().kept, steady - 4);  // a and its three boxes
    EXPECT_EQ(r.stats().moved, 0);
    // Moving on, a's leaf child, walked last frame, is placed anew from it, as is a2's child; a2
    // has a child and is walked again.
    s.a->set_position({22, 20});
    build(r, s);
    EXPECT_EQ(r.stats().kept, steady - 4);
    EXPECT_EQ(r.stats().moved, 2);
    build(r, s);
    EXPECT_EQ(r.stats().kept, steady);
    EXPECT_EQ(r.stats().moved, 0);
}

}  // namespace
}  // namespace qv
