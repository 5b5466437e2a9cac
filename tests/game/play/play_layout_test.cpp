/*
 * Checks the numbers a PlayLayout hands to the play: where the stage sits, how far and how long
 * notes travel, and how near a press must be. Each table row sets up a fresh layout, so no mode,
 * size or speed carries over from the row before. The expected values are written as the formula
 * behind them wherever screen size, touch or note speed changes a base figure.
 */
#include "game/play/play_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

TEST(PlayLayout, LayoutNumbersByScreenAndMode) {
    struct Case {
        bool touch;
        double w, h;
        double base_x, base_y, scale, approach_dist;
    };
    // Desktop keeps scale 1 and shortens the travel with the height, while touch shrinks the field
    // and divides the travel by that scale. At 1280 x 720 the touch travel is 613.33 / 0.6667 =
    // 920; at 800 x 360 the 0.55 floor leaves 306.67 / 0.55, about 557.6.
    const Case cases[] = {
        {false, 1920, 1080, 960, 745, 1.0, 920},
        {false, 1280, 720, 640, 745.0 * 720 / 1080, 1.0, 920.0 * 720 / 1080},
        {true, 1920, 1080, 960, 745, 1.0, 920},
        {true, 1280, 720, 640, 745.0 * 720 / 1080, 1280.0 / 1920, 920},  // scaled field, same design travel
        {true, 800, 360, 400, 745.0 * 360 / 1080, 0.55,
         745.0 * 360 / 1080 * 920 / 745 / 0.55},              // scale floor
        {true, 2560, 1080, 1280, 745, 1.0, 920},              // never above 1
        {false, 0, 0, 0.5, 745.0 / 1080, 1.0, 920.0 / 1080},  // a zero-sized window stays finite
    };
    for (const Case& c : cases) {
        PlayLayout l;
        l.set_mode(c.touch);
        l.compute(c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (c.touch ? " touch" : " desktop"));
        EXPECT_DOUBLE_EQ(l.stage_base().x, c.base_x);
        EXPECT_DOUBLE_EQ(l.stage_base().y, c.base_y);
        EXPECT_DOUBLE_EQ(l.field_scale(), c.scale);
        EXPECT_NEAR(l.approach_dist(), c.approach_dist, 1e-9);
    }
}

TEST(PlayLayout, ModeValuesAndRadii) {
    PlayLayout desk, touch;
    desk.set_mode(false);
    touch.set_mode(true);
    EXPECT_EQ(desk.line_half_width(), 560.0);
    EXPECT_EQ(touch.line_half_width(), 820.0);
    EXPECT_EQ(desk.note_scale(), 1.0);
    EXPECT_EQ(touch.note_scale(), 1.2);
    struct Radius {
        const char* type;
        double r;
    };
    // An unknown type such as "other" gets the tap radius.
    for (const Radius& r :
         {Radius{"tap", 150}, Radius{"hold", 156}, Radius{"pulse", 158}, Radius{"drag", 164},
          Radius{"flick", 172}, Radius{"trace", 150}, Radius{"other", 150}}) {
        EXPECT_EQ(desk.hit_radius(r.type), r.r) << r.type;
        EXPECT_EQ(touch.hit_radius(r.type), r.r * 1.25) << r.type;
    }
    EXPECT_EQ(desk.cover_radius(), 176.0);
    EXPECT_EQ(touch.cover_radius(), 220.0);
}

TEST(PlayLayout, ApproachTimeAndLookAhead) {
    struct Case {
        const char* diff;
        double speed;
        double approach, lead;
    };
    // The approach is the difficulty's base time divided by the speed, and an unknown difficulty
    // uses the EZ base. The lead stays at 2.45 until a slow approach outgrows it, as 3.5 does. A
    // NaN speed counts as 1.1.
    const Case cases[] = {
        {"EZ", 1.0, 1.75, 2.45},       {"HD", 1.0, 1.5, 2.45},   {"IN", 1.0, 1.32, 2.45},
        {"XX", 1.0, 1.75, 2.45},       {"EZ", 0.5, 3.5, 3.85},   {"IN", 2.0, 0.66, 2.45},
        {"HD", 1.1, 1.5 / 1.1, 2.45},  {"EZ", 9.0, 0.875, 2.45},  // speed kept within 0.5..2
        {"EZ", NAN, 1.75 / 1.1, 2.45},
    };
    for (const Case& c : cases) {
        PlayLayout l;
        l.apply_note_speed(c.diff, c.speed);
        EXPECT_DOUBLE_EQ(l.approach_time(), c.approach) << c.diff << " " << c.speed;
        EXPECT_DOUBLE_EQ(l.hint_lead(), c.lead) << c.diff << " " << c.speed;
    }
}

}  // namespace
}  // namespace qv
