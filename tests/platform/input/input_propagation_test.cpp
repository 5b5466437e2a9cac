// The three input passes: every node's _input (topmost first), the controls, then _unhandled_input;
// a handled event stops the later passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

// One list shared by the nodes and the control hook, so it records the order across passes; each
// test clears it before sending input.
std::vector<std::string> g_log;

class Listener : public Node {
  public:
    Listener(std::string name, bool handle_input = false, bool handle_unhandled = false)
        : Node(std::move(name)), _handle_input(handle_input), _handle_unhandled(handle_unhandled) {}

  protected:
    void _input(InputEvent& e) override {
        // Logging comes before marking, so the node that handles the event still appears in the
        // list.
        g_log.push_back("input:" + name());
        if (_handle_input) e.handled = true;
    }
    void _unhandled_input(InputEvent& e) override {
        g_log.push_back("unhandled:" + name());
        if (_handle_unhandled) e.handled = true;
    }

  private:
    bool _handle_input, _handle_unhandled;
};

InputEvent press() {
    InputEvent e;
    e.kind = InputKind::ScreenTouch;
    e.pressed = true;
    return e;
}

// The flags say who handles the event and in which pass; gui is what the control hook returns. B
// never handles in the unhandled pass, so it has no flag for that.
struct Case {
    const char* what;
    bool a_input, b_input, gui, a_unhandled;
    std::vector<std::string> expected;
};

// When A handles in the unhandled pass nothing is left to stop, so that list equals the one where
// nobody handles.
TEST(InputPropagation, PassesRunInOrderAndHandledStopsTheRest) {
    const Case cases[] = {
        {"nobody handles",
         false,
         false,
         false,
         false,
         {"input:B", "input:A", "gui", "unhandled:B", "unhandled:A"}},
        {"the topmost node handles in the first pass", false, true, false, false, {"input:B"}},
        {"a lower node handles in the first pass", true, false, false, false, {"input:B", "input:A"}},
        {"a control handles", false, false, true, false, {"input:B", "input:A", "gui"}},
        {"the last unhandled receiver handles",
         false,
         false,
         false,
         true,
         {"input:B", "input:A", "gui", "unhandled:B", "unhandled:A"}},
    };
    for (const Case& c : cases) {
        SceneTree tree;
        tree.root()->make_child<Listener>("A", c.a_input, c.a_unhandled);
        // B is added after A and so counts as topmost, which is why it comes first in the expected
        // lists.
        tree.root()->make_child<Listener>("B", c.b_input, false);
        tree.set_hooks({nullptr,
                        [&](InputEvent&) {
                            g_log.push_back("gui");
                            // Returning true counts as handled and keeps both nodes from their
                            // unhandled call.
                            return c.gui;
                        },
                        nullptr});
        g_log.clear();
        tree.push_input(press());
        tree.step(1.0 / 60.0);
        EXPECT_EQ(g_log, c.expected) << c.what;
    }
}

TEST(InputPropagation, PollHookEventsAreDispatchedTheSameFrame) {
    SceneTree tree;
    tree.root()->make_child<Listener>("A");
    int polls = 0;
    // The event is pushed from inside the step, and that same step must still deliver it.
    tree.set_hooks({[&](SceneTree& t) {
                        ++polls;
                        t.push_input(press());
                    },
                    nullptr, nullptr});
    g_log.clear();
    tree.step(1.0 / 60.0);
    EXPECT_EQ(polls, 1);
    // With no control hook there is no gui entry, yet the unhandled pass still runs.
    EXPECT_EQ(g_log, (std::vector<std::string>{"input:A", "unhandled:A"}));
}

}  // namespace
}  // namespace qv
