/*
 * Checks when a signal calls its handlers, in what order, and when it must not call them. Each
 * case connects lambdas that write to locals, emits, and then reads the locals. A handler is tied
 * either to an owner, whose death ends the connection, or to nothing through connect_unowned().
 * The last two cases need a SceneTree, because queued frees and deferred calls wait for
 * tree.step().
 */
#include "platform/scene/signal.h"

#include <gtest/gtest.h>

#include "platform/scene/node.h"
#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

// A connection without an owner is never made by accident: neither by leaving the owner out nor by
// passing a null one.
template <class S>
concept ConnectsWithoutOwner = requires(S s) { s.connect([] {}); };
template <class S>
concept ConnectsToNullOwner = requires(S s) { s.connect(nullptr, [] {}); };
// S has to be a template parameter in these concepts: an invalid expression turns a requires false
// only when it depends on one, and would otherwise stop the build. The valid call below can name
// Signal<> directly.
static_assert(!ConnectsWithoutOwner<Signal<>>);
static_assert(!ConnectsToNullOwner<Signal<>>);
static_assert(requires(Signal<> s) { s.connect_unowned([] {}); });

TEST(Signal, DeliversSynchronouslyWithArguments) {
    Signal<int, std::string> s;
    int got = 0;
    std::string text;
    s.connect_unowned([&](int v, std::string t) {
        got = v;
        text = std::move(t);
    });
    s.emit(7, "seven");
    EXPECT_EQ(got, 7);
    EXPECT_EQ(text, "seven");
}

TEST(Signal, NeverCallsAFreedOwner) {
    Signal<> s;
    int calls = 0;
    auto owner = std::make_unique<Object>();
    s.connect(owner.get(), [&] { ++calls; });
    s.emit();
    owner.reset();
    s.emit();
    EXPECT_EQ(calls, 1);
    // The dead owner's connection is dropped from the count too, not merely skipped.
    EXPECT_EQ(s.connection_count(), 0u);
}

TEST(Signal, OneShotAndDisconnect) {
    Signal<> s;
    int once = 0, many = 0;
    // Three emissions follow: the one-shot handler runs in the first, the other in the first two,
    // since it is disconnected before the third.
    s.connect_unowned([&] { ++once; }, CONNECT_ONE_SHOT);
    Connection c = s.connect_unowned([&] { ++many; });
    s.emit();
    s.emit();
    c.disconnect();
    s.emit();
    EXPECT_EQ(once, 1);
    EXPECT_EQ(many, 2);
    EXPECT_FALSE(c.connected());
}

TEST(Signal, ChangesFromInsideAHandlerAreSafe) {
    Signal<> s;
    std::vector<int> order;
    // Declared before the first handler so that the handler can capture it, and assigned
    // afterwards; the handler reads it only during emit().
    Connection second;
    s.connect_unowned([&] {
        order.push_back(1);
        second.disconnect();                     // a later handler removed mid-emission is skipped
        s.connect_unowned([&] { order.push_back(9); });  // a new one waits for the next emission
    });
    second = s.connect_unowned([&] { order.push_back(2); });
    s.connect_unowned([&] { order.push_back(3); });
    s.emit();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST(Signal, EmitterDestroyedByItsOwnHandler) {
    struct Holder {
        Signal<> done;
    };
    auto holder = std::make_unique<Holder>();
    int after = 0;
    // The handler destroys the signal while its emit() is still on the stack, so emit() may not
    // touch the signal once a handler has returned without knowing it still exists.
    holder->done.connect_unowned([&] { holder.reset(); });
    holder->done.connect_unowned([&] { ++after; });  // the signal is gone: no further deliveries
    holder->done.emit();
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(after, 0);
}

TEST(Signal, RecursiveEmission) {
    Signal<int> s;
    int depth_seen = 0;
    s.connect_unowned([&](int d) {
        depth_seen = std::max(depth_seen, d);
        // Emits 2 and 3 from within the outer call; at 3 the recursion stops.
        if (d < 3) s.emit(d + 1);
    });
    s.emit(1);
    EXPECT_EQ(depth_seen, 3);
}

TEST(Signal, NodeQueuedForFreeStaysValidDuringItsLastSignal) {
    SceneTree tree;
    Node* n = tree.root()->make_child<Node>("Modal");
    Signal<> closed;
    bool name_readable = false;
    closed.connect(n, [&] {
        n->queue_free();
        name_readable = n->name() == "Modal";
    });
    // Has no owner, so it runs after the node was queued and shows that the node outlives the
    // whole emission, not just its own handler.
    closed.connect_unowned([&] { name_readable = name_readable && n->name() == "Modal"; });
    closed.emit();
    EXPECT_TRUE(name_readable);
    tree.step(0.016);
    EXPECT_EQ(tree.root()->find_child("Modal"), nullptr);
}

TEST(Signal, DeferredConnectionRunsAtEndOfFrameUnlessOwnerFreed) {
    SceneTree tree;
    Signal<int> s;
    int got = 0;
    Node* keeper = tree.root()->make_child<Node>("K");
    Node* goner = tree.root()->make_child<Node>("G");
    s.connect(
        keeper, [&](int v) { got += v; }, CONNECT_DEFERRED);
    s.connect(
        goner, [&](int v) { got += 100 * v; }, CONNECT_DEFERRED);
    s.emit(2);
    EXPECT_EQ(got, 0);
    // Destroys the node at once, between the emission and the end of the frame. Had its queued
    // call still run, got would be 2 + 200 = 202 instead of 2.
    tree.root()->remove_child(goner).reset();
    tree.step(0.016);
    EXPECT_EQ(got, 2);
}

}  // namespace
}  // namespace qv
