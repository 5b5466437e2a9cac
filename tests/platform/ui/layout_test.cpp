/*
 * Checks where containers and anchors put controls, and when that work happens. A table of cases
 * drives one parameterised test that builds a container, adds children from their specs, settles
 * the layout and compares rectangles. The remaining tests cover minimum sizes, anchors, growth
 * beyond the offsets and the deferral of sorting to a frame step. Minimum sizes and anchored
 * rectangles are read back at once, whereas container placement is read after settle() or a tree
 * step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/box_container.h"
#include "platform/ui/center_container.h"
#include "platform/ui/grid_container.h"
#include "platform/ui/margin_container.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"
#include "ui_fixture.h"

namespace qv {
namespace {

// What one child asks of its container. The defaults describe a visible child that fills its slot
// without expanding, so a table row spells out just the values that differ, and in this order.
struct ChildSpec {
    Vec2 min;
    int h_flags = SIZE_FILL;
    int v_flags = SIZE_FILL;
    float ratio = 1.0f;
    bool visible = true;
};

enum class Kind { HBox, VBox, Grid2, Margin, Center, Panel };

// One row of the table, filled by position, so reordering or inserting fields changes the meaning
// of the rows below. The alignment stays last with a default because few rows set it.
struct LayoutCase {
    const char* what;
    Kind kind;
    int separation;  // box separation, grid h/v separation, or margin on every side
    Vec2 size;
    std::vector<ChildSpec> children;
    // Matched to the children by index. A hidden child still needs an entry here, or the
    // rectangles after it would be compared with the wrong child.
    std::vector<Rect2> expected;
    int alignment = 0;  // box: 0 begin, 1 centre, 2 end
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name instead of
// a dump of its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.what;
}

class LayoutTable : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

// Builds the container with its theme overrides first, then the children, and sets the outer
// rectangle last. Nothing is compared until settle() has run the layout, so the order in which the
// properties were set should not show in the result.
TEST_P(LayoutTable, ChildrenLandOnTheExpectedRects) {
    const LayoutCase& c = GetParam();
    Container* box = nullptr;
    switch (c.kind) {
        case Kind::HBox:
        case Kind::VBox: {
            // Both branches are cast to BoxContainer because the conditional operator needs one
            // common type for the two pointers.
            auto* b = c.kind == Kind::HBox ? static_cast<BoxContainer*>(add<HBoxContainer>())
                                           : static_cast<BoxContainer*>(add<VBoxContainer>());
            b->add_theme_constant_override("separation", c.separation);
            b->set_alignment(static_cast<BoxAlignment>(c.alignment));
            box = b;
            break;
        }
        // In the grid case the columns start from their widest minimums, 40 and 50. The second one
        // expands, so it takes 200 - 4 - 40 = 156. The rows are 20 and 15 high and nothing expands
        // downwards, which puts the second row at 20 + 4 = 24.
        case Kind::Grid2: {
            auto* g = add<GridContainer>();
            g->set_columns(2);
            g->add_theme_constant_override("h_separation", c.separation);
            g->add_theme_constant_override("v_separation", c.separation);
            box = g;
            break;
        }
        case Kind::Margin: {
            auto* m = add<MarginContainer>();
            // The four sides get different multiples so that swapped sides would show. A
            // separation of 5 gives 5, 10, 15 and 20, leaving 200 - 20 = 180 by 100 - 30 = 70 for
            // the child.
            m->add_theme_constant_override("margin_left", c.separation);
            m->add_theme_constant_override("margin_top", c.separation * 2);
            m->add_theme_constant_override("margin_right", c.separation * 3);
            m->add_theme_constant_override("margin_bottom", c.separation * 4);
            box = m;
            break;
        }
        // The child keeps its minimum size and lands on whole pixels: (100 - 21) / 2 is 39.5, and
        // the expected y is 39.
        case Kind::Center:
            box = add<CenterContainer>();
            break;
        case Kind::Panel: {
            auto* p = add<PanelContainer>();
            auto style = std::make_shared<StyleBoxFlat>();
            style->set_content_margin_all(static_cast<float>(c.separation));
            p->add_theme_stylebox_override("panel", style);
            box = p;
            break;
        }
    }
    std::vector<Control*> kids;
    for (const ChildSpec& s : c.children) {
        auto* k = box->make_child<Control>();
        k->set_custom_minimum_size(s.min);
        k->set_h_size_flags(s.h_flags);
        k->set_v_size_flags(s.v_flags);
        k->set_stretch_ratio(s.ratio);
        k->set_visible(s.visible);
        kids.push_back(k);
    }
    box->set_rect({{0, 0}, c.size});
    settle();
    for (size_t i = 0; i < kids.size(); ++i) {
        // Children beyond the end of the expected list are not compared.
        if (i >= c.expected.size()) break;
        const Rect2 r = kids[i]->rect();
        const Rect2 e = c.expected[i];
        EXPECT_EQ(r, e) << c.what << " child " << i << ": got (" << r.position.x << "," << r.position.y << " "
                        << r.size.x << "x" << r.size.y << ")";
    }
}

// Short names keep the table rows readable. They serve for both axes, the horizontal flag coming
// before the vertical one in a spec.
constexpr int F = SIZE_FILL, E = SIZE_EXPAND_FILL, C = SIZE_SHRINK_CENTER, END = SIZE_SHRINK_END,
              B = SIZE_SHRINK_BEGIN;

// In the first row the separations take 20 of 300 and the fixed children 50 and 40, so the
// expander gets 190. Two equal expanders would have 200 each of 400, but one needs 300, so the
// other is left with 100. Packing at the end starts at 300 - (50 + 5 + 50) = 195. The hidden child
// costs neither width nor a separation: its neighbour sits at 50 + 10 = 60, while it stays at the
// origin with its minimum size.
INSTANTIATE_TEST_SUITE_P(
    Containers, LayoutTable,
    ::testing::Values(
        LayoutCase{"hbox fill/expand/centre",
                   Kind::HBox,
                   10,
                   {300, 50},
                   {{{50, 20}}, {{30, 10}, E}, {{40, 40}, F, C}},
                   {{0, 0, 50, 50}, {60, 0, 190, 50}, {260, 5, 40, 40}}},
        LayoutCase{"vbox negative separation overlaps",
                   Kind::VBox,
                   -12,
                   {100, 200},
                   {{{0, 30}}, {{0, 30}}, {{0, 30}}},
                   {{0, 0, 100, 30}, {0, 18, 100, 30}, {0, 36, 100, 30}}},
        LayoutCase{"hbox stretch ratio 1:3",
                   Kind::HBox,
                   0,
                   {400, 10},
                   {{{0, 0}, E, F, 1.0f}, {{0, 0}, E, F, 3.0f}},
                   {{0, 0, 100, 10}, {100, 0, 300, 10}}},
        LayoutCase{"hbox expander keeps its minimum above its share",
                   Kind::HBox,
                   0,
                   {400, 10},
                   {{{300, 0}, E}, {{0, 0}, E}},
                   {{0, 0, 300, 10}, {300, 0, 100, 10}}},
        LayoutCase{"hbox packed in the centre",
                   Kind::HBox,
                   0,
                   {300, 20},
                   {{{50, 10}}, {{50, 10}, F, END}},
                   {{100, 0, 50, 20}, {150, 10, 50, 10}},
                   1},
        LayoutCase{"hbox packed at the end",
                   Kind::HBox,
                   5,
                   {300, 20},
                   {{{50, 10}}, {{50, 10}}},
                   {{195, 0, 50, 20}, {250, 0, 50, 20}},
                   2},
        LayoutCase{"hidden child takes no room",
                   Kind::HBox,
                   10,
                   {300, 20},
                   {{{50, 10}}, {{50, 10}, F, F, 1.0f, false}, {{50, 10}}},
                   {{0, 0, 50, 20}, {0, 0, 50, 10}, {60, 0, 50, 20}}},
        LayoutCase{"vbox shrink flags across",
                   Kind::VBox,
                   0,
                   {100, 100},
                   {{{20, 10}, B}, {{20, 10}, C}, {{20, 10}, END}},
                   {{0, 0, 20, 10}, {40, 10, 20, 10}, {80, 20, 20, 10}}},
        LayoutCase{"grid widest per column, expanding column",
                   Kind::Grid2,
                   4,
                   {200, 100},
                   {{{30, 10}}, {{50, 20}, E}, {{40, 15}}, {{10, 5}}},
                   {{0, 0, 40, 20}, {44, 0, 156, 20}, {0, 24, 40, 15}, {44, 24, 156, 15}}},
        LayoutCase{"margin sides",
                   Kind::Margin,
                   5,
                   {200, 100},
                   {{{10, 10}}},
                   {{5, 10, 200 - 5 - 15, 100 - 10 - 20}}},
        LayoutCase{"centre at minimum size", Kind::Center, 0, {200, 100}, {{{50, 21}}}, {{75, 39, 50, 21}}},
        LayoutCase{
            "panel container content margins", Kind::Panel, 8, {200, 100}, {{{10, 10}}}, {{8, 8, 184, 84}}}));

TEST_F(UiTest, MinimumSizesCombine) {
    auto* box = add<HBoxContainer>();
    box->add_theme_constant_override("separation", 6);
    auto* a = box->make_child<Control>();
    auto* b = box->make_child<Control>();
    a->set_custom_minimum_size({40, 10});
    b->set_custom_minimum_size({30, 25});
    // Along the box the minimums add up with the separation, 40 + 30 + 6 = 76, while across it the
    // larger one counts, 25.
    EXPECT_EQ(box->get_combined_minimum_size(), Vec2(76, 25));
    box->set_custom_minimum_size({100, 0});
    EXPECT_EQ(box->get_combined_minimum_size(), Vec2(100, 25)) << "custom minimum wins per axis";
    box->set_size({10, 10});
    EXPECT_EQ(box->size(), Vec2(100, 25)) << "never smaller than the combined minimum";
    // There is no settle() before the check, so the box must show the child's new minimum without
    // waiting for a layout step.
    b->set_custom_minimum_size({30, 40});
    EXPECT_EQ(box->size().y, 40.0f) << "a child's larger minimum grows the box";
}

TEST_F(UiTest, NestedBoxesCountEveryChildOfTheOuterBox) {
    auto* column = add<VBoxContainer>();
    column->add_theme_constant_override("separation", 10);
    for (int i = 0; i < 3; ++i) {
        auto* row = column->make_child<HBoxContainer>();
        row->add_theme_constant_override("separation", 0);
        for (int j = 0; j < 2; ++j) row->make_child<Control>()->set_custom_minimum_size({20, 30});
    }
    column->update_minimum_size();
    // Each row is 20 + 20 = 40 wide and 30 high, so the column needs 90 for its rows and 20 for
    // the two gaps between them.
    EXPECT_EQ(column->get_combined_minimum_size(), Vec2(40, 3 * 30 + 2 * 10));
}

TEST_F(UiTest, AnchorPresetsFollowTheParent) {
    auto* parent = add<Control>();
    parent->set_rect({0, 0, 800, 600});
    auto* full = parent->make_child<Control>();
    full->set_anchors_and_offsets_preset(LayoutPreset::FullRect, LayoutPresetMode::MinSize, 10);
    EXPECT_EQ(full->rect(), Rect2(10, 10, 780, 580));
    auto* centre = parent->make_child<Control>();
    centre->set_custom_minimum_size({100, 50});
    centre->set_anchors_and_offsets_preset(LayoutPreset::Center);
    EXPECT_EQ(centre->rect(), Rect2(350, 275, 100, 50));
    auto* right = parent->make_child<Control>();
    right->set_anchor(SIDE_LEFT, 1.0f, true);
    right->set_anchor(SIDE_RIGHT, 1.0f, true);
    right->set_anchor(SIDE_BOTTOM, 1.0f, true);
    // The offsets run left, top, right, bottom and are measured from the anchors. With left and
    // right anchored to the parent's right edge, the control spans 800 - 770 = 30 to 800 - 24 =
    // 776, a width of 746. Its bottom is 600 - 20 = 580.
    right->set_offsets(-770, 20, -24, -20);
    EXPECT_EQ(right->rect(), Rect2(30, 20, 746, 560));
    auto* bottom = parent->make_child<Control>();
    bottom->set_anchors_and_offsets_preset(LayoutPreset::BottomWide);
    bottom->set_offset(SIDE_TOP, -42);
    EXPECT_EQ(bottom->rect(), Rect2(0, 558, 800, 42));

    // Resizing the parent alone must move the children, since their offsets stay as they are. The
    // control anchored to the right keeps its width of 746 and shifts by 200, while the one across
    // the bottom widens to 1000 and starts at 700 - 42 = 658.
    parent->set_size({1000, 700});
    EXPECT_EQ(full->rect(), Rect2(10, 10, 980, 680));
    EXPECT_EQ(centre->rect(), Rect2(450, 325, 100, 50));
    EXPECT_EQ(right->rect(), Rect2(230, 20, 746, 660));
    EXPECT_EQ(bottom->rect(), Rect2(0, 658, 1000, 42));
}

TEST_F(UiTest, RootControlsAnchorToTheViewportAndGrowAsAsked) {
    auto* root = add<Control>();
    root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    EXPECT_EQ(root->size(), Vec2(800, 600));
    gui->set_viewport_size({1280, 720});
    EXPECT_EQ(root->size(), Vec2(1280, 720));

    auto* both = root->make_child<Control>();
    both->set_rect({100, 100, 20, 20});
    both->set_grow_direction(GrowDirection::Both);
    both->set_custom_minimum_size({60, 40});
    // The minimum exceeds the given size by 40 and 20, and half of each goes to either side: 100 -
    // 20 = 80 and 100 - 10 = 90.
    EXPECT_EQ(both->rect(), Rect2(80, 90, 60, 40)) << "grows on both sides around its centre";
    auto* begin = root->make_child<Control>();
    begin->set_rect({100, 100, 20, 20});
    begin->set_grow_direction_h(GrowDirection::Begin);
    begin->set_custom_minimum_size({60, 0});
    // The right edge stays at 100 + 20 = 120, so a width of 60 starts at 60. The height keeps its
    // 20 because the minimum asks for none.
    EXPECT_EQ(begin->rect(), Rect2(60, 100, 60, 20)) << "grows to the left";
    // A minimum that falls again gives the control back the size its offsets give, as a card
    // whose text was briefly measured taller than its place.
    both->set_custom_minimum_size({10, 10});
    EXPECT_EQ(both->rect(), Rect2(100, 100, 20, 20));
    // A minimum of 30 is still above the 20 from the offsets, so the left edge moves back only to
    // 120 - 30 = 90.
    begin->set_custom_minimum_size({30, 0});
    EXPECT_EQ(begin->rect(), Rect2(90, 100, 30, 20)) << "still held, by less";
}

TEST_F(UiTest, LayoutRunsOncePerFrameForDirtySubtreesOnly) {
    auto* left = add<VBoxContainer>();
    auto* right = add<VBoxContainer>();
    auto* inner = left->make_child<HBoxContainer>();
    auto* leaf = inner->make_child<Control>();
    right->make_child<Control>();
    int sorts_left = 0, sorts_right = 0, sorts_inner = 0;
    left->sort_children.connect_unowned([&] { ++sorts_left; });
    right->sort_children.connect_unowned([&] { ++sorts_right; });
    inner->sort_children.connect_unowned([&] { ++sorts_inner; });
    settle();
    // The first layout sorts the new containers, so the counters are cleared before anything is
    // measured.
    sorts_left = sorts_right = sorts_inner = 0;
    settle();
    EXPECT_EQ(sorts_left + sorts_right + sorts_inner, 0) << "nothing dirty, nothing sorted";

    // The last of the five values wins, which leaves the leaf with a minimum of 50 by 10.
    for (int i = 1; i <= 5; ++i) leaf->set_custom_minimum_size({10.0f * i, 10});
    EXPECT_EQ(sorts_inner, 0) << "deferred until the layout step";
    tree.step(1.0 / 60.0);
    EXPECT_EQ(sorts_inner, 1) << "five changes, one sort";
    // The leaf's new minimum also changes what the inner box asks for, so the outer box above it
    // has to be sorted again as well.
    EXPECT_EQ(sorts_left, 1);
    EXPECT_EQ(sorts_right, 0) << "the other subtree was not touched";
    EXPECT_EQ(leaf->size(), Vec2(50, 10));
    EXPECT_EQ(left->size().x, 50.0f);
}

}  // namespace
}  // namespace qv
