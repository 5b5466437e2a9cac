// Lifecycle handlers that change the tree around the node they are called for: view pools reclaim
// nodes from their exit handlers, screens move or free them from enter and ready handlers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/node.h"
#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

enum class Hook { TreeEntered, Ready, TreeExiting, TreeExited };
enum class Action { RemoveAndKeep, RemoveAndFree, MoveToOtherParent, Reorder, QueueFree, FreeParent };

const char* hook_name(Hook h) {
    switch (h) {
        case Hook::TreeEntered: return "tree_entered";
        case Hook::Ready: return "ready";
        case Hook::TreeExiting: return "tree_exiting";
        case Hook::TreeExited: return "tree_exited";
    }
    return "?";
}

const char* action_name(Action a) {
    switch (a) {
        case Action::RemoveAndKeep: return "RemoveAndKeep";
        case Action::RemoveAndFree: return "RemoveAndFree";
        case Action::MoveToOtherParent: return "MoveToOtherParent";
        case Action::Reorder: return "Reorder";
        case Action::QueueFree: return "QueueFree";
        case Action::FreeParent: return "FreeParent";
    }
    return "?";
}

Signal<>& signal_of(Node& n, Hook h) {
    switch (h) {
        case Hook::TreeEntered: return n.tree_entered;
        case Hook::Ready: return n.ready;
        case Hook::TreeExiting: return n.tree_exiting;
        case Hook::TreeExited: return n.tree_exited;
    }
    return n.ready;
}

bool is_exit_hook(Hook h) { return h == Hook::TreeExiting || h == Hook::TreeExited; }

// Every node reachable from the top is inside the tree, and every node below one outside is outside.
void expect_consistent(const Node& n, bool inside) {
    EXPECT_EQ(n.is_inside_tree(), inside) << n.path();
    for (const auto& c : n.children()) {
        EXPECT_EQ(c->parent(), &n);
        expect_consistent(*c, inside);
    }
}

struct Scene {
    SceneTree tree;
    Node* parent = nullptr;  // P, holding X (with a grandchild G) next to a sibling S
    Node* other = nullptr;   // Q, another parent in the tree
    std::unique_ptr<Node> kept;  // what a handler took and kept
    std::unique_ptr<Node> taken_parent;

    Scene() {
        parent = tree.root()->add_child(std::make_unique<Node>("P"));
        other = tree.root()->add_child(std::make_unique<Node>("Q"));
        parent->add_child(std::make_unique<Node>("S"));
    }

    void act(Action a, Node* x) {
        switch (a) {
            case Action::RemoveAndKeep: kept = x->parent()->remove_child(x); break;
            case Action::RemoveAndFree: x->parent()->remove_child(x).reset(); break;
            case Action::MoveToOtherParent: other->add_child(x->parent()->remove_child(x)); break;
            case Action::Reorder: x->parent()->move_child(x, 0); break;
            case Action::QueueFree: x->queue_free(); break;
            case Action::FreeParent: {
                Node* p = x->parent();
                if (p && p->parent()) p->parent()->remove_child(p).reset();
                break;
            }
        }
    }
};

using Case = std::tuple<Hook, Action>;

class LifecycleReentrancy : public ::testing::TestWithParam<Case> {};

TEST_P(LifecycleReentrancy, TreeStaysWholeAndNothingIsUsedAfterFree) {
    const auto [hook, action] = GetParam();
    Scene s;
    auto x_owned = std::make_unique<Node>("X");
    Node* x = x_owned.get();
    x->add_child(std::make_unique<Node>("G"));
    WeakRef<Node> x_ref(x);
    int calls = 0;
    signal_of(*x, hook).connect(x, [&] {
        ++calls;
        s.act(action, x);
    }, CONNECT_ONE_SHOT);

    Node* added = s.parent->add_child(std::move(x_owned));
    std::unique_ptr<Node> outer;  // what the outer removal handed back
    if (is_exit_hook(hook) && x_ref) {
        if (Node* p = x->parent()) outer = p->remove_child(x);
    }
    ASSERT_EQ(calls, 1);
    s.tree.step(1.0 / 60.0);  // queued frees run

    expect_consistent(*s.tree.root(), true);
    if (s.kept) expect_consistent(*s.kept, false);
    if (outer) expect_consistent(*outer, false);

    // Each operation hands the node to one place at most: the tree, the handler or the outer caller.
    if (x_ref) {
        const bool in_tree = x->is_inside_tree();
        const int owners = (in_tree ? 1 : 0) + (s.kept.get() == x ? 1 : 0) + (outer.get() == x ? 1 : 0);
        EXPECT_EQ(owners, 1);
    }
    switch (action) {
        case Action::RemoveAndKeep:
            EXPECT_EQ(s.kept.get(), x_ref.get());
            EXPECT_TRUE(x_ref.valid());
            EXPECT_EQ(outer, nullptr);
            break;
        case Action::RemoveAndFree:
        case Action::FreeParent:
            EXPECT_FALSE(x_ref.valid());
            if (!is_exit_hook(hook)) {
                EXPECT_EQ(added, nullptr);
            }
            break;
        case Action::MoveToOtherParent:
            ASSERT_TRUE(x_ref.valid());
            EXPECT_EQ(x->parent(), s.other);
            EXPECT_TRUE(x->is_inside_tree());
            EXPECT_EQ(outer, nullptr);
            break;
        case Action::Reorder:
            ASSERT_TRUE(x_ref.valid());
            if (is_exit_hook(hook)) {
                EXPECT_EQ(outer.get(), x);  // reordering does not take the node away
            } else {
                EXPECT_EQ(s.parent->child(0), x);
            }
            break;
        case Action::QueueFree:
            // Inside the tree it is freed at the end of the frame; handed out, the caller owns it.
            if (!is_exit_hook(hook)) {
                EXPECT_FALSE(x_ref.valid());
            }
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryHandlerEveryChange, LifecycleReentrancy,
    ::testing::Combine(::testing::Values(Hook::TreeEntered, Hook::Ready, Hook::TreeExiting, Hook::TreeExited),
                       ::testing::Values(Action::RemoveAndKeep, Action::RemoveAndFree,
                                         Action::MoveToOtherParent, Action::Reorder, Action::QueueFree,
                                         Action::FreeParent)),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(hook_name(std::get<0>(info.param))) + "_" + action_name(std::get<1>(info.param));
    });

// A child's handler that removes a sibling still waiting for its turn: the sibling is skipped, not
// visited after it left, and every node still in the tree has entered it and become ready.
TEST(NodeReentrancy, SiblingRemovedByAnEarlierSiblingsHandler) {
    SceneTree tree;
    auto p = std::make_unique<Node>("P");
    Node* a = p->add_child(std::make_unique<Node>("A"));
    Node* b = p->add_child(std::make_unique<Node>("B"));
    Node* c = p->add_child(std::make_unique<Node>("C"));
    std::unique_ptr<Node> kept;
    int c_ready = 0;
    c->ready.connect(c, [&] { ++c_ready; });
    a->ready.connect(a, [&] { kept = a->parent()->remove_child(b); }, CONNECT_ONE_SHOT);
    Node* added = tree.root()->add_child(std::move(p));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(kept.get(), b);
    EXPECT_FALSE(b->is_inside_tree());
    EXPECT_EQ(c_ready, 1);
    expect_consistent(*tree.root(), true);

    // Leaving: the last child's exit handler frees the first one before its turn.
    c->tree_exiting.connect(c, [&] { added->remove_child(a).reset(); }, CONNECT_ONE_SHOT);
    auto out = tree.root()->remove_child(added);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->child_count(), 1);
    expect_consistent(*out, false);
}

// Removed from its exit handler and put straight back: the handler's placement wins.
TEST(NodeReentrancy, PutBackFromTreeExitedStaysInTheTree) {
    SceneTree tree;
    Node* p = tree.root()->add_child(std::make_unique<Node>("P"));
    Node* x = p->add_child(std::make_unique<Node>("X"));
    int entered = 0;
    x->tree_entered.connect(x, [&] { ++entered; });
    x->tree_exited.connect(x, [&] { p->add_child(p->remove_child(x)); }, CONNECT_ONE_SHOT);
    EXPECT_EQ(p->remove_child(x), nullptr);
    EXPECT_EQ(x->parent(), p);
    EXPECT_TRUE(x->is_inside_tree());
    EXPECT_EQ(entered, 1);
    expect_consistent(*tree.root(), true);
}

}  // namespace
}  // namespace qv
