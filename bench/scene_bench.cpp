// Scene-tree costs: signal emission, tween stepping and a whole frame of a large tree.
#include <benchmark/benchmark.h>

#include "platform/scene/node.h"
#include "platform/scene/scene_tree.h"
#include "platform/scene/tween.h"

namespace {

// Each handler adds the emitted 1 to the sum, so with eight handlers one emit raises it by 8.
// Items are counted as emits times handlers, which makes the reported rate one of handler calls
// and lets the two sizes be compared.
void BM_SignalEmit(benchmark::State& state) {
    qv::Signal<int> s;
    int sum = 0;
    for (int i = 0; i < state.range(0); ++i) s.connect_unowned([&sum](int v) { sum += v; });
    for (auto _ : state) {
        s.emit(1);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SignalEmit)->Arg(1)->Arg(8);

void BM_TweenStep(benchmark::State& state) {
    qv::SceneTree tree;
    auto* n = tree.root()->make_child<qv::Node>("N");
    float value = 0.0f;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto* t = n->create_tween();
        t->set_loops(0);
        // All tweens write the same float, so the callback is a single store and the time goes to
        // the tweens. One step of 1/120 is 1/120 of a tween's length of 1.0.
        t->tween_method<float>([&value](float v) { value = v; }, 0.0f, 1.0f, 1.0)
            .set_trans(qv::Trans::Cubic)
            .set_ease(qv::Ease::Out);
    }
    for (auto _ : state) {
        tree.step(1.0 / 120.0);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenStep)->Arg(100);

struct Spinner : qv::Node {
    double angle = 0.0;
    void _process(double delta) override { angle += delta; }
};

void BM_FrameOf10000Nodes(benchmark::State& state) {
    qv::SceneTree tree;
    // At this rate a frame of 1/60 s spans two physics ticks.
    tree.set_physics_ticks_per_second(120);
    qv::Node* main = tree.root()->make_child<qv::Node>("Main");
    // 100 holders with 99 spinners each give 100 + 9900 = 10000 nodes below Main.
    for (int i = 0; i < 100; ++i) {
        auto* holder = main->make_child<qv::Node>("Holder");
        for (int k = 0; k < 99; ++k) holder->make_child<Spinner>();
    }
    for (auto _ : state) tree.step(1.0 / 60.0);
}
BENCHMARK(BM_FrameOf10000Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
