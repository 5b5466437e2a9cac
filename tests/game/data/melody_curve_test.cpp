/*
 * Builds short pitch lists as JSON, loads them with MelodyCurve::from_json and checks the
 * statistics and lookups made from them. A pitch of 0 stands for silence: it keeps its place in
 * time but takes no part in the percentiles, the scale or the nearest-pitch search. Failed or too
 * sparse input gives the empty curve, whose lookups return NaN.
 */
#include "game/data/melody_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/log.h"

namespace qv {
namespace {

// step is inserted as raw JSON, so a quoted value tests the wrong type; left out, the curve uses
// its default step.
std::string melody(const std::string& midi, const std::string& step = "") {
    return "{" + (step.empty() ? "" : "\"step\": " + step + ", ") + "\"midi\": [" + midi + "]}";
}

// Eight entries are not enough when one of them is silent. The last line has exactly eight voiced
// ones and is accepted.
TEST(MelodyCurve, NeedsEightVoicedPitches) {
    MelodyCurve seven = MelodyCurve::from_json(melody("0, 60, 61, 62, 63, 64, 65, 66"), "m");
    EXPECT_TRUE(seven.empty());
    EXPECT_TRUE(std::isnan(seven.lane_at(0.1)));
    EXPECT_TRUE(std::isnan(seven.midi_at(0.1)));
    EXPECT_EQ(seven.mid(), 0.0);
    EXPECT_FALSE(MelodyCurve::from_json(melody("60, 61, 62, 63, 64, 65, 66, 67"), "m").empty());
}

TEST(MelodyCurve, PercentilesAndScale) {
    std::string midi;
    for (int i = 1; i <= 20; ++i) midi += (i > 1 ? ", " : "") + std::to_string(59 + i);  // 60..79
    MelodyCurve c = MelodyCurve::from_json(melody("0, " + midi), "m");
    EXPECT_EQ(c.lo(), 61);   // 2nd smallest
    EXPECT_EQ(c.hi(), 79);   // largest
    EXPECT_EQ(c.mid(), 70);  // 11th smallest
    EXPECT_EQ(c.midi().size(), 21u);
    // Classes 0..7 occur twice (60..67 and 72..79), 8..11 once: the seven most used are 0..6.
    EXPECT_EQ(c.scale(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(MelodyCurve, PitchesBeyondTheIntegerRangeKeepTheirClass) {
    // 1e300 is a whole number divisible by 12: class 0, never a cast that overflows.
    MelodyCurve c =
        MelodyCurve::from_json(melody("61, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300"), "m");
    ASSERT_FALSE(c.empty());
    // Only classes that occur are listed, so the scale may have fewer than seven entries.
    EXPECT_EQ(c.scale(), (std::vector<int>{0, 1}));
    EXPECT_EQ(c.lo(), 61);
}

TEST(MelodyCurve, RawPitchTakesTheNearestVoicedSampleWithin04s) {
    // step 0.05: samples 0..9 voiced, 10..19 silent, 20 voiced at 1.0 s.
    MelodyCurve c = MelodyCurve::from_json(
        melody("60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 72"), "m");
    EXPECT_EQ(c.raw_pitch_at(0.0), 60);
    EXPECT_EQ(c.raw_pitch_at(0.101), 62);
    EXPECT_EQ(c.raw_pitch_at(0.75), 72);   // 0.25 from 1.0, 0.3 from 0.45
    EXPECT_EQ(c.raw_pitch_at(0.725), 69);  // exactly between 0.45 and 1.0... 0.275 each: lower index wins
    EXPECT_TRUE(std::isnan(c.raw_pitch_at(1.45)));  // 0.45 s away from sample 20 though inside the window
    EXPECT_TRUE(std::isnan(c.raw_pitch_at(-5)));
    // Casting 1e300 or NaN to an integer index is undefined in C++, so such times are tried as
    // well as merely distant ones.
    EXPECT_TRUE(std::isnan(c.raw_pitch_at(1e300)));
    EXPECT_TRUE(std::isnan(c.raw_pitch_at(std::nan(""))));
}

TEST(MelodyCurve, LanesNeedASpanOfThreeSemitones) {
    // These pitches span at most 2.5 semitones, too few to spread over the lanes.
    MelodyCurve narrow =
        MelodyCurve::from_json(melody("60, 60, 61, 61, 62, 62, 62.5, 62.5, 62.5, 62.5"), "m");
    EXPECT_TRUE(std::isnan(narrow.lane_at(0)));
    EXPECT_FALSE(std::isnan(narrow.midi_at(0)));  // still tunes hit sounds

    MelodyCurve wide = MelodyCurve::from_json(melody("60, 60, 62, 64, 66, 68, 70, 72, 72, 80"), "m");
    ASSERT_EQ(wide.lo(), 60);
    ASSERT_EQ(wide.hi(), 80);
    EXPECT_DOUBLE_EQ(wide.lane_at(0.0), -0.8);
    EXPECT_DOUBLE_EQ(wide.lane_at(0.45), 0.8);
    // Time 0.15 is sample 3, pitch 64, which lies 4 of the 20 semitones above lo and gives -0.48.
    EXPECT_DOUBLE_EQ(wide.lane_at(0.15), -0.8 + 1.6 * 4.0 / 20.0);
}

TEST(MelodyCurve, SnapToScale) {
    const std::vector<int> major = {0, 2, 4, 5, 7, 9, 11};
    // The pitch is rounded to 61 first, which makes 60 and 62 equally near; unrounded, 62 would
    // win.
    EXPECT_EQ(MelodyCurve::snap_to_scale(61.4, major), 60);  // 0 and 2 equally near: 0 comes first
    EXPECT_EQ(MelodyCurve::snap_to_scale(0, {6}), -6);
    EXPECT_EQ(MelodyCurve::snap_to_scale(64.6, major), 65);
    // An empty scale leaves just the rounding.
    EXPECT_EQ(MelodyCurve::snap_to_scale(63.5, {}), 64);
}

TEST(MelodyCurve, MalformedFilesGiveTheEmptyCurveWithOneWarning) {
    const std::string pitches = "60, 61, 62, 63, 64, 65, 66, 67";
    // One bad pitch rejects the file even though eight good ones remain.
    const std::string cases[] = {
        melody(pitches, "0"),
        melody(pitches, "-0.05"),
        melody(pitches, "0.004"),
        melody(pitches, "\"0.05\""),
        melody(pitches + ", \"x\""),
        melody(pitches + ", null"),
        "{\"midi\": 5}",
        "[1, 2]",
        "{broken",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        LogCapture log;
        MelodyCurve c = MelodyCurve::from_json(text, "m.json");
        EXPECT_TRUE(c.empty());
        EXPECT_EQ(c.step(), MelodyCurve::DEFAULT_STEP);
        EXPECT_EQ(log.warnings(), 1);
    }
    LogCapture log;
    // 0.005 is accepted while 0.004 above is not.
    MelodyCurve fine = MelodyCurve::from_json(melody(pitches, "0.005"), "m.json");
    EXPECT_FALSE(fine.empty());
    EXPECT_EQ(fine.step(), 0.005);
    EXPECT_EQ(log.warnings(), 0);
}

}  // namespace
}  // namespace qv
