// Every generated chart played through its line events, in the desktop layout at 1920 x 1080 and in the
// touch layout (16:9 and portrait windows): a judgment line that carries notes must stay clear of the
// HUD's bottom band (desktop: hint panel, key rail, tilt gauge; touch: hint panel and tilt gauge just
// under the middle line) with a margin, so no note lands where a panel covers it; so do the paths of
// traces, which hang from it. Prints how much of the plays a panel covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

struct Rect {
    double x0, y0, x1, y1;
    [[nodiscard]] bool contains(FieldPoint p) const {
        return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
    }
};

// One window the play is laid out for, in the content's own units (what the HUD is placed in), with
// the bottom band's panels as the HUD places them there.
struct Layout {
    const char* name;
    bool touch;
    double w, h;
    [[nodiscard]] std::vector<Rect> panels(const PlayLayout& play) const {
        const double cx = w * 0.5;
        if (!touch)  // no safe-area pads on desktop
            return {
                {cx - 440.0, h - 234.0, cx + 440.0, h - 176.0},  // hint panel
                {cx - 480.0, h - 148.0, cx + 480.0, h - 40.0},   // key rail
                {w - 520.0, h - 244.0, w - 60.0, h - 148.0},     // tilt gauge
            };
        // Touch: the band starts 40 px under the middle line's rest height; the window's safe bottom
        // (a simulated handheld's window is all safe: 8 px) lifts both panels.
        const double top = play.stage_base().y + 40.0 - 8.0;
        return {
            {cx - 440.0, top, cx + 440.0, top + 58.0},          // hint panel
            {cx - 230.0, top + 68.0, cx + 230.0, top + 164.0},  // tilt gauge
        };
    }
    // Whether a point at x stands over the band: on desktop it spans the window, in touch mode only the
    // hint panel's columns (a line's ends may dip beside it).
    [[nodiscard]] bool over_band(double x) const {
        return x >= 0.0 && x <= w && (!touch || std::abs(x - w * 0.5) <= 440.0);
    }
    // How far above the band a carrying line keeps, in screen px: the touch band sits just under the
    // middle line, with room for little more than the line's drift.
    [[nodiscard]] double margin() const { return touch ? 8.0 : 24.0; }
    [[nodiscard]] double band_top(const PlayLayout& play) const {
        return touch ? play.stage_base().y + 40.0 - 8.0 : h - 234.0;
    }
};

void PrintTo(const Layout& l, std::ostream* os) {
    *os << l.name;
}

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

class LineClearance : public ::testing::TestWithParam<Layout> {};

TEST_P(LineClearance, LinesCarryingNotesStayAboveTheHudBand) {
    const Layout& screen = GetParam();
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
            test::prepare_play(diff, melody, key, screen.touch, screen.w, screen.h, layout, play);
            const std::vector<Rect> panels = screen.panels(layout);
            LineSlots slots;
            slots.build(layout.line_half_width());
            slots.set_stage(layout.stage_base(), layout.field_scale());
            slots.set_bpm(chart->bpm);
            slots.set_allowed_slots(play.allowed_slots());
            slots.configure_motions(play.events(), chart->bpm, layout.field_scale());
            const std::vector<PlayNote>& notes = play.notes();
            const double half = slots.line_half_width();
            auto on_panel = [&](FieldPoint p) {
                return std::any_of(panels.begin(), panels.end(),
                                   [&](const Rect& r) { return r.contains(p); });
            };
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
                    bool covered = false;
                    for (int k = 0; k < LINE_SAMPLES; ++k) {
                        const double lx = -half + 2.0 * half * k / (LINE_SAMPLES - 1);
                        const FieldPoint p =
                            slots.slot_to_global(slot, {lx, LineSlots::bow(lx, curve, half)});
                        covered = covered || on_panel(p);
                        if (screen.over_band(p.x) && p.y > worst) {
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
                            covered = covered || on_panel(p);
                            if (screen.over_band(p.x) && p.y > worst) {
                                worst = p.y;
                                worst_t = t;
                            }
                        }
                    }
                    if (covered) tally.covered += STEP;
                }
            }
            for (const PlayNote& n : notes) {
                slots.update(n.t, STEP, 0.0);
                const int slot = LineSlots::note_slot(n);
                const double lx = n.lane * PlayLayout::LANE_HALF;
                const FieldPoint p = slots.slot_to_global(
                    slot, {lx, n.line_y + LineSlots::bow(lx, slots.state(slot).curve, half)});
                ++tally.notes;
                if (on_panel(p)) ++tally.notes_covered;
            }
            EXPECT_LE(worst, screen.band_top(layout) - screen.margin())
                << "a carrying line reaches y " << worst << " at " << worst_t << " s";
            if (tally.covered > 0.0)
                std::printf("%s %s %s: %.1f of %.1f s covered, %d of %d notes land on a panel\n", screen.name,
                            id.c_str(), std::string(key).c_str(), tally.covered, tally.carried,
                            tally.notes_covered, tally.notes);
            all.carried += tally.carried;
            all.covered += tally.covered;
            all.notes += tally.notes;
            all.notes_covered += tally.notes_covered;
        }
    }
    std::printf(
        "%s, all charts: %.1f of %.1f s covered (%.2f %%), %d of %d notes land on a panel (%.2f %%)\n",
        screen.name, all.covered, all.carried, 100.0 * all.covered / std::max(all.carried, 1e-9),
        all.notes_covered, all.notes, 100.0 * all.notes_covered / std::max(all.notes, 1));
}

// Touch windows are laid out on a 1280 x 720 content base that grows along the longer side: a 16:9
// window of any size sees 1280 x 720, a portrait one (under the rotate card) a tall field.
INSTANTIATE_TEST_SUITE_P(
    Windows, LineClearance,
    ::testing::Values(Layout{"desktop_1920x1080", false, 1920.0, 1080.0},
                      Layout{"touch_16x9", true, 1280.0, 720.0}, Layout{"touch_20x9", true, 1600.0, 720.0},
                      Layout{"touch_portrait_720x1280", true, 1280.0, 1280.0 * 1280.0 / 720.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qv
