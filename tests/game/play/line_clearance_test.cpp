// Every generated chart played through its line events on a 1920 x 1080 desktop: a judgment line
// that carries notes must stay above the HUD's bottom band (hint panel, key rail, tilt gauge) with a
// margin, so no note lands where a panel covers it; so do the paths of traces, which hang from it. Prints how
// much of the plays a panel covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "game/data/chart_sanitiser.h"
#include "game/data/melody_curve.h"
#include "game/play/line_slots.h"
#include "game/play/play_chart.h"
#include "game/play/play_layout.h"
#include "platform/core/log.h"
#include "platform/io/file_access.h"
#include "play_fixture.h"

namespace qv {
namespace {

constexpr std::array<std::string_view, 3> DIFFS = {"EZ", "HD", "IN"};
const std::string CHARTS = std::string(QV_TEST_RESOURCE_DIR) + "/assets/chart/";

// The desktop HUD's bottom band at 1920 x 1080 (no safe-area pads): its top, and its three panels.
constexpr double BAND_TOP = 1080.0 - 234.0;
constexpr double MARGIN = 24.0;  // a line keeps at least this far above the band
struct Rect {
    double x0, y0, x1, y1;
    [[nodiscard]] bool contains(FieldPoint p) const {
        return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
    }
};
constexpr std::array<Rect, 3> PANELS = {{
    {960.0 - 440.0, 1080.0 - 234.0, 960.0 + 440.0, 1080.0 - 176.0},   // hint panel
    {960.0 - 480.0, 1080.0 - 148.0, 960.0 + 480.0, 1080.0 - 40.0},    // key rail
    {1920.0 - 520.0, 1080.0 - 244.0, 1920.0 - 60.0, 1080.0 - 148.0},  // tilt gauge
}};
constexpr double TRACE_HALF_THICKNESS = 10.0;  // a trace's band reaches this far past its path
constexpr double STEP = 1.0 / 30.0;            // s between sampled frames
constexpr int LINE_SAMPLES = 29;               // points along each line

struct Tally {
    double carried = 0.0;  // s of slot time with a shown line carrying notes
    double covered = 0.0;  // s of that with some point of the line on a panel
    int notes = 0;
    int notes_covered = 0;  // notes whose landing point is on a panel
};

// A slot carries notes at t while one of its notes approaches or is under way.
bool carries(const std::vector<PlayNote>& notes, int slot, double t, double approach) {
    for (const PlayNote& n : notes)
        if (n.slot == slot && n.t - approach <= t && t <= n.t + std::max(n.dur, 0.0)) return true;
    return false;
}

bool held(const std::vector<PlayNote>& notes, int slot, double t) {
    for (const PlayNote& n : notes)
        if (n.slot == slot && n.dur > 0.0 && n.t <= t && t <= n.t + n.dur) return true;
    return false;
}

TEST(LineClearance, LinesCarryingNotesStayAboveTheHudBand) {
    const std::vector<std::string> ids = test::chart_ids(CHARTS);
    if (ids.empty()) GTEST_SKIP() << "generated charts not built";
    LogCapture quiet;
    Tally all;
    for (const std::string& id : ids) {
        const test::ShippedSong song = test::read_shipped_song(CHARTS, id);
        const auto& chart = song.chart;
        ASSERT_TRUE(chart) << id;
        const MelodyCurve& melody = song.melody;
        for (std::string_view key : DIFFS) {
            SCOPED_TRACE(id + " " + std::string(key));
            const DifficultyChart* diff = chart->difficulty(key);
            ASSERT_NE(diff, nullptr);
            PlayLayout layout;
            PlayChart play;
            test::prepare_desktop_play(diff, melody, key, layout, play);
            LineSlots slots;
            slots.build(layout.line_half_width());
            slots.set_stage(layout.stage_base(), 1.0);
            slots.set_bpm(chart->bpm);
            slots.set_allowed_slots(play.allowed_slots());
            slots.configure_motions(play.events(), chart->bpm, 1.0);
            const std::vector<PlayNote>& notes = play.notes();
            const double half = slots.line_half_width();
            Tally tally;
            double worst = -1.0e9;  // lowest on-screen point of a carrying line, px
            double worst_t = 0.0;
            const double start = std::max(0.0, play.first_note_time() - layout.approach_time());
            for (double t = start; t <= play.last_note_time(); t += STEP) {
                slots.update(t, STEP, 0.0);
                const SlotList shown = play.slots_for_split(slots.state(PlayNote::SLOT_MID).split);
                for (int slot = 0; slot < LineSlots::MAX_SLOTS; ++slot) {
                    if (!shown.contains(slot) && !held(notes, slot, t)) continue;
                    if (!carries(notes, slot, t, layout.approach_time())) continue;
                    tally.carried += STEP;
                    const double curve = slots.state(slot).curve;
                    bool on_panel = false;
                    for (int k = 0; k < LINE_SAMPLES; ++k) {
                        const double lx = -half + 2.0 * half * k / (LINE_SAMPLES - 1);
                        const FieldPoint p =
                            slots.slot_to_global(slot, {lx, LineSlots::bow(lx, curve, half)});
                        for (const Rect& r : PANELS) on_panel = on_panel || r.contains(p);
                        if (p.x >= 0.0 && p.x <= 1920.0 && p.y > worst) {
                            worst = p.y;
                            worst_t = t;
                        }
                    }
                    // A trace draws its path from the slot's origin, without the bow.
                    for (const PlayNote& n : notes) {
                        if (n.slot != slot || n.kind != NoteKind::Trace) continue;
                        if (t < n.t - layout.approach_time() || t > n.t + n.dur) continue;
                        for (const TracePoint& q : n.path) {
                            FieldPoint p = slots.slot_to_global(slot, {q.x, q.y});
                            p.y += TRACE_HALF_THICKNESS;
                            for (const Rect& r : PANELS) on_panel = on_panel || r.contains(p);
                            if (p.x >= 0.0 && p.x <= 1920.0 && p.y > worst) {
                                worst = p.y;
                                worst_t = t;
                            }
                        }
                    }
                    if (on_panel) tally.covered += STEP;
                }
            }
            for (const PlayNote& n : notes) {
                slots.update(n.t, STEP, 0.0);
                const int slot = LineSlots::note_slot(n);
                const double lx = n.lane * PlayLayout::LANE_HALF;
                const FieldPoint p = slots.slot_to_global(
                    slot, {lx, n.line_y + LineSlots::bow(lx, slots.state(slot).curve, half)});
                ++tally.notes;
                if (std::any_of(PANELS.begin(), PANELS.end(), [&](const Rect& r) { return r.contains(p); }))
                    ++tally.notes_covered;
            }
            EXPECT_LE(worst, BAND_TOP - MARGIN)
                << "a carrying line reaches y " << worst << " at " << worst_t << " s";
            if (tally.covered > 0.0)
                std::printf("%s %s: %.1f of %.1f s covered, %d of %d notes land on a panel\n", id.c_str(),
                            std::string(key).c_str(), tally.covered, tally.carried, tally.notes_covered,
                            tally.notes);
            all.carried += tally.carried;
            all.covered += tally.covered;
            all.notes += tally.notes;
            all.notes_covered += tally.notes_covered;
        }
    }
    std::printf("all charts: %.1f of %.1f s covered (%.2f %%), %d of %d notes land on a panel (%.2f %%)\n",
                all.covered, all.carried, 100.0 * all.covered / std::max(all.carried, 1e-9),
                all.notes_covered, all.notes, 100.0 * all.notes_covered / std::max(all.notes, 1));
}

}  // namespace
}  // namespace qv
