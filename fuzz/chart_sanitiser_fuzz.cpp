// The chart sanitiser on any bytes: never a crash, and whatever it accepts is a chart the game can read
// without further checks.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/data/chart_sanitiser.h"
#include "platform/core/log.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool in(double v, double lo, double hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

bool is_lane(double lane) {
    for (int k = -4; k <= 4; ++k)
        if (lane == k / 5.0) return true;
    return false;
}

void check_chart(const qv::SongChart& chart) {
    check(!chart.difficulties.empty());
    check(in(chart.bpm, 30, 400) && in(chart.duration, 5, 1800) && in(chart.preview, 0, 0.9));
    if (chart.audio) check(qv::ChartSanitiser::is_resource_name(*chart.audio));
    for (const auto& [key, diff] : chart.difficulties) {
        check(!diff.notes.empty());
        check(diff.level >= 1.0 && std::isfinite(diff.level));
        check(diff.lines >= 1 && diff.lines <= 3);
        for (size_t i = 0; i < diff.notes.size(); ++i) {
            const qv::ChartNote& n = diff.notes[i];
            if (i > 0) check(diff.notes[i - 1].t <= n.t);
            check(in(n.t, 0, 1800) && is_lane(n.lane) && in(n.line_y, -180, 180));
            check(n.line >= -1 && n.line <= 2 && (n.dir == -1 || n.dir == 1));
            if (n.is_hold() || n.is_trace())
                check(n.dur > 0.001 && n.dur <= 60.0);
            else
                check(n.dur == 0.0);
            if (n.is_trace()) {
                check(n.path.size() >= 2 && n.path.size() <= 256);
                for (const qv::TracePoint& p : n.path) check(in(p.x, -4000, 4000) && in(p.y, -4000, 4000));
            } else {
                check(n.path.empty());
            }
        }
        for (size_t i = 0; i < diff.events.size(); ++i) {
            const qv::LineEvent& e = diff.events[i];
            if (i > 0) check(diff.events[i - 1].t <= e.t);
            check(e.t >= 0 && std::isfinite(e.t) && in(e.x, -600, 600) && in(e.y, -260, 260));
            check(in(e.rot, -30, 30) && in(e.curve, -240, 240) && in(e.dur, 0, 8));
            check(e.split >= 0 && e.split <= 2 && e.line >= -1 && e.line <= 2);
        }
    }
}

bool same_note(const qv::ChartNote& a, const qv::ChartNote& b) {
    return a.kind == b.kind && a.t == b.t && a.lane == b.lane && a.line_y == b.line_y && a.line == b.line &&
           a.dur == b.dur && a.path == b.path && a.dir == b.dir && a.extra == b.extra;
}

// The typed reader against the same rules over the generic value tree. The tree reader refuses a whole
// file for a number beyond a double's range, so only a chart it accepts is compared.
void check_same(const qv::SongChart& a, const qv::SongChart& b) {
    check(a.bpm == b.bpm && a.duration == b.duration && a.preview == b.preview && a.id == b.id);
    check(a.accent == b.accent && a.sector == b.sector && a.sector_name == b.sector_name);
    check(a.title == b.title && a.audio == b.audio && a.extra == b.extra);
    check(a.difficulties.size() == b.difficulties.size());
    for (size_t i = 0; i < a.difficulties.size(); ++i) {
        const qv::DifficultyChart& x = a.difficulties[i].second;
        const qv::DifficultyChart& y = b.difficulties[i].second;
        check(a.difficulties[i].first == b.difficulties[i].first && x.level == y.level);
        check(x.lines == y.lines && x.name == y.name && x.events == y.events && x.extra == y.extra);
        check(x.notes.size() == y.notes.size());
        for (size_t k = 0; k < x.notes.size(); ++k) check(same_note(x.notes[k], y.notes[k]));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::LogCapture quiet;  // the sanitiser's warnings are expected here
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto chart = qv::ChartSanitiser::read(text, "fuzz.json");
    if (chart) check_chart(*chart);
    // The tree's parser also takes a NUL byte for the end of the text (and ignores what follows); the
    // typed reader refuses such a file, as JSON has no NUL outside a string.
    if (text.find('\0') != std::string_view::npos) return 0;
    if (const auto tree = qv::ChartSanitiser::read_tree(text, "fuzz.json")) {
        check(chart.has_value());
        check_same(*chart, *tree);
    }
    return 0;
}
