// Which control takes the pointer and which node sees an event first: both follow what is drawn on
// top (canvas layer, then z index, then tree order, with children shown behind their parent).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/canvas_layer.h"
#include "platform/ui/draw_order.h"
#include "ui_fixture.h"

namespace qv {
namespace {

// Builds small node trees from rows of data and checks two answers about each: which control is
// found under a point, and in what order the nodes' _input handlers run for one key press. Each
// table case becomes real nodes under the root, whose probes append their names to one shared log,
// so the expected order is a plain string such as "overlay;screen;". Two separate tests cover a
// handler that frees another node in the middle of the pass, and DrawOrder used directly on a null
// and a childless root.
enum class Kind { Control, Layer, Plain };

// One node of a case's tree (layers log nothing themselves). Controls all cover (0,0)-(100,100), so only the
// order decides.
struct NodeRow {
    const char* name;
    int parent;  // index of an earlier row; -1 = the top node
    Kind kind = Kind::Control;
    int value = 0;  // z index of a control, number of a layer
    // These flags matter by kind: a Control row uses all five, a Layer row only hidden, and a
    // Plain row none of them.
    bool behind = false;
    bool absolute_z = false;
    bool hidden = false;
    bool ignore_pointer = false;
    bool consumes = false;  // marks the event handled in the first pass
};

// The log is borrowed, not owned, so the string must stay alive for as long as events can reach
// the probe.
struct InputProbe : Control {
    InputProbe(std::string n, std::string* log, bool consumes)
        : Control(std::move(n)), log(log), consumes(consumes) {}
    void _input(InputEvent& e) override {
        *log += name() + ";";
        // The name is logged before the event is marked handled, so a consuming node still appears
        // in the log and the nodes under it do not: the last table case expects "modal;" without
        // "screen;".
        if (consumes) e.handled = true;
    }
    std::string* log;
    bool consumes;
};

// As a bare Node it has no rect or z index. It can show up in the input log but never as the hit:
// "splash" on layer 100 logs first, while the pointer still finds "modal" on layer 20.
struct PlainProbe : Node {
    PlainProbe(std::string n, std::string* log) : Node(std::move(n)), log(log) {}
    void _input(InputEvent& e) override { *log += name() + ";"; }
    std::string* log;
};

struct OrderCase {
    const char* what;
    std::vector<NodeRow> nodes;
    const char* hit;          // name of the control under (10, 10), "" for none
    const char* input_order;  // first-pass log for a key press
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's description;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.what;
}

// WithParamInterface adds only the parameter, because UiTest already brings the ::testing::Test
// base; TestWithParam would bring in a second one.
class DrawOrderTable : public UiTest, public ::testing::WithParamInterface<OrderCase> {
  protected:
    void build(const OrderCase& c) {
        std::vector<Node*> made;
        for (const NodeRow& s : c.nodes) {
            // Rows are resolved in order, so a parent must come before its children. Every row,
            // layers included, adds one entry to made, which keeps row numbers and indices equal.
            Node* parent = s.parent < 0 ? tree.root() : made[static_cast<size_t>(s.parent)];
            Node* n = nullptr;
            if (s.kind == Kind::Layer) {
                auto* l = parent->make_child<CanvasLayer>(s.name, s.value);
                l->set_visible(!s.hidden);
                n = l;
            } else if (s.kind == Kind::Plain) {
                n = parent->make_child<PlainProbe>(s.name, &log);
            } else {
                auto* ctl = parent->make_child<InputProbe>(s.name, &log, s.consumes);
                ctl->set_rect({0, 0, 100, 100});
                ctl->set_z_index(s.value);
                // The row flag is the inverse of the setter. With a relative z, "badge" 20 inside
                // "card" 50 counts as 70 and beats "later" at 60; with an absolute z, its 10 stays
                // below "early" at 20.
                ctl->set_z_as_relative(!s.absolute_z);
                ctl->set_show_behind_parent(s.behind);
                ctl->set_visible(!s.hidden);
                // This affects only the pointer: an ignoring "panel" lets the hit fall to "shadow"
                // beneath it, yet still logs first for the key.
                if (s.ignore_pointer) ctl->set_mouse_filter(MouseFilter::Ignore);
                n = ctl;
            }
            made.push_back(n);
        }
        settle();
    }
    std::string log;
};

TEST_P(DrawOrderTable, PointerAndFirstPassFollowTheDrawing) {
    const OrderCase& c = GetParam();
    build(c);
    const Control* top = gui->control_at({10, 10});
    // A null result becomes the empty string, which is how a case states that no control is hit.
    EXPECT_EQ(top ? top->name() : std::string(), c.hit) << c.what;
    // Drops anything logged while the tree was built and settled, so the comparison covers this
    // key press alone.
    log.clear();
    key(Key::A);
    EXPECT_EQ(log, c.input_order) << c.what;
}

// Positional fields: name, parent, kind, value (z or layer), behind, absolute_z, hidden, ignore, consumes.
INSTANTIATE_TEST_SUITE_P(
    Table, DrawOrderTable,
    ::testing::Values(
        OrderCase{"z 90 over z 0 though earlier in the tree",
                  {{"overlay", -1, Kind::Control, 90}, {"screen", -1}},
                  "overlay",
                  "overlay;screen;"},
        OrderCase{"z 120 over z 90 over z 0",
                  {{"toast", -1, Kind::Control, 120}, {"pause", -1, Kind::Control, 90}, {"play", -1}},
                  "toast",
                  "toast;pause;play;"},
        OrderCase{"equal z: later in the tree on top", {{"a", -1}, {"b", -1}}, "b", "b;a;"},
        OrderCase{"negative z sinks below an earlier sibling",
                  {{"first", -1}, {"sunk", -1, Kind::Control, -1}},
                  "first",
                  "first;sunk;"},
        OrderCase{"relative z adds the parent's",
                  {{"card", -1, Kind::Control, 50},
                   {"badge", 0, Kind::Control, 20},
                   {"later", -1, Kind::Control, 60}},
                  "badge",
                  "badge;later;card;"},
        OrderCase{"absolute z ignores the parent's",
                  {{"early", -1, Kind::Control, 20},
                   {"card", -1, Kind::Control, 50},
                   {"badge", 1, Kind::Control, 10, false, true}},
                  "card",
                  "card;early;badge;"},
        OrderCase{"behind parent sits under its parent",
                  {{"panel", -1}, {"shadow", 0, Kind::Control, 0, true}, {"label", 0}},
                  "label",
                  "label;panel;shadow;"},
        OrderCase{"behind parent is still over earlier siblings",
                  {{"back", -1},
                   {"panel", -1, Kind::Control, 0, false, false, false, true},
                   {"shadow", 1, Kind::Control, 0, true}},
                  "shadow",
                  "panel;shadow;back;"},
        OrderCase{"a higher canvas layer beats any z on the base canvas",
                  {{"hud", -1, Kind::Layer, 1}, {"button", 0}, {"max_z", -1, Kind::Control, 4096}},
                  "button",
                  "button;max_z;"},
        OrderCase{"a splash layer sees every event first wherever it sits",
                  {{"menu", -1},
                   {"splash_layer", -1, Kind::Layer, 100},
                   {"splash", 1, Kind::Plain},
                   {"modal_layer", -1, Kind::Layer, 20},
                   {"modal", 3}},
                  "modal",
                  "splash;modal;menu;"},
        OrderCase{"a layer below zero is under the base canvas",
                  {{"front", -1}, {"backdrop_layer", -1, Kind::Layer, -1}, {"backdrop", 1}},
                  "front",
                  "front;backdrop;"},
        OrderCase{"same layer number: tree order",
                  {{"l1", -1, Kind::Layer, 2}, {"a", 0}, {"l2", -1, Kind::Layer, 2}, {"b", 2}},
                  "b",
                  "b;a;"},
        OrderCase{"a hidden layer takes no pointer but still sees keys",
                  {{"under", -1}, {"gone", -1, Kind::Layer, 5, false, false, true}, {"ghost", 1}},
                  "under",
                  "ghost;under;"},
        OrderCase{"a plain node restarts z at 0",
                  {{"mid", -1, Kind::Control, 10},
                   {"high", -1, Kind::Control, 90},
                   {"group", 1, Kind::Plain},
                   {"inner", 2}},
                  "high",
                  "high;mid;inner;group;"},
        OrderCase{"the first node that handles it stops the pass",
                  {{"screen", -1}, {"modal", -1, Kind::Control, 90, false, false, false, false, true}},
                  "modal",
                  "modal;"}));

// The remover's z index of 5 puts it ahead of the victim, so the victim is still waiting its turn
// when it is destroyed.
TEST_F(UiTest, FirstPassSurvivesAHandlerRemovingTheNextNode) {
    std::string log;
    auto* victim = add<InputProbe>("victim", &log, false);
    struct Remover : Control {
        Node* target = nullptr;
        std::string* log = nullptr;
        void _input(InputEvent&) override {
            *log += "remover;";
            // remove_child hands back ownership and reset() destroys the node at once, while the
            // pass is still running.
            if (target) target->parent()->remove_child(target).reset();
            // Target now dangles, so it is cleared before the second key press runs this handler
            // again.
            target = nullptr;
        }
    };
    auto* remover = add<Remover>();
    remover->set_z_index(5);
    remover->target = victim;
    remover->log = &log;
    key(Key::A);
    EXPECT_EQ(log, "remover;") << "the removed node is skipped, not reached after being freed";
    key(Key::A);
    EXPECT_EQ(log, "remover;remover;");
}

TEST(DrawOrder, EmptyAndRootOnly) {
    DrawOrder order;
    order.build(nullptr);
    EXPECT_TRUE(order.entries().empty());
    Node root("root");
    // Reuses the object that was just built from null, so an empty build must leave it usable.
    order.build(&root);
    EXPECT_TRUE(order.entries().empty()) << "the root itself is not listed";
}

}  // namespace
}  // namespace qv
