/*
 * Pins the grading of a time difference to 0 (perfect), 1 (great), 2 (good) or -1 (miss), right up
 * to the window edges. A window is its type's row plus the assist offset, plus 0.005 s in touch
 * mode. Stored bounds are single precision while differences are double, so the tests probe exact
 * edges, points just beside them and a fine sweep. They also tie good_window to grade_time,
 * because a caller that filters by the first relies on the second to grade what passes.
 */
#include "game/play/judge_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/data/palette.h"

namespace qv {
namespace {

// Seconds added to each bound of a window: the tap's perfect bound of 0.048 becomes 0.068 with
// LOOSE and 0.033 with STRICT.
constexpr double LOOSE = 0.02, STANDARD = 0.0, STRICT = -0.015;

// Each cell of the effective-window table, written as its decimal value, and the grade that exact
// difference gets. The grades come from the single-precision rounding of the stored windows (worked
// out independently of this code): a cell lands on its own grade only when the rounded bound lies
// above the decimal value.
struct BoundaryRow {
    const char* type;
    bool touch;
    double assist;
    double perfect, great, good;        // decimal cell values
    // Where the bound rounds down, the edge falls to the next grade: 1 for perfect, 2 for great,
    // -1 for good.
    int at_perfect, at_great, at_good;  // grade of a difference exactly at the cell value
};
// Each cell is the type's desktop STANDARD value plus the offsets: for drag, touch and LOOSE, good
// is 0.18 + 0.005 + 0.02 = 0.205.
constexpr BoundaryRow BOUNDARIES[] = {
    {"tap", false, LOOSE, 0.068, 0.116, 0.165, 0, 1, -1},
    {"tap", false, STANDARD, 0.048, 0.096, 0.145, 0, 1, -1},
    {"tap", false, STRICT, 0.033, 0.081, 0.13, 0, 1, -1},
    {"tap", true, LOOSE, 0.073, 0.121, 0.17, 1, 1, -1},
    {"tap", true, STANDARD, 0.053, 0.101, 0.15, 1, 1, -1},
    {"tap", true, STRICT, 0.038, 0.086, 0.135, 1, 1, -1},
    {"pulse", false, LOOSE, 0.075, 0.125, 0.17, 1, 2, 2},
    {"pulse", false, STANDARD, 0.055, 0.105, 0.15, 1, 2, 2},
    {"pulse", false, STRICT, 0.04, 0.09, 0.135, 1, 2, 2},
    {"pulse", true, LOOSE, 0.08, 0.13, 0.175, 1, 2, 2},
    {"pulse", true, STANDARD, 0.06, 0.11, 0.155, 1, 2, 2},
    {"pulse", true, STRICT, 0.045, 0.095, 0.14, 1, 2, 2},
    {"drag", false, LOOSE, 0.068, 0.12, 0.2, 0, 1, 2},
    {"drag", false, STANDARD, 0.048, 0.1, 0.18, 0, 1, 2},
    {"drag", false, STRICT, 0.033, 0.085, 0.165, 0, 1, 2},
    {"drag", true, LOOSE, 0.073, 0.125, 0.205, 1, 1, 2},
    {"drag", true, STANDARD, 0.053, 0.105, 0.185, 1, 1, 2},
    {"drag", true, STRICT, 0.038, 0.09, 0.17, 1, 1, 2},
};

TEST(JudgeRules, GradesEveryCellOfTheBoundaryTable) {
    for (const BoundaryRow& r : BOUNDARIES) {
        SCOPED_TRACE(std::string(r.type) + (r.touch ? " touch" : " desktop") + " assist " +
                     std::to_string(r.assist));
        EXPECT_EQ(JudgeRules::grade_time(r.perfect, r.type, r.assist, r.touch), r.at_perfect);
        EXPECT_EQ(JudgeRules::grade_time(r.great, r.type, r.assist, r.touch), r.at_great);
        EXPECT_EQ(JudgeRules::grade_time(r.good, r.type, r.assist, r.touch), r.at_good);
        // A tenth of a millisecond inside and outside each cell is never ambiguous.
        EXPECT_EQ(JudgeRules::grade_time(r.perfect - 1e-4, r.type, r.assist, r.touch), 0);
        EXPECT_EQ(JudgeRules::grade_time(r.perfect + 1e-4, r.type, r.assist, r.touch), 1);
        EXPECT_EQ(JudgeRules::grade_time(r.great - 1e-4, r.type, r.assist, r.touch), 1);
        EXPECT_EQ(JudgeRules::grade_time(r.great + 1e-4, r.type, r.assist, r.touch), 2);
        EXPECT_EQ(JudgeRules::grade_time(r.good - 1e-4, r.type, r.assist, r.touch), 2);
        EXPECT_EQ(JudgeRules::grade_time(r.good + 1e-4, r.type, r.assist, r.touch), -1);
        EXPECT_EQ(JudgeRules::grade_time(0.0, r.type, r.assist, r.touch), 0);
        // The tolerance covers single-precision rounding yet stays far below the 1e-4 step used
        // above.
        EXPECT_NEAR(JudgeRules::good_window(r.type, r.assist, r.touch), r.good, 1e-6);
    }
}

TEST(JudgeRules, NamedEdgeCases) {
    struct Case {
        double delta;
        const char* type;
        double assist;
        bool touch;
        int grade;
    };
    // A tap at 0.05 is perfect only through the touch bonus (0.053 against 0.048). An unknown type
    // is graded by the default row, so 0.12 is good and 0.16 a miss. NaN must end as a miss
    // although every ordered comparison with it is false, so rejecting on "delta > bound" alone
    // would not do.
    const Case cases[] = {
        {0.048, "tap", STANDARD, false, 0},    {0.0481, "tap", STANDARD, false, 1},
        {0.096, "tap", STANDARD, false, 1},    {0.0961, "tap", STANDARD, false, 2},
        {0.1449, "tap", STANDARD, false, 2},   {0.145, "tap", STANDARD, false, -1},
        {0.05, "tap", STANDARD, true, 0},      {0.1499, "tap", STANDARD, true, 2},
        {0.15, "tap", STANDARD, true, -1},     {0.2, "drag", LOOSE, false, 2},
        {0.0399, "pulse", STRICT, false, 0},   {0.04, "pulse", STRICT, false, 1},
        {0.0, "tap", STRICT, false, 0},        {0.0, "pulse", STRICT, true, 0},
        {0.12, "mystery", STANDARD, false, 2}, {0.16, "mystery", STANDARD, false, -1},
        {NAN, "tap", LOOSE, false, -1},        {INFINITY, "tap", LOOSE, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JudgeRules::grade_time(c.delta, c.type, c.assist, c.touch), c.grade)
            << c.delta << " " << c.type << " assist " << c.assist << (c.touch ? " touch" : "");
    // The decimal edges are 0.2 and 0.15, but the rounded bounds lie just above the first and just
    // below the second, which is why those exact differences grade 2 and -1 in the cases.
    EXPECT_GT(JudgeRules::good_window("drag", LOOSE), 0.2);
    EXPECT_LT(JudgeRules::good_window("tap", STANDARD, true), 0.15);
}

TEST(JudgeRules, TypesWithoutARowUseTheDefaultRow) {
    // A name must match whole: "pulses" does not pick up the pulse row.
    for (const char* type : {"tap", "hold", "flick", "trace", "", "TAP", "pulses"})
        EXPECT_EQ(JudgeRules::window_for(type), JudgeRules::DEFAULT_WINDOW) << type;
    EXPECT_EQ(JudgeRules::window_for("pulse"), JudgeRules::PULSE_WINDOW);
    EXPECT_EQ(JudgeRules::window_for("drag"), JudgeRules::DRAG_WINDOW);
    const JudgeWindow touch = JudgeRules::window_for("drag", true);
    EXPECT_EQ(touch.good, 0.18f + 0.005f);  // the bonus is a single-precision sum
}

// Whatever a caller lets through its good_window filter grades 0..2, at any assist and both modes.
TEST(JudgeRules, EveryDeltaWithinGoodWindowGrades) {
    // The assists 0.0137 and -0.03 are not in the table, so the rule is also tried on other
    // roundings.
    for (const char* type : {"tap", "pulse", "drag"})
        for (bool touch : {false, true})
            for (double assist : {LOOSE, STANDARD, STRICT, 0.0137, -0.03}) {
                const double good = JudgeRules::good_window(type, assist, touch);
                for (double d = 0.0; d <= good; d += 0.00001) {
                    const int g = JudgeRules::grade_time(d, type, assist, touch);
                    ASSERT_TRUE(g >= 0 && g <= 2) << type << " " << d;
                }
                // Repeated adding of 0.00001 need not land on the bound, so it is tested by
                // itself: the bound still grades, and the next double above it is a miss. This
                // needs good_window to return the very limit that grade_time applies.
                EXPECT_GE(JudgeRules::grade_time(good, type, assist, touch), 0);
                EXPECT_EQ(JudgeRules::grade_time(std::nextafter(good, 1.0), type, assist, touch), -1);
            }
}

TEST(JudgeRules, GradeColours) {
    const Color accent = Color::rgb8(0x12, 0x34, 0x56);
    EXPECT_EQ(JudgeRules::grade_color(0, accent), accent);
    EXPECT_EQ(JudgeRules::grade_color(1, accent), palette::PURPLE);
    EXPECT_EQ(JudgeRules::grade_color(2, accent), palette::GOLD);
    EXPECT_EQ(JudgeRules::grade_color(3, accent), palette::RED);
    // Values outside 0 to 2, the miss value -1 included, share the colour of 3.
    EXPECT_EQ(JudgeRules::grade_color(-1, accent), JudgeRules::grade_color(3, accent));
    EXPECT_EQ(JudgeRules::grade_color(42, accent), JudgeRules::grade_color(3, accent));
}

}  // namespace
}  // namespace qv
