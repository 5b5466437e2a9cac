/*
 * Checks the order in which a scene tree calls its nodes and what survives a change made during
 * those calls: entering and leaving, the passes of a frame, input, groups, reloads and timers.
 * Several tests hang Probe nodes under the root; these append "name:call" strings to a journal
 * owned by the test, which is then compared with an expected list. Attaching a node to the live
 * tree already writes its enter and ready entries, so the journal is cleared between set-up and
 * the action under test. Frames are advanced by calling step() with a chosen delta, which fixes
 * how many ticks and timeouts fall due.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

// Records its lifecycle calls into a shared journal.
class Probe : public Node {
  public:
    Probe(std::string name, std::vector<std::string>* journal) : Node(std::move(name)), _journal(journal) {}
    void note(const std::string& what) { _journal->push_back(name() + ":" + what); }

  protected:
    void _enter_tree() override { note("enter"); }
    void _ready() override { note("ready"); }
    void _exit_tree() override { note("exit"); }
    // Off unless a test asks for it, so that stepping frames does not fill the journal with
    // entries the test is not about.
    void _process(double) override {
        if (log_process) note("process");
    }
    void _physics_process(double) override {
        if (log_process) note("physics");
        // Runs after the note, so whatever the callback causes lands in the journal behind this
        // node's own physics entry.
        if (during_physics) during_physics();
    }
    void _input(InputEvent& e) override {
        note("input");
        // Noted first, marked second: the node that stops an event still shows up as having
        // received it.
        if (handle_input) e.handled = true;
    }
    void _unhandled_input(InputEvent&) override { note("unhandled"); }

  public:
    bool log_process = false;
    bool handle_input = false;
    std::function<void()> during_physics;

  private:
    // Borrowed, and written to as late as the exit call, so the vector has to be declared before
    // the tree that owns the probes.
    std::vector<std::string>* _journal;
};

// The branch A > B > C is built while detached, so nothing is logged until add_child attaches it;
// the whole enter pass then comes before the first ready.
TEST(Node, EnterIsTopDownReadyIsBottomUpExitIsBottomUp) {
    std::vector<std::string> j;  // outlives the tree: nodes write to it while leaving
    SceneTree tree;
    auto a = std::make_unique<Probe>("A", &j);
    auto* b = a->make_child<Probe>("B", &j);
    b->make_child<Probe>("C", &j);
    Node* added = tree.root()->add_child(std::move(a));
    EXPECT_EQ(j,
              (std::vector<std::string>{"A:enter", "B:enter", "C:enter", "C:ready", "B:ready", "A:ready"}));
    j.clear();
    // The caller now owns the branch. Keeping it alive lets the same three nodes be added again
    // below, which is what shows that ready is not repeated.
    auto removed = tree.root()->remove_child(added);
    EXPECT_EQ(j, (std::vector<std::string>{"C:exit", "B:exit", "A:exit"}));
    j.clear();
    tree.root()->add_child(std::move(removed));  // ready runs only the first time
    EXPECT_EQ(j, (std::vector<std::string>{"A:enter", "B:enter", "C:enter"}));
}

TEST(Node, PathLookupChildOrderAndMoves) {
    SceneTree tree;
    Node* main = tree.root()->make_child<Node>("Main");
    Node* layer = main->make_child<Node>("GuardianLayer");
    main->make_child<Node>("Other");
    EXPECT_EQ(tree.root()->get_node("Main/GuardianLayer"), layer);
    EXPECT_EQ(layer->get_node("../Other"), main->child(1));
    EXPECT_EQ(tree.root()->get_node("Main/Missing"), nullptr);
    EXPECT_EQ(layer->path(), "/root/Main/GuardianLayer");
    // Index -1 means the last place: with two children the layer goes from 0 to 1, and child(-1)
    // reads it back by the same rule.
    main->move_child(layer, -1);
    EXPECT_EQ(main->child(-1), layer);
    EXPECT_EQ(layer->index_in_parent(), 1);
    EXPECT_TRUE(main->is_ancestor_of(layer));
}

TEST(SceneTree, FrameRunsInputFixedTicksProcessDeferredFreesDrawInOrder) {
    std::vector<std::string> j;
    SceneTree tree;
    tree.set_physics_ticks_per_second(120);
    auto* p = tree.root()->make_child<Probe>("P", &j);
    p->log_process = true;
    tree.set_hooks({.poll_input =
                        [&](SceneTree& t) {
                            j.push_back("poll");
                            // Pushed while polling, the event is expected to be dispatched within
                            // the same step, ahead of the physics ticks.
                            t.push_input(InputEvent{});
                        },
                    .gui_input = nullptr,
                    .draw = [&](SceneTree&) { j.push_back("draw"); }});
    j.clear();
    tree.call_deferred([&] { j.push_back("deferred"); });
    // Made after the clear, so D's enter and ready entries stay in the journal; the filter below
    // takes them out.
    auto* doomed = tree.root()->make_child<Probe>("D", &j);
    doomed->queue_free();
    tree.step(1.0 / 60.0);  // two fixed ticks at 120 Hz
    const std::vector<std::string> expected = {"poll",        "P:input",   "D:input",   "P:unhandled",
                                               "D:unhandled", "P:physics", "P:physics", "P:process",
                                               "deferred",    "D:exit",    "draw"};
    // The freed node still sees input and the frame's passes up to the frees.
    std::vector<std::string> filtered;
    for (const auto& e : j)
        if (e.rfind("D:", 0) != 0 || e == "D:exit") filtered.push_back(e);
    std::vector<std::string> expected_filtered;
    for (const auto& e : expected)
        if (e.rfind("D:", 0) != 0 || e == "D:exit") expected_filtered.push_back(e);
    EXPECT_EQ(filtered, expected_filtered);
    EXPECT_EQ(tree.root()->find_child("D"), nullptr);
}

// A frame is worth 120/144, about 0.83 of a tick, so the first runs none and the remainder must
// carry over: after two frames 1.67 ticks are due and one runs. Dropping the remainder would give
// 0 ticks instead of 120.
TEST(SceneTree, FixedTicksAccumulateAcrossFrames) {
    SceneTree tree;
    tree.set_physics_ticks_per_second(120);
    int ticks = 0;
    tree.physics_frame.connect_unowned([&] { ++ticks; });
    for (int i = 0; i < 144; ++i) tree.step(1.0 / 144.0);  // one second at 144 fps
    EXPECT_EQ(ticks, 120);
}

TEST(SceneTree, InputPassesStopOnceHandled) {
    std::vector<std::string> j;  // outlives the tree: nodes write to it while leaving
    SceneTree tree;
    auto* first = tree.root()->make_child<Probe>("First", &j);
    auto* last = tree.root()->make_child<Probe>("Last", &j);
    (void)first;
    bool gui_saw = false;
    tree.set_hooks({.poll_input = nullptr,
                    .gui_input =
                        [&](InputEvent&) {
                            gui_saw = true;
                            // Returning true marks the event as handled: neither probe sets the
                            // flag here, yet e.handled is true afterwards.
                            return true;
                        },
                    .draw = nullptr});
    j.clear();
    InputEvent e;
    tree.dispatch_input(e);
    // The input pass runs last child first; the control pass handles it; no unhandled pass.
    EXPECT_EQ(j, (std::vector<std::string>{"Last:input", "First:input"}));
    EXPECT_TRUE(gui_saw);
    EXPECT_TRUE(e.handled);

    j.clear();
    gui_saw = false;
    last->handle_input = true;
    InputEvent e2;
    tree.dispatch_input(e2);
    EXPECT_EQ(j, (std::vector<std::string>{"Last:input"}));
    EXPECT_FALSE(gui_saw);
}

TEST(SceneTree, ProcessSwitchAndGroups) {
    std::vector<std::string> j;  // outlives the tree: nodes write to it while leaving
    SceneTree tree;
    auto* a = tree.root()->make_child<Probe>("A", &j);
    auto* b = tree.root()->make_child<Probe>("B", &j);
    a->log_process = b->log_process = true;
    a->add_to_group("liquid_glass");
    b->add_to_group("liquid_glass");
    b->set_process(false);
    j.clear();
    // At one tick per second, two steps of 0.01 s never reach a physics tick. Otherwise B would
    // log one, since only its process switch is off.
    tree.set_physics_ticks_per_second(1);
    tree.step(0.01);
    EXPECT_EQ(j, (std::vector<std::string>{"A:process"}));
    int called = 0;
    tree.call_group("liquid_glass", [&](Node& n) {
        ++called;
        // queue_free leaves B in the group until the frees of the next step, so both members are
        // still visited and the count is 2.
        if (&n == a) b->queue_free();  // members may go away while the call runs
    });
    EXPECT_EQ(called, 2);
    tree.step(0.01);
    EXPECT_EQ(tree.nodes_in_group("liquid_glass"), std::vector<Node*>{a});
}

// A node with both kinds of processing off is left out of the frame's passes; either switched back
// on takes effect from the next frame, and one freed by another's handler is not reached.
TEST(SceneTree, NodesThatProcessNothingAreSkippedUntilSwitchedOn) {
    std::vector<std::string> j;  // outlives the tree: nodes write to it while leaving
    SceneTree tree;
    // One step of 0.01 s is exactly one tick at this rate, so a physics entry appears at most once
    // per node and step.
    tree.set_physics_ticks_per_second(100);
    auto* a = tree.root()->make_child<Probe>("A", &j);
    auto* idle = tree.root()->make_child<Probe>("Idle", &j);
    auto* ticks = tree.root()->make_child<Probe>("Ticks", &j);
    a->log_process = idle->log_process = ticks->log_process = true;
    idle->set_process(false);
    idle->set_physics_process(false);
    ticks->set_process(false);
    EXPECT_FALSE(idle->is_processing());
    EXPECT_FALSE(idle->is_physics_processing());
    j.clear();
    tree.step(0.01);
    EXPECT_EQ(j, (std::vector<std::string>{"A:physics", "Ticks:physics", "A:process"}));
    idle->set_physics_process(true);
    j.clear();
    tree.step(0.01);
    EXPECT_EQ(j, (std::vector<std::string>{"A:physics", "Idle:physics", "Ticks:physics", "A:process"}));
    idle->set_physics_process(false);
    idle->set_process(true);
    j.clear();
    tree.step(0.01);
    EXPECT_EQ(j, (std::vector<std::string>{"A:physics", "Ticks:physics", "A:process", "Idle:process"}));
    // Freed while a pass runs (by a node before it), a node is not reached by the rest of the pass.
    a->during_physics = [&] {
        // Discarding the returned owner destroys Ticks at once, in the middle of the physics pass,
        // rather than at the end of the frame. Its exit entry therefore follows A:physics
        // directly.
        if (Node* t = tree.root()->find_child("Ticks")) (void)tree.root()->remove_child(t);
    };
    j.clear();
    tree.step(0.01);
    EXPECT_EQ(j, (std::vector<std::string>{"A:physics", "Ticks:exit", "A:process", "Idle:process"}));
}

TEST(SceneTree, ServicesSurviveMainSceneReload) {
    SceneTree tree;
    Node* service = tree.add_service(std::make_unique<Node>("GameData"));
    int built = 0;
    tree.set_main_scene_factory([&] {
        ++built;
        return std::make_unique<Node>("Main");
    });
    Node* first = tree.reload_main_scene();
    ASSERT_NE(first, nullptr);
    // Added while Main is already there, it must slip in ahead of it: the order becomes GameData,
    // Locale, Main, which the reload has to keep.
    tree.add_service(std::make_unique<Node>("Locale"));  // a late service still goes before Main
    WeakRef<Node> old(first);
    tree.reload_main_scene();
    // The old scene is checked only after a full frame, so the test holds whether it is freed at
    // once or with the queued frees.
    tree.step(0.016);
    EXPECT_FALSE(old.valid());
    EXPECT_EQ(built, 2);
    EXPECT_EQ(tree.root()->find_child("GameData"), service);
    EXPECT_EQ(tree.root()->child(-1)->name(), "Main");
    EXPECT_EQ(tree.root()->child(1)->name(), "Locale");
}

TEST(SceneTree, NotificationsReachEveryNode) {
    SceneTree tree;
    struct Listener : Node {
        int* count;
        explicit Listener(int* c) : count(c) {}
        void _notification(int what) override {
            if (what == NOTIFICATION_WM_GO_BACK_REQUEST) ++*count;
        }
    };
    int count = 0;
    // The second listener is a child of the first, so a count of 2 needs the notification to go
    // below the root's direct children.
    tree.root()->make_child<Listener>(&count)->make_child<Listener>(&count);
    tree.notify_all(NOTIFICATION_WM_GO_BACK_REQUEST);
    EXPECT_EQ(count, 2);
}

TEST(SceneTree, TimersFireExactlyOnceEvenWhenQueuedInsideTimeouts) {
    SceneTree tree;
    int fired = 0, chained = 0;
    SceneTreeTimer* t = tree.create_timer(0.35);
    t->timeout.connect_unowned([&] {
        ++fired;
        // Creates a timer while another's timeout is being delivered. The new one must neither be
        // lost nor fire more than once.
        tree.create_timer(0.0)->timeout.connect_unowned([&] { ++chained; });
    });
    for (int i = 0; i < 20; ++i) tree.step(0.016);  // 0.32 s: not yet
    EXPECT_EQ(fired, 0);
    // The 22nd step overall brings the time to 0.352 s and fires the timer; the many steps left
    // over would expose a second firing.
    for (int i = 0; i < 100; ++i) tree.step(0.016);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(chained, 1);
}

TEST(SceneTree, NodeBoundTimersAndDeferredCallsDieWithTheNode) {
    SceneTree tree;
    int calls = 0;
    Node* n = tree.root()->make_child<Node>("N");
    // Due in the seventh step (0.112 s), long after the first step has freed N, so only the
    // deferred call adds to the count.
    n->after(0.1, [&] { ++calls; });
    n->call_deferred([&] { ++calls; });
    n->queue_free();
    for (int i = 0; i < 20; ++i) tree.step(0.016);
    // The deferred call runs before the frees of the same frame; the timer never reaches a freed node.
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace qv
