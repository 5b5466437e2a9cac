// Reads every generated chart as a player meets it (after the play screen's lane rules) and against
// the rendered audio (through an onset detector unlike the generator's own), prints the figures and
// holds the bars a chart must clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
#include "media_files.h"
#include "play_lane_rules.h"
#include "timbre_profile.h"
#include "tools/assetgen/loudness_meter.h"
#include "tools/assetgen/ogg_vorbis.h"
#include "tools/assetgen/song_style.h"

namespace qv::assetgen {
namespace {

// Judges the generated charts from the outside. Each song's chart, melody curve and decoded audio
// are loaded once, measure() turns each difficulty into a ChartFigures row, and the ChartReport
// tests then only hold those shared rows against limits. The rows live in ChartReport::figures(),
// which SetUpTestSuite fills before the first test and which stays empty without the generated
// resources, so that SetUp skips. Times are compared with small tolerances, because notes meant to
// fall together need not hold identical doubles. SongBands stands apart: it decodes the audio
// again and looks at its loudness, peak and spectrum.
bool same_moment(double a, double b) {
    return std::fabs(a - b) < 0.0005;
}

// One row of the report: one difficulty of one song. longest_run and moved are taken after the
// play screen's lane rules, the other figures from the chart as written and the attacks. A chart
// without notes keeps the zeros.
struct ChartFigures {
    std::string song, key;
    int tier = 0;
    double level = 0.0;
    size_t notes = 0, on_onset = 0;
    double offset_ms = 0.0;  // median of each note's time less its nearest attack's (within 50 ms)
    double nps_mean = 0.0, nps_peak5 = 0.0;
    int chords = 0;  // moments with two or more notes
    int hands = 0;   // most contacts at once: notes at one moment plus holds and traces still held
    size_t strong = 0, strong_bare = 0;  // strong attacks of the audio, and those without a note
    int over_long = 0;                   // notes that start while a hold or trace runs
    int longest_run = 0;                 // consecutive notes on one key, as played
    int moved = 0;                       // notes the play screen's smoothing and de-duplication move
    int hold_lengths = 0;                // distinct hold lengths (to 10 ms)
    // A pulse with a negative dir counts as left, one with zero or above as right.
    int pulse_left = 0, pulse_right = 0;
    int trace_shapes = 0;  // distinct point counts among traces
    // Time and first letter of the kind for the first twelve notes without an attack within 10 ms,
    // kept for the failure message.
    std::vector<std::string> misses;
};

// The attacks a player hears as the song's accents: the strongest quarter of its attacks.
float strong_rise(const std::vector<Attack>& attacks) {
    std::vector<float> rises;
    for (const Attack& a : attacks) rises.push_back(a.rise);
    if (rises.empty()) return 0.0f;
    // Puts the value at three quarters of the sorted order in its place without sorting the rest.
    // With eight rises the index is 6, so the two strongest reach the threshold; rises equal to it
    // count as strong too.
    std::nth_element(rises.begin(), rises.begin() + rises.size() * 3 / 4, rises.end());
    return rises[rises.size() * 3 / 4];
}

// Needs notes and attacks in ascending time: both are searched with lower_bound, and the loops
// stop at the first note that lies too late.
ChartFigures measure(const std::string& song, int tier, const std::string& key, const DifficultyChart& d,
                     const MelodyCurve& curve, const std::vector<Attack>& attacks) {
    std::vector<double> onsets;
    for (const Attack& a : attacks) onsets.push_back(a.t);
    const float strong = strong_rise(attacks);
    ChartFigures f;
    f.song = song, f.key = key, f.tier = tier, f.level = d.level;
    const std::vector<ChartNote>& notes = d.notes;
    f.notes = notes.size();
    // The code below reads notes.front() and notes.back(), so an empty chart has to leave here.
    if (notes.empty()) return f;
    std::set<long> holds, shapes;
    std::vector<double> offsets;
    // End and start of the hold or trace that reaches furthest so far. Starting at -1 keeps a
    // first note at time 0 from counting as played over one.
    double long_until = -1.0, long_start = -1.0;
    for (size_t i = 0; i < notes.size(); ++i) {
        const ChartNote& n = notes[i];
        int contacts = 0;
        // Counts the note itself, its chord partners and what is still held. The scan starts at
        // the first note because a long hold may have begun far back.
        for (size_t j = 0; j < notes.size() && notes[j].t < n.t + 0.0005; ++j) {
            const ChartNote& o = notes[j];
            // A hold that ends just as the note starts is already released: one from 1.0 s lasting
            // 0.5 s adds no contact to a tap at 1.5 s, but does to a tap at 1.4 s.
            if (same_moment(o.t, n.t) || ((o.is_hold() || o.is_trace()) && o.t + o.dur > n.t + 1e-4))
                ++contacts;
        }
        f.hands = std::max(f.hands, contacts);
        auto near = std::lower_bound(onsets.begin(), onsets.end(), n.t - 0.050);
        // 1.0 means no attack was found; a real offset is at most 0.05 s either way. The sign is
        // kept, so a positive offset is a note that comes after its attack.
        double best = 1.0;
        for (; near != onsets.end() && *near <= n.t + 0.050; ++near)
            if (std::fabs(n.t - *near) < std::fabs(best)) best = n.t - *near;
        if (best < 1.0) offsets.push_back(best);
        auto it = std::lower_bound(onsets.begin(), onsets.end(), n.t - 0.010);
        if (it != onsets.end() && *it <= n.t + 0.010)
            ++f.on_onset;
        else if (f.misses.size() < 12)
            f.misses.push_back(std::to_string(n.t).substr(0, 7) +
                               std::string(note_kind_name(n.kind)).substr(0, 1));
        // Counts a chord once, at its second note. With three notes at 2.0 s the second one adds
        // to the count and the third does not, because the note two places before it shares the
        // moment.
        if (i > 0 && same_moment(notes[i - 1].t, n.t) && (i < 2 || !same_moment(notes[i - 2].t, n.t)))
            ++f.chords;
        // Tested before the note's own length is taken in, so a hold is not counted as lying over
        // itself. With a hold from 1.0 s to 3.0 s, a tap at 1.0 s is its chord partner, one at 2.0
        // s counts, and one at 3.0 s is past the end.
        if (n.t < long_until - 1e-6 && !same_moment(n.t, long_start)) ++f.over_long;
        if ((n.is_hold() || n.is_trace()) && n.t + n.dur > long_until)
            long_until = n.t + n.dur, long_start = n.t;
        // Lengths are told apart in hundredths of a second: 0.500 s and 0.504 s both give 50,
        // 0.506 s gives 51.
        if (n.is_hold()) holds.insert(std::lround(n.dur * 100.0));
        if (n.is_trace()) shapes.insert(static_cast<long>(n.path.size()));
        if (n.is_pulse()) (n.dir < 0 ? f.pulse_left : f.pulse_right) += 1;
    }
    for (const Attack& a : attacks) {
        // Attacks before the first note or after the last are left out, so an intro or a fade
        // without notes does not count against the chart.
        if (a.rise < strong || a.t < notes.front().t - 0.05 || a.t > notes.back().t + 0.05) continue;
        ++f.strong;
        auto it = std::lower_bound(notes.begin(), notes.end(), a.t - 0.050,
                                   [](const ChartNote& x, double t) { return x.t < t; });
        // The search gave the first note no earlier than 50 ms before the attack; if that one
        // comes more than 50 ms after it, no note covers the attack.
        if (it == notes.end() || it->t > a.t + 0.050) ++f.strong_bare;
    }
    if (!offsets.empty()) {
        // The median, so a few notes that sit near an unrelated attack do not shift the figure.
        // With an even count it is the upper of the two middle values.
        std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
        f.offset_ms = 1000.0 * offsets[offsets.size() / 2];
    }
    f.hold_lengths = static_cast<int>(holds.size());
    f.trace_shapes = static_cast<int>(shapes.size());
    // At least one second, so a chart whose notes all fall together does not divide by zero.
    const double span = std::max(notes.back().t - notes.front().t, 1.0);
    f.nps_mean = static_cast<double>(notes.size()) / span;
    // A five-second window that ends at note i and begins at note j. A note exactly 5 s earlier
    // has dropped out, so 60 notes in the window read as 12 per second. j cannot overtake i, as a
    // note is never 5 s earlier than itself.
    for (size_t i = 0, j = 0; i < notes.size(); ++i) {
        while (notes[j].t < notes[i].t - 5.0 + 1e-9) ++j;
        f.nps_peak5 = std::max(f.nps_peak5, static_cast<double>(i - j + 1) / 5.0);
    }
    const PlayLanes played = PlayLaneRules::prepare(notes, curve, key);
    f.moved = played.moved_by_smoothing + played.moved_by_dedupe;
    int run = 0, last_col = -1;
    for (const ChartNote& n : played.notes) {
        // Traces neither lengthen nor break a run: a tap, a trace and a tap with both taps in one
        // column make a run of 2.
        if (n.is_trace()) continue;
        const int col = PlayLaneRules::column(n.lane);
        run = col == last_col ? run + 1 : 1;
        last_col = col;
        f.longest_run = std::max(f.longest_run, run);
    }
    return f;
}

// Spearman's rank correlation.
double rank_correlation(const std::vector<double>& a, const std::vector<double>& b) {
    // Equal values share the mean of their places, or the order of songs with the same level would
    // sway the result. The values 5, 7, 7, 9 get the ranks 0, 1.5, 1.5 and 3. Counting from 0 is
    // harmless because the mean is taken off later.
    auto ranks = [](const std::vector<double>& v) {
        std::vector<size_t> idx(v.size());
        for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
        std::sort(idx.begin(), idx.end(), [&](size_t x, size_t y) { return v[x] < v[y]; });
        std::vector<double> r(v.size());
        for (size_t i = 0; i < idx.size();) {
            size_t j = i;
            while (j + 1 < idx.size() && v[idx[j + 1]] == v[idx[i]]) ++j;
            for (size_t k = i; k <= j; ++k) r[idx[k]] = 0.5 * (i + j);
            i = j + 1;
        }
        return r;
    };
    const std::vector<double> ra = ranks(a), rb = ranks(b);
    const double n = static_cast<double>(a.size());
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i) ma += ra[i] / n, mb += rb[i] / n;
    double sab = 0, saa = 0, sbb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        sab += (ra[i] - ma) * (rb[i] - mb);
        saa += (ra[i] - ma) * (ra[i] - ma);
        sbb += (rb[i] - mb) * (rb[i] - mb);
    }
    // The floor under the root gives 0 instead of a division by zero when one of the lists holds a
    // single repeated value.
    return sab / std::sqrt(std::max(saa * sbb, 1e-12));
}

class ChartReport : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // One chart stands for the whole generated set: without it nothing is loaded and the rows
        // stay empty.
        if (!std::filesystem::exists(RES + "/assets/chart/quorvale_drift.json")) return;
        for (int i = 0; i < 25; ++i) {
            const SongStyle& s = song_styles()[i];
            const std::string path = RES + "/assets/chart/" + s.id + ".json";
            const std::optional<SongChart> chart = ChartSanitiser::read(read_file(path), path);
            if (!chart) continue;
            const std::string mpath = RES + "/assets/chart/_melody/" + s.id + ".json";
            const MelodyCurve curve = MelodyCurve::from_json(read_file(mpath), mpath);
            const DecodedAudio audio = decode_vorbis_file(RES + "/assets/audio/" + s.id + ".ogg");
            const std::vector<Attack> attacks = BandEnergyOnsets::attacks(audio.mono, audio.rate);
            for (const auto& [key, d] : chart->difficulties)
                figures().push_back(measure(s.id, song_tier(i), key, d, curve, attacks));
        }
        std::printf(
            "| song | tier | diff | lvl | notes | on onset | offset ms | hands | strong bare | nps | peak 5 "
            "s | chords |"
            " over long | run | moved | hold lens | pulse L/R | trace shapes "
            "|\n|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
        for (const ChartFigures& f : figures())
            std::printf(
                "| %s | %d | %s | %.0f | %zu | %.1f %% | %+.1f | %d | %.0f %% of %zu | %.2f | %.1f | %d | %d "
                "| %d | "
                "%d | %d |"
                " %d/%d | %d |\n",
                f.song.c_str(), f.tier, f.key.c_str(), f.level, f.notes,
                100.0 * f.on_onset / std::max<size_t>(f.notes, 1), f.offset_ms, f.hands,
                100.0 * f.strong_bare / std::max<size_t>(f.strong, 1), f.strong, f.nps_mean, f.nps_peak5,
                f.chords, f.over_long, f.longest_run, f.moved, f.hold_lengths, f.pulse_left, f.pulse_right,
                f.trace_shapes);
    }
    // A static inside the function, so the rows are built at first use and shared by the tests,
    // each of which runs in a fixture object of its own.
    static std::vector<ChartFigures>& figures() {
        static std::vector<ChartFigures> all;
        return all;
    }
    void SetUp() override {
        if (figures().empty()) GTEST_SKIP() << "resources not generated";
    }
};

TEST_F(ChartReport, NotesLieOnAttacksTheOtherDetectorHears) {
    for (const ChartFigures& f : figures()) {
        // A chart without notes gives 0 of 1 here and fails, rather than dividing by zero.
        const double ratio = static_cast<double>(f.on_onset) / std::max<size_t>(f.notes, 1);
        std::string misses;
        for (const std::string& m : f.misses) misses += m + " ";
        EXPECT_GE(ratio, 0.95) << f.song << " " << f.key << ": " << f.on_onset << " of " << f.notes
                               << " within 10 ms; first misses " << misses;
    }
}

TEST_F(ChartReport, HandsMoveAndTheGameMovesNothing) {
    for (const ChartFigures& f : figures()) {
        // Three contacts arise from a chord struck during a hold, or from a single note over two
        // held ones.
        EXPECT_LE(f.hands, 2) << f.song << " " << f.key << ": a chord while a hold or trace is held";
        EXPECT_LE(f.longest_run, 3) << f.song << " " << f.key;
        EXPECT_EQ(f.moved, 0) << f.song << " " << f.key << ": the play screen re-lanes notes";
    }
}

TEST_F(ChartReport, ChordsAndLayeredNotesFromTheMiddleTiersUp) {
    for (const ChartFigures& f : figures()) {
        if (f.tier < 1 || f.key == "EZ") continue;
        EXPECT_GT(f.chords, 0) << f.song << " " << f.key;
        if (f.key == "IN") {
            EXPECT_GT(f.over_long, 0) << f.song << ": no tap over a hold";
        }
    }
}

TEST_F(ChartReport, VarietyOfHoldsPulsesAndTraces) {
    for (const ChartFigures& f : figures()) {
        // Below four pulses a lean says little. The halving rounds down: with seven pulses the two
        // sides may differ by 3, so 5 to 2 passes and 6 to 1 fails.
        if (f.pulse_left + f.pulse_right >= 4) {
            EXPECT_LE(std::abs(f.pulse_left - f.pulse_right), (f.pulse_left + f.pulse_right) / 2)
                << f.song << " " << f.key << ": pulses lean to one side";
        }
        if (f.key != "EZ") {
            EXPECT_GE(f.hold_lengths, 3) << f.song << " " << f.key;
        }
    }
}

TEST_F(ChartReport, LevelsFollowDensityAndDifficultiesDiffer) {
    std::vector<double> level, density, in_level, in_density;
    std::map<std::string, std::vector<size_t>> counts;
    for (const ChartFigures& f : figures()) {
        level.push_back(f.level);
        density.push_back(f.nps_mean);
        // The IN charts are also ranked among themselves, as the wide gaps between difficulties
        // could hide a poor order within one.
        if (f.key == "IN") in_level.push_back(f.level), in_density.push_back(f.nps_mean);
        counts[f.song].push_back(f.notes);
    }
    EXPECT_GE(rank_correlation(level, density), 0.93);
    EXPECT_GE(rank_correlation(in_level, in_density), 0.9);
    for (const auto& [song, c] : counts)
        for (size_t i = 1; i < c.size(); ++i)
            EXPECT_GE(static_cast<double>(c[i]), 1.2 * c[i - 1]) << song << ": difficulty " << i;
}

// The hardest chart of a song plays its accents: few of its strongest attacks go without a note.
TEST_F(ChartReport, InsaneChartsPlayTheSongsAccents) {
    for (const ChartFigures& f : figures()) {
        if (f.key != "IN") continue;
        EXPECT_LE(static_cast<double>(f.strong_bare), 0.4 * static_cast<double>(f.strong))
            << f.song << ": " << f.strong_bare << " of " << f.strong << " strong attacks without a note";
    }
}

// The top of the catalogue is dense, and its busiest stretch stays within reach of two hands.
TEST_F(ChartReport, TopChartsAreDenseButPlayable) {
    double sum = 0.0;
    int top = 0;
    for (const ChartFigures& f : figures()) {
        // The ceiling holds for each difficulty, while the floors below concern only IN charts
        // from level 8 up.
        EXPECT_LE(f.nps_peak5, 12.0) << f.song << " " << f.key;
        if (f.key != "IN" || f.level < 8) continue;
        EXPECT_GE(f.nps_mean, 4.0) << f.song;
        EXPECT_GE(f.nps_peak5, 8.0) << f.song;
        if (f.level >= 9) sum += f.nps_mean, ++top;
    }
    // Stops the test before the division when no chart went into the sum.
    ASSERT_GT(top, 0) << "no chart at level 9 or above";
    EXPECT_GE(sum / top, 5.0);
}

// The catalogue's tiers climb: per difficulty, each tier's charts stand higher on average than the
// tier before, and none below the easiest chart of the tier before.
TEST_F(ChartReport, LevelsClimbWithTheTiers) {
    std::map<std::string, std::map<int, std::vector<double>>> levels;  // key -> tier -> levels
    for (const ChartFigures& f : figures()) levels[f.key][f.tier].push_back(f.level);
    std::printf("| diff | tier | levels | mean |\n|---|---|---|---|\n");
    for (const auto& [key, tiers] : levels) {
        // Begins anew for each difficulty. The map yields tiers in ascending order, so these hold
        // the tier just before. Levels 2 and 3 followed by 2 and 4 pass: the mean climbs from 2.5
        // to 3 and the lowest stays at 2.
        double prev_mean = 0.0, prev_min = 0.0;
        for (const auto& [tier, v] : tiers) {
            double sum = 0.0;
            std::string list;
            for (double l : v) sum += l, list += std::to_string(static_cast<int>(l)) + " ";
            const double mean = sum / static_cast<double>(v.size());
            std::printf("| %s | %d | %s| %.1f |\n", key.c_str(), tier, list.c_str(), mean);
            EXPECT_GT(mean, prev_mean) << key << " tier " << tier;
            EXPECT_GE(*std::min_element(v.begin(), v.end()), prev_min) << key << " tier " << tier;
            prev_mean = mean, prev_min = *std::min_element(v.begin(), v.end());
        }
    }
}

// Where each song's power lies: below 150 Hz, 150 Hz to 2 kHz and above, from the decoded audio's
// spectrum (so the three add up to the whole), and its level.
struct BandShares {
    double low = 0.0, mid = 0.0, high = 0.0, rms_db = -99.0;
};

BandShares band_shares(const std::vector<float>& mono, int rate) {
    const TimbreProfile p = TimbreProfile::of(mono, rate);
    BandShares b;
    // The middle band is what the other two leave, held at 0 in case rounding takes their sum
    // above 1.
    b.low = p.low_share, b.high = p.high_share, b.mid = std::max(0.0, 1.0 - b.low - b.high);
    double e_all = 0.0;
    for (float x : mono) e_all += static_cast<double>(x) * x;
    // Ten times the logarithm of the mean square, which equals twenty times that of the RMS. A
    // sine of amplitude 0.5 has a mean square of 0.125 and reads about -9 dB; the small addend
    // makes silence read -120 dB instead of minus infinity.
    b.rms_db = 10.0 * std::log10(e_all / std::max<size_t>(mono.size(), 1) + 1e-12);
    return b;
}

TEST(SongBands, NoSongDrownsInItsBassOrClipsBetweenSamples) {
    if (!std::filesystem::exists(RES + "/assets/audio/quorvale_drift.ogg"))
        GTEST_SKIP() << "resources not generated";
    std::printf(
        "| song | key | below 150 Hz | 150 Hz - 2 kHz | above 2 kHz | RMS dBFS | LUFS | true peak dBTP "
        "|\n|---|---|---|---|---|---|---|---|\n");
    static const char* const NAMES[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // Indexed by the numeric value of s.mode, so the order here has to follow that enum.
    static const char* const MODES[] = {"major",          "minor",    "dorian", "mixolydian",
                                        "harmonic minor", "phrygian", "lydian"};
    for (int i = 0; i < 25; ++i) {
        const SongStyle& s = song_styles()[i];
        const DecodedAudio audio = decode_vorbis_file(RES + "/assets/audio/" + s.id + ".ogg");
        const BandShares b = band_shares(audio.mono, audio.rate);
        const double lufs = LoudnessMeter::integrated_lufs(audio.left, audio.right, audio.rate);
        const double peak = LoudnessMeter::true_peak_db(audio.left, audio.right);
        std::printf("| %s | %s %s | %.0f %% | %.0f %% | %.0f %% | %.1f | %.1f | %.1f |\n", s.id,
                    NAMES[s.root % 12], MODES[static_cast<int>(s.mode)], 100 * b.low, 100 * b.mid,
                    100 * b.high, b.rms_db, lufs, peak);
        // Measured between the samples as well, since the curve a converter draws can rise above
        // the largest sample.
        EXPECT_LE(peak, -1.0) << s.id << ": a converter clips between the samples";
        EXPECT_LE(b.low, 0.38) << s.id;
        EXPECT_GE(b.high, 0.03) << s.id;
    }
}

}  // namespace
}  // namespace qv::assetgen
