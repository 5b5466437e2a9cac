#include "platform/scene/tween_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/render/node2d.h"
#include "platform/render/shader_material.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/control.h"

namespace qv {
namespace {

// One helper per row: what it starts a tween on, and the value it reads back halfway and at the end.
struct HelperCase {
    const char* what;
    std::function<void(Tween&, Node2D*)> start;
    std::function<float(const Node2D&)> read;
    float halfway;
    float end;
};

TEST(TweenHelpers, EachPropertyMovesFromItsValueToTheTarget) {
    const HelperCase cases[] = {
        {"position", [](Tween& t, Node2D* n) { tween_position(t, n, {100.0f, 0.0f}, 1.0); },
         [](const Node2D& n) { return n.position().x; }, 50.0f, 100.0f},
        {"scale", [](Tween& t, Node2D* n) { tween_scale(t, n, {3.0f, 3.0f}, 1.0); },
         [](const Node2D& n) { return n.scale().y; }, 2.0f, 3.0f},
        {"rotation", [](Tween& t, Node2D* n) { tween_rotation(t, n, 2.0f, 1.0); },
         [](const Node2D& n) { return n.rotation(); }, 1.0f, 2.0f},
        {"modulate", [](Tween& t, Node2D* n) { tween_modulate(t, n, Color(0.0f, 0.0f, 0.0f, 1.0f), 1.0); },
         [](const Node2D& n) { return n.modulate().g; }, 0.5f, 0.0f},
        {"alpha", [](Tween& t, Node2D* n) { tween_alpha(t, n, 0.0f, 1.0); },
         [](const Node2D& n) { return n.modulate().a + n.modulate().r; }, 1.5f, 1.0f},  // red untouched
        {"shader parameter", [](Tween& t, Node2D* n) { tween_shader_parameter(t, n, "glow", 4.0f, 1.0); },
         [](const Node2D& n) { return std::get<float>(*n.material()->get_shader_parameter("glow")); }, 2.0f,
         4.0f},
    };
    for (const auto& c : cases) {
        SceneTree tree;
        auto* owner = tree.root()->make_child<Node>("Owner");
        auto* n = tree.root()->make_child<Node2D>();
        n->set_material(std::make_shared<ShaderMaterial>());
        c.start(*owner->create_tween(), n);
        tree.step(0.5);
        EXPECT_NEAR(c.read(*n), c.halfway, 1e-4) << c.what;
        tree.step(0.6);
        EXPECT_NEAR(c.read(*n), c.end, 1e-4) << c.what;
    }
}

TEST(TweenHelpers, ControlsTakeTheSameHelpers) {
    SceneTree tree;
    auto* c = tree.root()->make_child<Control>();
    Tween* t = c->create_tween();
    tween_position(*t, c, {0.0f, 40.0f}, 0.2);
    tween_alpha(t->parallel(), c, 0.0f, 0.2);
    tree.step(0.25);
    EXPECT_NEAR(c->position().y, 40.0f, 1e-4);
    EXPECT_NEAR(c->modulate().a, 0.0f, 1e-4);
}

// A tween owned by one node moving another: freeing the moved node ends that step quietly and the
// tween goes on with the rest.
TEST(TweenHelpers, FreedTargetEndsItsStepQuietly) {
    SceneTree tree;
    auto* owner = tree.root()->make_child<Node>("Owner");
    auto* target = tree.root()->make_child<Node2D>();
    WeakRef<Node2D> target_ref(target);
    Tween* t = owner->create_tween();
    tween_position(*t, target, {100.0f, 0.0f}, 1.0);
    std::vector<std::string> events;
    t->tween_callback([&] { events.push_back("next step"); });
    t->finished.connect(owner, [&] { events.push_back("finished"); });
    tree.step(0.5);
    EXPECT_NEAR(target->position().x, 50.0f, 1e-4);

    tree.root()->remove_child(target).reset();
    ASSERT_FALSE(target_ref.valid());
    tree.step(0.1);
    tree.step(0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"next step", "finished"}));
}

// The plain property step names its target the same way.
TEST(TweenHelpers, WatchedPropertyStepIsNeverCalledAfterItsTargetIsFreed) {
    SceneTree tree;
    auto* owner = tree.root()->make_child<Node>("Owner");
    auto* target = tree.root()->make_child<Node2D>();
    int sets = 0;
    Tween* t = owner->create_tween();
    t->tween_property<float>(
        target, [target] { return target->rotation(); },
        [target, &sets](float v) {
            ++sets;
            target->set_rotation(v);
        },
        1.0f, 1.0);
    int finished = 0;
    t->finished.connect(owner, [&] { ++finished; });
    tree.step(0.25);
    const int before = sets;
    EXPECT_GT(before, 0);
    tree.root()->remove_child(target).reset();
    tree.step(0.25);
    tree.step(1.0);  // past the end: no final value either
    EXPECT_EQ(sets, before);
    EXPECT_EQ(finished, 1);  // the tween itself ends as usual (and is let go by the tree)
}

}  // namespace
}  // namespace qv
