/*
 * Checks the easing curves as functions of a fraction from 0 to 1, then the tweens that use them.
 * A node creates a tween, the test adds steps to it, and tree.step(delta) moves it on; steps
 * follow one another unless parallel() joins them. The deltas are chosen so that each check falls
 * at a point easy to work out by hand. Getters and setters work on the fields of a small node
 * type, so a value can be read after each step.
 */
#include "platform/scene/tween.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/scene/easing.h"
#include "platform/scene/node.h"
#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

// One point on a curve: the fraction of time t goes in, the fraction of the way covered is
// expected out.
struct CurveCase {
    Trans trans;
    Ease ease;
    double t;
    double expected;
};

TEST(Easing, CurvesMatchTheirKnownValues) {
    // Out mirrors In: Quad Out at 0.5 is 1 - 0.5² = 0.75. InOut squeezes both into half the range:
    // at 0.25 Quad gives 0.5 · 0.5² = 0.125, and at 0.75 the mirror, 0.875. OutIn swaps the
    // halves: Cubic at 0.25 gives 0.5 · (1 - 0.5³) = 0.4375.
    const CurveCase cases[] = {
        {Trans::Linear, Ease::In, 0.3, 0.3},
        {Trans::Linear, Ease::InOut, 0.75, 0.75},
        {Trans::Sine, Ease::In, 0.5, 1.0 - std::cos(M_PI / 4)},
        {Trans::Sine, Ease::Out, 0.5, std::sin(M_PI / 4)},
        {Trans::Quad, Ease::In, 0.5, 0.25},
        {Trans::Quad, Ease::Out, 0.5, 0.75},
        {Trans::Quad, Ease::InOut, 0.25, 0.125},
        {Trans::Quad, Ease::InOut, 0.75, 0.875},
        {Trans::Cubic, Ease::In, 0.5, 0.125},
        {Trans::Cubic, Ease::Out, 0.5, 0.875},
        {Trans::Cubic, Ease::InOut, 0.5, 0.5},
        {Trans::Cubic, Ease::OutIn, 0.25, 0.4375},
        {Trans::Quart, Ease::Out, 0.5, 0.9375},
        {Trans::Quint, Ease::In, 0.5, 0.03125},
        {Trans::Expo, Ease::In, 0.0, 0.0},
        {Trans::Expo, Ease::In, 0.5, std::pow(2.0, -5.0)},
        {Trans::Expo, Ease::Out, 1.0, 1.0},
        {Trans::Circ, Ease::In, 0.6, 0.2},
        {Trans::Back, Ease::In, 0.5, 2.70158 * 0.125 - 1.70158 * 0.25},
        {Trans::Back, Ease::Out, 0.5, 1.0 - (2.70158 * 0.125 - 1.70158 * 0.25)},  // overshoots past 1 later
        {Trans::Back, Ease::Out, 0.8, 1.0 - (2.70158 * 0.008 - 1.70158 * 0.04)},
        {Trans::Elastic, Ease::Out, 0.0, 0.0},
        {Trans::Elastic, Ease::Out, 1.0, 1.0},
        {Trans::Bounce, Ease::Out, 1.0 / 2.75, 1.0},
        {Trans::Bounce, Ease::Out, 0.5, 7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75},
        {Trans::Bounce, Ease::In, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(ease_value(c.trans, c.ease, c.t), c.expected, 1e-9)
            << static_cast<int>(c.trans) << "/" << static_cast<int>(c.ease) << " t=" << c.t;
    }
}

// Not a given for each formula: a plain 2^(10(t - 1)) is about 0.001 at t = 0, far outside the
// 1e-9 allowed, so such a curve needs its ends set exactly.
TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    // Walks the enums by number, which relies on values running from 0 without gaps and on Bounce
    // and OutIn being last; one added after them would go untested.
    for (int tr = 0; tr <= static_cast<int>(Trans::Bounce); ++tr) {
        for (int e = 0; e <= static_cast<int>(Ease::OutIn); ++e) {
            EXPECT_NEAR(ease_value(Trans(tr), Ease(e), 0.0), 0.0, 1e-9) << tr << "/" << e;
            EXPECT_NEAR(ease_value(Trans(tr), Ease(e), 1.0), 1.0, 1e-9) << tr << "/" << e;
        }
    }
}

struct Target : Node {
    float alpha = 1.0f;
    float scale = 1.0f;
};

TEST(Tween, SequenceParallelDelayAndCallback) {
    SceneTree tree;
    auto* n = tree.root()->make_child<Target>();
    std::vector<std::string> events;
    Tween* t = n->create_tween();
    t->tween_property<float>([n] { return n->alpha; }, [n](float v) { n->alpha = v; }, 0.0f, 0.2);
    // Joins the next tweener to the alpha step. Alpha runs from 0 to 0.2 s and scale, after its
    // delay, from 0.1 to 0.3 s, so the shared step lasts 0.3 s and the callback has to wait for
    // the longer one.
    t->parallel()
        .tween_property<float>([n] { return n->scale; }, [n](float v) { n->scale = v; }, 2.0f, 0.2)
        .set_delay(0.1);
    t->tween_callback([&] { events.push_back("callback"); });
    int finished = 0;
    t->finished.connect_unowned([&] { ++finished; });
    tree.step(0.1);
    EXPECT_NEAR(n->alpha, 0.5f, 1e-5);
    EXPECT_NEAR(n->scale, 1.0f, 1e-5);  // still in its delay
    tree.step(0.1);
    EXPECT_NEAR(n->alpha, 0.0f, 1e-5);
    // At 0.2 s scale is 0.1 s into its 0.2 s, halfway from 1 to 2.
    EXPECT_NEAR(n->scale, 1.5f, 1e-5);
    EXPECT_TRUE(events.empty());  // the parallel step is not over
    tree.step(0.1);
    EXPECT_NEAR(n->scale, 2.0f, 1e-5);
    EXPECT_EQ(events, std::vector<std::string>{"callback"});
    // The extra step allows finished to come one step after the callback; it must still fire just
    // once.
    tree.step(0.1);
    EXPECT_EQ(finished, 1);
}

TEST(Tween, StartsFromTheValueAtItsFirstStepAndCarriesLeftoverTime) {
    SceneTree tree;
    auto* n = tree.root()->make_child<Target>();
    Tween* t = n->create_tween();
    t->tween_property<float>([n] { return n->alpha; }, [n](float v) { n->alpha = v; }, 0.0f, 0.1);
    t->tween_property<float>([n] { return n->alpha; }, [n](float v) { n->alpha = v; }, 1.0f, 0.1);
    n->alpha = 0.8f;  // changed before the tween starts: that is its start value
    tree.step(0.05);
    EXPECT_NEAR(n->alpha, 0.4f, 1e-5);
    // The first 0.05 s completes the first step at 0, and the remaining 0.05 s takes the second
    // halfway from 0 to 1. Without the carry-over alpha would still be 0.
    tree.step(0.1);  // 0.05 into the second step
    EXPECT_NEAR(n->alpha, 0.5f, 1e-5);
}

TEST(Tween, KillStopsWithoutFinishedAndTweenDiesWithItsNode) {
    SceneTree tree;
    auto* n = tree.root()->make_child<Target>();
    Tween* t = n->create_tween();
    // Tells whether the tween still exists without keeping it alive; the raw pointer must not be
    // used once this turns invalid.
    WeakRef<Tween> weak(t);
    t->tween_property<float>([n] { return n->alpha; }, [n](float v) { n->alpha = v; }, 0.0f, 1.0);
    int finished = 0;
    t->finished.connect_unowned([&] { ++finished; });
    tree.step(0.5);
    t->kill();
    tree.step(0.5);
    // Still the halfway value: the second half second moved nothing.
    EXPECT_NEAR(n->alpha, 0.5f, 1e-5);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(weak.valid());

    Tween* t2 = n->create_tween();
    WeakRef<Tween> weak2(t2);
    // Far longer than the steps below, so the tween can end only because its node does.
    t2->tween_interval(5.0);
    n->queue_free();
    tree.step(0.1);
    EXPECT_FALSE(weak2.valid());
    tree.step(0.1);  // no stale tween is stepped
}

TEST(Tween, LoopsRepeatAndZeroLengthLoopsDoNotHang) {
    SceneTree tree;
    auto* n = tree.root()->make_child<Target>();
    // Set on the tween itself, so they hold for the steps added later. The setters return
    // references, hence the address-of.
    Tween* t = &n->create_tween()->set_loops(3).set_trans(Trans::Quad).set_ease(Ease::Out);
    int calls = 0;
    t->tween_method<float>([&](float) {}, 0.0f, 1.0f, 0.1);
    t->tween_callback([&] { ++calls; });
    // Covers 0.5 s, enough for five loops of 0.1 s, so a count of 3 shows that the loop limit
    // stops it.
    for (int i = 0; i < 10; ++i) tree.step(0.05);
    EXPECT_EQ(calls, 3);

    Tween* forever = &n->create_tween()->set_loops(0);
    int spins = 0;
    // A loop with nothing but a callback uses up no time; a step that looped until its time was
    // spent would never return. The bounds ask for at least one run and at most four over the two
    // steps.
    forever->tween_callback([&] { ++spins; });
    tree.step(0.016);
    tree.step(0.016);
    EXPECT_LE(spins, 4);
    EXPECT_GE(spins, 1);
}

TEST(Tween, EasedValuesAreApplied) {
    SceneTree tree;
    auto* n = tree.root()->make_child<Target>();
    n->scale = 0.0f;
    Tween* t = n->create_tween();
    // Here the curve is set on the single tweener that tween_property() returns, not on the whole
    // tween.
    t->tween_property<float>([n] { return n->scale; }, [n](float v) { n->scale = v; }, 1.0f, 1.0)
        .set_trans(Trans::Back)
        .set_ease(Ease::Out);
    // Back Out at 0.8 is 1 - (2.70158 · 0.008 - 1.70158 · 0.04), about 1.046.
    tree.step(0.8);
    EXPECT_GT(n->scale, 1.0f);  // overshoot
    // Passes the end at 1.1 s; the value must settle on the target and not keep the overshoot.
    tree.step(0.3);
    EXPECT_FLOAT_EQ(n->scale, 1.0f);
}

TEST(Tween, KeepsRunningWhileNodeProcessingIsOff) {
    SceneTree tree;
    auto* n = tree.root()->make_child<Target>();
    n->set_process(false);
    Tween* t = n->create_tween();
    t->tween_property<float>([n] { return n->alpha; }, [n](float v) { n->alpha = v; }, 0.0f, 0.1);
    // Twice the tween's length, so it must have finished although the node itself is not
    // processed.
    tree.step(0.2);
    EXPECT_FLOAT_EQ(n->alpha, 0.0f);
}

}  // namespace
}  // namespace qv
