/*
 * Works an age gate through its buttons and checks its stages, its stored state and its signals.
 * GateScreen puts the gate in a layer of a launch and records quits, results and what was stored
 * when `resolved` fired. The state is kept in two places, the local store and the settings, which
 * must agree by then. The first test launches twice over one user folder to see which stage the
 * stored state leads to.
 */
#include "game/screens/startup/age_gate.h"

#include <gtest/gtest.h>

#include "game/ui_kit/quorvale_button.h"
#include "platform/render/canvas_layer.h"
#include "tests/game/screens/services_fixture.h"

namespace qv {
namespace {

using test::Launch;
using test::UserFolder;

// The fallback text tells a key that was never written from one stored as an empty string, a
// difference the tests rely on.
std::string stored_state(Launch& l) {
    return l.s.local_store->get_value("guardian", "age_state", Variant("<none>")).as_string();
}

// The callbacks capture `this`, so the object must stay where it was built, and the launch must
// outlive it. After the outro `gate` may dangle; `ref` is the way to ask whether the gate still
// exists.
struct GateScreen {
    Launch& l;
    CanvasLayer* layer = nullptr;
    AgeGate* gate = nullptr;
    WeakRef<AgeGate> ref;
    int quits = 0;
    std::vector<std::string> results;
    int children_at_signal = -1;
    std::string stored_at_signal;

    GateScreen(Launch& launch, std::string initial) : l(launch) {
        layer = l.tree.root()->make_child<CanvasLayer>("GuardianLayer");
        AgeGate::Options o;
        o.quit = [this] { ++quits; };
        o.data = l.s.data();
        auto g = std::make_unique<AgeGate>(std::move(o));
        g->initial_state = std::move(initial);  // before it enters the screen
        gate = layer->add(std::move(g));
        ref = WeakRef<AgeGate>(gate);
        // Runs inside the emit, so it sees the stores and the layer as any other listener would at
        // that moment.
        gate->resolved.connect(gate, [this](const std::string& s) {
            results.push_back(s);
            children_at_signal = layer->child_count();
            stored_at_signal = l.s.game_data->settings().values().guardian_state + "/" + stored_state(l);
        });
        l.frames(2);
    }
    // Buttons are fetched anew for each press because the stages have different ones.
    void press(int i) {
        ASSERT_LT(i, static_cast<int>(gate->buttons().size()));
        gate->buttons()[static_cast<size_t>(i)]->pressed.emit();
        l.frames(1);
    }
};

TEST(AgeGateTest, StagesAndStoresAcrossLaunches) {
    struct Case {
        const char* name;
        std::vector<int> presses;  // button indices, stage by stage
        std::string result;        // resolved state, or "" for none
        bool quits;
        std::string stored;          // what both stores hold afterwards
        AgeGate::Stage next_launch;  // the stage the next gate opens in
    };
    // A refusing guardian leaves nothing stored, so the next launch asks again. Under 6 is stored
    // before the exit button is pressed, so that launch opens blocked.
    const Case cases[] = {
        {"12 or older", {0}, "adult", false, "adult", AgeGate::Stage::Pick},
        {"6 to 11, guardian agrees", {1, 0}, "minor", false, "minor", AgeGate::Stage::Pick},
        {"6 to 11, guardian refuses", {1, 1}, "", true, "<none>", AgeGate::Stage::Pick},
        {"under 6, then exit", {2, 1}, "", true, "child", AgeGate::Stage::Blocked},
        {"under 6, back, 12 or older", {2, 0, 0}, "adult", false, "adult", AgeGate::Stage::Pick},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserFolder folder;
        {
            Launch l;
            GateScreen g(l, "");
            EXPECT_EQ(g.gate->stage(), AgeGate::Stage::Pick);
            for (int p : c.presses) g.press(p);
            if (!c.result.empty()) {
                ASSERT_EQ(g.results, std::vector<std::string>{c.result});
                EXPECT_EQ(g.children_at_signal, 1);
                EXPECT_EQ(g.stored_at_signal, c.result + "/" + c.result) << "both stores before the signal";
                // The gate stays in the layer when it reports and is gone after the outro.
                l.frames(14);
                EXPECT_FALSE(g.ref.valid());
            } else {
                EXPECT_TRUE(g.results.empty());
            }
            EXPECT_EQ(g.quits, c.quits ? 1 : 0);
            EXPECT_EQ(stored_state(l), c.stored);
        }
        Launch again;
        EXPECT_EQ(stored_state(again), c.stored);
        const std::string setting = again.s.game_data->settings().values().guardian_state;
        const std::string state = setting.empty() ? stored_state(again) : setting;
        GateScreen next(again, state);
        EXPECT_EQ(next.gate->stage(), c.next_launch);
    }
}

TEST(AgeGateTest, BlockedBackStoresTheEmptyStateInBothPlaces) {
    UserFolder folder;
    Launch l;
    GateScreen g(l, "child");
    ASSERT_EQ(g.gate->stage(), AgeGate::Stage::Blocked);
    g.press(0);
    EXPECT_EQ(g.gate->stage(), AgeGate::Stage::Pick);
    EXPECT_EQ(stored_state(l), "");
    EXPECT_EQ(l.s.game_data->settings().values().guardian_state, "");
    EXPECT_EQ(g.gate->buttons().size(), 3u);
}

TEST(AgeGateTest, EscapeIsSwallowedAndResolutionHappensOnce) {
    UserFolder folder;
    Launch l;
    GateScreen g(l, "adult");  // forced open with a stored state: the pick stage all the same
    EXPECT_EQ(g.gate->stage(), AgeGate::Stage::Pick);
    EXPECT_TRUE(l.send(test::key_event(Key::ESCAPE)));
    EXPECT_TRUE(l.send(test::key_event(Key::ESCAPE, true, true)));
    EXPECT_EQ(g.gate->stage(), AgeGate::Stage::Pick);
    QuorvaleButton* adult = g.gate->buttons()[0];
    // No frame runs between these presses, so the gate itself has to ignore the second and third.
    adult->pressed.emit();
    adult->pressed.emit();
    g.gate->buttons()[2]->pressed.emit();  // under 6 during the outro: ignored
    EXPECT_EQ(g.results, std::vector<std::string>{"adult"});
    EXPECT_EQ(stored_state(l), "adult");
}

}  // namespace
}  // namespace qv
