// Checks the generated songs, charts and melody curves in the build's resource folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "band_energy_onsets.h"
#include "game/data/chart_sanitiser.h"
#include "game/data/melody_curve.h"
#include "game/data/palette.h"
#include "media_files.h"
#include "platform/core/log.h"
#include "platform/io/json.h"
#include "tools/assetgen/chart_builder.h"
#include "tools/assetgen/ogg_vorbis.h"
#include "tools/assetgen/song_assets.h"
#include "tools/assetgen/song_style.h"

namespace qv::assetgen {
namespace {

// A member by reference (VariantDict::get copies, which would leave references into a temporary).
const Variant& at(const VariantDict& d, std::string_view key) {
    // Static, so the reference returned for a missing key stays valid after the call.
    static const Variant NIL;
    const Variant* v = d.find(key);
    return v ? *v : NIL;
}

// One chart stands for the whole generated set; the tests that read the resources skip without it.
bool resources_built() {
    return std::filesystem::exists(RES + "/assets/chart/quorvale_drift.json");
}

// A parse error is recorded as a test failure, yet the caller still gets an empty Variant, so the
// test runs on to its own checks.
Variant load_json(const std::string& path) {
    std::string error;
    auto v = parse_json(read_file(path), &error);
    EXPECT_TRUE(v.has_value()) << path << ": " << error;
    return v.value_or(Variant());
}

// Synthetic attacks of the kinds the songs use: plucked clicks, a kick's pitch drop, hat noise; a
// slow swell and a held tone make none.
TEST(BandEnergyOnsetsTest, FindsAttacksWithinAFewMillisecondsAndIgnoresSwells) {
    const int rate = 44100;
    std::vector<float> signal(rate * 4, 0.0f);
    // Seconds to a sample index, rounded down: 1.234 s becomes 54419. The latest sound ends at
    // about 3.95 s, inside the 4 s buffer.
    auto at = [&](double t) { return static_cast<size_t>(t * rate); };
    const double plucks[] = {0.5, 0.9, 1.234, 2.0, 2.1};
    for (double t : plucks)
        for (size_t i = 0; i < 4000; ++i) {
            // Each click is a tone near 1.4 kHz that decays by a factor e every 300 samples, about
            // 7 ms. Its 4000 samples last 91 ms, so the click at 2.0 s has ended before the one at
            // 2.1 s begins.
            const double x = static_cast<double>(i);
            signal[at(t) + i] += static_cast<float>(0.5 * std::exp(-x / 300.0) * std::sin(x * 0.2));
        }
    // A kick at 2.6 s: a sine falling from 150 to 50 Hz.
    double ph = 0.0;
    for (size_t i = 0; i < 20000; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The phase is summed in cycles, so the falling pitch bends the sine without a jump that
        // would add a click of its own. The kick runs on past 3.0 s, but by then its envelope is
        // down to about 0.001 and does not hide the hat.
        ph += (50.0 + 100.0 * std::exp(-t / 0.03)) / rate;
        signal[at(2.6) + i] += static_cast<float>(0.7 * std::sin(2.0 * M_PI * ph) * std::exp(-t / 0.06));
    }
    // Hat noise at 3.0 s.
    uint32_t seed = 12345;
    for (size_t i = 0; i < 6000; ++i) {
        // Unsigned arithmetic wraps, and the fixed seed gives the same noise on each run. Read as
        // signed and divided by 2^31, the value lies between -1 and 1.
        seed = seed * 1664525u + 1013904223u;
        const float n = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
        signal[at(3.0) + i] += 0.3f * n * std::exp(-static_cast<float>(i) / 700.0f);
    }
    // A swell rising and falling over 3.2 s to 3.95 s: no attack anywhere in it.
    for (size_t i = 0; i < at(0.75); ++i) {
        // Squared below, this half sine starts and ends at zero with no slope, so neither edge of
        // the swell forms a step.
        const double x = std::sin(M_PI * static_cast<double>(i) / at(0.75));
        signal[at(3.2) + i] += static_cast<float>(0.3 * x * x * std::sin(i * 0.03));
    }
    const std::vector<double> found = BandEnergyOnsets::detect(signal, rate);
    const std::vector<double> want = {0.5, 0.9, 1.234, 2.0, 2.1, 2.6, 3.0};
    std::string got;
    for (double t : found) got += std::to_string(t) + " ";
    // The sizes must match before the loop pairs the two lists by index. One false onset from the
    // swell, or one missed attack, stops the test here and prints the times found.
    ASSERT_EQ(found.size(), want.size()) << got;
    for (size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], want[i], 0.004) << i;
}

// Runs each test once per song. The parameter is the song's index in song_styles(), and both JSON
// files are loaded afresh for each test.
class SongFilesTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        // A skip here returns from SetUp and keeps the test body from running, so the bodies can
        // use style without a null check.
        if (!resources_built()) GTEST_SKIP() << "resources not generated (QV_ASSETS off)";
        style = &song_styles()[GetParam()];
        chart = load_json(RES + "/assets/chart/" + style->id + ".json");
        melody = load_json(RES + "/assets/chart/_melody/" + style->id + ".json");
    }
    const SongStyle* style = nullptr;
    Variant chart, melody;
};

TEST_P(SongFilesTest, ChartHasTheMetadataAndSaneNotes) {
    const VariantDict& c = chart.dict();
    for (const char* key : {"id", "title", "subtitle", "tagline", "artist", "chapter", "sector",
                            "sector_name", "accent", "bpm", "duration", "preview", "audio", "difficulties"})
        EXPECT_TRUE(c.has(key)) << style->id << " lacks " << key;
    EXPECT_EQ(c.get("id", {}).as_string(), style->id);
    EXPECT_EQ(c.get("title", {}).as_string(), style->title);
    EXPECT_NE(c.get("chapter", {}).as_string().find(" // "), std::string::npos);
    EXPECT_EQ(c.get("audio", {}).as_string(), std::string("assets/audio/") + style->id + ".ogg");
    // The accents are handed out in the game's own order, so a chart and the fallback agree.
    const auto sector = static_cast<size_t>(c.get("sector", {}).as_int());
    // Sectors count from 1. A zero would wrap round in the unsigned sector - 1 below, so the test
    // stops first. Past the end of the palette the accents repeat from its start.
    ASSERT_GE(sector, 1u);
    EXPECT_EQ(c.get("accent", {}).as_string(),
              palette::SONG_ACCENTS[(sector - 1) % palette::SONG_ACCENTS.size()]);
    const double duration = c.get("duration", {}).as_real();
    EXPECT_GE(duration, 90.0);
    EXPECT_LE(duration, 150.0);
    const VariantDict& diffs = at(c, "difficulties").dict();
    // The order matters as well as the names: the loop below walks the keys in this order and
    // expects each difficulty to be denser and higher in level than the one before.
    ASSERT_EQ(diffs.keys(), (std::vector<std::string>{"EZ", "HD", "IN"}));
    const std::set<std::string> types = {"tap", "drag", "flick", "hold", "pulse", "trace"};
    size_t prev_count = 0;
    double prev_level = 0.0;
    for (const std::string& key : diffs.keys()) {
        const VariantDict& d = diffs.find(key)->dict();
        const VariantArray& notes = at(d, "notes").array();
        EXPECT_GT(notes.size(), prev_count)
            << style->id << " " << key << ": density must rise with difficulty";
        EXPECT_GT(d.get("level", {}).as_real(), prev_level);
        prev_count = notes.size();
        prev_level = d.get("level", {}).as_real();
        const int64_t lines = d.get("lines", {}).as_int();
        EXPECT_TRUE(lines >= 1 && lines <= 3);
        // Starts again for each difficulty. Equal times are allowed, so notes may sound together.
        double last_t = -1.0;
        for (const Variant& nv : notes) {
            const VariantDict& n = nv.dict();
            const std::string type = n.get("type", {}).as_string();
            // The fallback is out of range on purpose: a note without a time reads as -1 and fails
            // the check against 0. The lane's fallback of 9 works the same way.
            const double t = n.get("t", {}).as_real(-1.0);
            ASSERT_TRUE(types.count(type)) << type;
            EXPECT_GE(t, last_t) << style->id << " " << key << ": notes out of order";
            EXPECT_GE(t, 0.0);
            last_t = t;
            const double lane = n.get("lane", {}).as_real(9.0);
            EXPECT_TRUE(lane >= -0.8001 && lane <= 0.8001);
            double end = t;
            // These two types last beyond their start, so their end counts towards the audio
            // length. A hold at 100 s lasting 3 s needs a duration of at least 105 s.
            if (type == "hold" || type == "trace") {
                const double dur = n.get("dur", {}).as_real();
                EXPECT_GT(dur, 0.001);
                EXPECT_LE(dur, 60.0);
                end += dur;
            }
            if (type == "trace") {
                const VariantArray& path = at(n, "path").array();
                EXPECT_GE(path.size(), 2u);
                for (const Variant& p : path) EXPECT_GE(p.array().size(), 2u);
            }
            if (type == "pulse") {
                const int64_t dir = n.get("dir", {}).as_int();
                EXPECT_TRUE(dir == 1 || dir == -1);
            }
            EXPECT_LE(end + 2.0, duration) << style->id << ": the audio must outlast the last note by 2 s";
        }
        const VariantArray& events = at(d, "events").array();
        EXPECT_GE(events.size(), 4u);
        bool splits = false;
        // Finds whether at least one event has a positive split. A difficulty with one line must
        // have none, and one with two or three lines must have some.
        for (const Variant& e : events) splits = splits || e.dict().get("split", {}).as_int() > 0;
        EXPECT_EQ(splits, lines > 1) << style->id << " " << key;
    }
}

TEST_P(SongFilesTest, MelodyIsVoicedWideAndAgreesWithTheChartLanes) {
    // melody_lane is given samples and a time but no step, so the step in the file has to equal
    // the generator's constant.
    EXPECT_DOUBLE_EQ(melody.dict().get("step", {}).as_real(), MELODY_STEP);
    std::vector<int> samples;
    for (const Variant& v : at(melody.dict(), "midi").array())
        samples.push_back(static_cast<int>(v.as_int()));
    std::vector<int> voiced;
    // Zero and below mark a rest; the positive values are MIDI note numbers.
    for (int s : samples)
        if (s > 0) voiced.push_back(s);
    // Also keeps the range check below from dereferencing the end of an empty list.
    ASSERT_GE(voiced.size(), 8u);
    // Twelve semitones, so the melody must span at least an octave.
    EXPECT_GE(
        *std::max_element(voiced.begin(), voiced.end()) - *std::min_element(voiced.begin(), voiced.end()),
        12);
    EXPECT_LT(voiced.size(), samples.size()) << "rests are unvoiced";
    const VariantDict& diffs = at(chart.dict(), "difficulties").dict();
    for (const std::string& key : diffs.keys()) {
        for (const Variant& nv : at(diffs.find(key)->dict(), "notes").array()) {
            const double t = nv.dict().get("t", {}).as_real();
            const double ml = melody_lane(samples, t);
            // NaN means the melody gives no lane at this time, so the note's own lane stands
            // unchecked.
            if (std::isnan(ml)) continue;
            const double snapped = ChartSanitiser::snap_lane(ml);
            EXPECT_NEAR(nv.dict().get("lane", {}).as_real(), snapped, 1e-6)
                << style->id << " " << key << " t=" << t;
        }
    }
}

TEST_P(SongFilesTest, AudioIsCleanModeratelyLoudAndAsLongAsTheChartSays) {
    const DecodedAudio audio = decode_vorbis_file(RES + "/assets/audio/" + style->id + ".ogg");
    ASSERT_EQ(audio.rate, 44100);
    ASSERT_EQ(audio.channels, 2);
    EXPECT_LT(audio.peak, 1.0f) << "clipping";
    double energy = 0.0;
    // Summed in double, since adding millions of small squares in float would lose precision.
    for (float v : audio.mono) energy += static_cast<double>(v) * v;
    // Mean square in decibels against full scale: a mean of 0.01 gives -20 dB, just inside the
    // limits. The small constant keeps the logarithm finite for silence, and the divisor of at
    // least 1 covers an empty decode.
    const double rms_db = 10.0 * std::log10(energy / std::max<size_t>(audio.mono.size(), 1) + 1e-12);
    EXPECT_GT(rms_db, -21.0) << style->id << ": too quiet";
    EXPECT_LT(rms_db, -11.0) << style->id << ": too loud";
    // The mono mix holds one sample per frame, so 4,410,000 samples at 44100 Hz are 100 s. The
    // tolerance below is 2205 samples.
    const double seconds = static_cast<double>(audio.mono.size()) / audio.rate;
    EXPECT_NEAR(seconds, chart.dict().get("duration", {}).as_real(), 0.05);
    // Whether the notes sit on the attacks of this audio is held per chart by the chart report.
}

TEST_P(SongFilesTest, TheGameReadsTheChartAndMelodyWithNothingDropped) {
    const std::string path = RES + "/assets/chart/" + style->id + ".json";
    // Must exist before the read, so that the reader's warnings are counted.
    LogCapture log;
    const std::optional<SongChart> song = ChartSanitiser::read(read_file(path), path);
    ASSERT_TRUE(song.has_value());
    EXPECT_EQ(log.warnings() + log.errors(), 0) << (log.entries().empty() ? "" : log.entries()[0].message);
    const VariantDict& diffs = at(chart.dict(), "difficulties").dict();
    ASSERT_EQ(song->difficulties.size(), diffs.size());
    for (const auto& [key, diff] : song->difficulties) {
        ASSERT_TRUE(diffs.has(key));
        // Compares what the reader kept with the raw JSON, so a note it discarded shows up as a
        // smaller count.
        EXPECT_EQ(diff.notes.size(), at(diffs.find(key)->dict(), "notes").array().size())
            << style->id << " " << key;
        EXPECT_EQ(diff.events.size(), at(diffs.find(key)->dict(), "events").array().size())
            << style->id << " " << key;
    }
    const std::string mpath = RES + "/assets/chart/_melody/" + style->id + ".json";
    const MelodyCurve curve = MelodyCurve::from_json(read_file(mpath), mpath);
    ASSERT_FALSE(curve.empty());
    EXPECT_GE(curve.hi() - curve.lo(), 3.0) << "the curve must be wide enough to give lanes";
    // The lanes the chart wrote are the lanes the game takes from the curve.
    for (const auto& [key, diff] : song->difficulties)
        for (const ChartNote& n : diff.notes) {
            // The same agreement as in the melody test, but through the game's MelodyCurve instead
            // of the generator's melody_lane, so the two lookups are held to the same lanes.
            const double lane = curve.lane_at(n.t);
            if (std::isnan(lane)) continue;
            EXPECT_NEAR(ChartSanitiser::snap_lane(lane), n.lane, 1e-6) << key << " t=" << n.t;
        }
}

// The range stops before 25, giving indexes 0 to 24. The song id becomes part of the test name, so
// ids must be unique and made of characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(AllSongs, SongFilesTest, ::testing::Range(0, 25),
                         [](const auto& info) { return std::string(song_styles()[info.param].id); });

// Types are gathered over every song and difficulty, so a single song need not use all six.
// Density looks at the IN charts alone.
TEST(SongCatalogueTest, NoteTypesAppearFromTheirTierAndDensityRisesWithTier) {
    if (!resources_built()) GTEST_SKIP() << "resources not generated";
    std::set<std::string> seen;
    std::map<int, double> in_density;
    std::map<int, int> songs_in_tier;
    for (int i = 0; i < 25; ++i) {
        const SongStyle& s = song_styles()[i];
        const Variant chart = load_json(RES + "/assets/chart/" + s.id + ".json");
        const VariantDict& diffs = at(chart.dict(), "difficulties").dict();
        for (const std::string& key : diffs.keys())
            for (const Variant& n : at(diffs.find(key)->dict(), "notes").array())
                seen.insert(n.dict().get("type", {}).as_string());
        ++songs_in_tier[song_tier(i)];
        // Notes per second, so long songs do not count as denser: 900 notes in 120 s add 7.5.
        in_density[song_tier(i)] +=
            at(diffs.find("IN")->dict(), "notes").array().size() / chart.dict().get("duration", {}).as_real();
    }
    EXPECT_EQ(seen, (std::set<std::string>{"tap", "drag", "flick", "hold", "pulse", "trace"}));
    // Divides by the number of songs, so tiers of different sizes compare fairly. A tier without
    // songs gives 0/0, and the comparison with NaN fails.
    for (int tier = 1; tier < 4; ++tier)
        EXPECT_GT(in_density[tier] / songs_in_tier[tier], in_density[tier - 1] / songs_in_tier[tier - 1])
            << tier;
}

// Rebuilds the first song and compares whole files, so a clock value or an unseeded random number
// in the output would fail here. The Ogg bytes are copied by range because they may contain zeros.
TEST(SongDeterminismTest, RegeneratingASongGivesTheSameBytesAsTheBuild) {
    if (!resources_built()) GTEST_SKIP() << "resources not generated";
    const SongAssets a = make_song_assets(0);
    EXPECT_EQ(std::string(a.ogg.begin(), a.ogg.end()), read_file(RES + "/assets/audio/quorvale_drift.ogg"));
    EXPECT_EQ(a.chart_json, read_file(RES + "/assets/chart/quorvale_drift.json"));
    EXPECT_EQ(a.melody_json, read_file(RES + "/assets/chart/_melody/quorvale_drift.json"));
}

}  // namespace
}  // namespace qv::assetgen
