/*
 * Checks coroutines that a node runs: start() hands a task to the node, the task suspends on a
 * frame, a timer, a signal, a tween or another task, and tree.step() or an emission resumes it.
 * Results come back through pointers to the test's locals, so those must live as long as the task
 * can still resume. Several coroutines hold a FrameCounter, whose count shows whether a suspended
 * frame was destroyed along with what it waited for.
 */
#include "platform/scene/task.h"

#include <gtest/gtest.h>

#include "platform/scene/node.h"
#include "platform/scene/scene_tree.h"
#include "platform/scene/tween.h"

namespace qv {
namespace {

// Counts live coroutine frames so tests can see that cancelled ones are destroyed.
struct FrameCounter {
    // Shared by every test in the process, so a frame leaked by one test would also upset the
    // counts in later ones.
    static inline int live = 0;
    FrameCounter() { ++live; }
    ~FrameCounter() { --live; }
};

Task wait_frames(int frames, std::vector<std::string>* log) {
    // Lives in the coroutine frame, so its destructor runs both when the body ends and when the
    // frame is destroyed while suspended.
    FrameCounter c;
    for (int i = 0; i < frames; ++i) {
        co_await next_frame();
        log->push_back("frame " + std::to_string(i + 1));
    }
}

TEST(Task, ResumesOnEachNextFrame) {
    SceneTree tree;
    std::vector<std::string> log;
    Node* n = tree.root()->make_child<Node>("N");
    n->start(wait_frames(2, &log));
    EXPECT_TRUE(log.empty());
    tree.step(0.016);
    EXPECT_EQ(log, std::vector<std::string>{"frame 1"});
    tree.step(0.016);
    // One step more than the task waits for: a finished task must add no third line.
    tree.step(0.016);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(FrameCounter::live, 0);
}

TEST(Task, NeverResumesAfterItsNodeIsFreed) {
    SceneTree tree;
    std::vector<std::string> log;
    Node* n = tree.root()->make_child<Node>("N");
    n->start(wait_frames(5, &log));
    tree.step(0.016);
    n->queue_free();
    tree.step(0.016);  // the node lives until the end of this frame
    // Read after the freeing step, because the test leaves open whether the task still gets a turn
    // in that step.
    const size_t at_free = log.size();
    for (int i = 0; i < 5; ++i) tree.step(0.016);
    EXPECT_EQ(log.size(), at_free);
    // The five extra steps would have been enough to finish the loop, so fewer than five lines
    // means the task was really cut off.
    EXPECT_LT(log.size(), 5u);
    EXPECT_EQ(FrameCounter::live, 0);
}

Task wait_seconds(double s, bool* done) {
    FrameCounter c;
    co_await seconds(s);
    *done = true;
}

TEST(Task, ResumesAfterATimer) {
    SceneTree tree;
    bool done = false;
    tree.root()->make_child<Node>("N")->start(wait_seconds(0.4, &done));
    for (int i = 0; i < 24; ++i) tree.step(0.016);  // 0.384 s
    EXPECT_FALSE(done);
    // The 25th step brings the sum to 0.4 s, where rounding could fall on either side; the 26th,
    // at 0.416 s, is clearly past it.
    tree.step(0.016);
    tree.step(0.016);
    EXPECT_TRUE(done);
}

struct Emitter : Node {
    Signal<int> ready_to_play;
};

Task wait_signal(Emitter* e, int* got) {
    FrameCounter c;
    *got = co_await e->ready_to_play;
}

TEST(Task, ResumesOnASignalWithItsValue) {
    SceneTree tree;
    auto* e = tree.root()->make_child<Emitter>();
    int got = 0;
    tree.root()->make_child<Node>("Waiter")->start(wait_signal(e, &got));
    // No step is needed: the waiting task resumes inside emit(), before it returns.
    e->ready_to_play.emit(42);
    EXPECT_EQ(got, 42);
    e->ready_to_play.emit(7);  // one resumption only
    EXPECT_EQ(got, 42);
}

TEST(Task, WhoseEmitterIsFreedNeverResumesAndLeaksNothing) {
    SceneTree tree;
    auto* e = tree.root()->make_child<Emitter>();
    int got = 0;
    Node* waiter = tree.root()->make_child<Node>("Waiter");
    waiter->start(wait_signal(e, &got));
    // The count is 1 before any step, so start() runs the body at once up to its first co_await.
    // The task is therefore already waiting on the signal when the emitter goes.
    EXPECT_EQ(FrameCounter::live, 1);
    e->queue_free();
    tree.step(0.016);
    tree.step(0.016);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(FrameCounter::live, 0);  // destroyed although its owner lives on
    EXPECT_TRUE(waiter->is_inside_tree());
}

Task child_task(std::vector<std::string>* log) {
    co_await next_frame();
    log->push_back("child done");
}

Task parent_task(std::vector<std::string>* log) {
    log->push_back("parent start");
    // The child's end resumes the parent within the same step, so a single step yields all three
    // log lines.
    co_await child_task(log);
    log->push_back("parent resumed");
    Node* self = nullptr;
    (void)self;
}

TEST(Task, AwaitsAnotherTask) {
    SceneTree tree;
    std::vector<std::string> log;
    tree.root()->make_child<Node>("N")->start(parent_task(&log));
    tree.step(0.016);
    EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child done", "parent resumed"}));
}

Task wait_leave(Node* consent, bool* resumed) {
    co_await consent->tree_exited;
    *resumed = true;
}

TEST(Task, ResumesWhenANodeLeavesItsParent) {
    SceneTree tree;
    Node* layer = tree.root()->make_child<Node>("GuardianLayer");
    Node* consent = layer->make_child<Node>("Consent");
    bool resumed = false;
    tree.root()->make_child<Node>("Main")->start(wait_leave(consent, &resumed));
    // The awaited signal belongs to the node being freed, while the task belongs to Main and
    // survives. The body does not use consent again after it resumes.
    consent->queue_free();
    tree.step(0.016);
    EXPECT_TRUE(resumed);
}

Task wait_tween(Node* n, bool* done) {
    Tween* t = n->create_tween();
    // Kept in the coroutine frame, so the tween can write to it by reference while the task is
    // suspended.
    float v = 0;
    t->tween_method<float>([&v](float x) { v = x; }, 0.0f, 1.0f, 0.1);
    co_await t->finished;
    *done = v == 1.0f;
}

TEST(Task, ResumesWhenATweenFinishes) {
    SceneTree tree;
    bool done = false;
    // The object expression is evaluated before the arguments (C++17), so child(0) is the node "N"
    // just made.
    tree.root()->make_child<Node>("N")->start(wait_tween(tree.root()->child(0), &done));
    // Runs 0.16 s for a 0.1 s tween. The task compares with == 1.0f, so the tween has to end
    // exactly on its final value, not near it.
    for (int i = 0; i < 10; ++i) tree.step(0.016);
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace qv
