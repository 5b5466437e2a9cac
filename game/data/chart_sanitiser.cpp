#include "game/data/chart_sanitiser.h"

#include <algorithm>
#include <cmath>

#include "game/data/value_rules.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/io/json.h"
#include "platform/io/resources.h"

namespace qv {

namespace {

bool is_note_type(std::string_view type) {
    for (std::string_view t : ChartSanitiser::NOTE_TYPES)
        if (t == type) return true;
    return false;
}

// Two note times count as equal within this tolerance (relative above one second).
double time_tolerance(double t) {
    return t > 1.0 ? 0.00001 * t : 0.00001;
}

std::vector<LineEvent> sanitise_events(const Variant* events, std::string_view path, std::string_view key) {
    std::vector<LineEvent> out;
    // Present but not a list: silently no motion (the warning below is for lists that end up empty).
    if (events && events->type() != Variant::Type::Array) return out;
    if (events) {
        for (const Variant& e : events->array())
            if (auto ev = ChartSanitiser::sanitise_event(e)) out.push_back(*ev);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const LineEvent& a, const LineEvent& b) { return a.t < b.t; });
    if (out.empty()) log_warning(format_text("谱面 %s / %s 无有效线事件，将使用静态判定线", path, key));
    return out;
}

}  // namespace

double ChartSanitiser::snap_lane(double lane) {
    // Lanes are fifths: k / 5 for k in -4..4, so the snap is exact in binary too.
    const double c = std::clamp(lane, -1.0, 1.0);
    const double k = std::clamp(std::floor(c * 5.0 + 0.5), -4.0, 4.0);
    return k == 0.0 ? 0.0 : k / 5.0;
}

bool ChartSanitiser::is_resource_name(std::string_view path) {
    if (path.empty()) return false;
    if (path.front() == '/' || path.front() == '\\') return false;
    if (path.find("..") != std::string_view::npos) return false;
    if (path.find(':') != std::string_view::npos) return false;  // "res://", "C:", "file:"
    return Resources::is_valid_name(path);
}

std::optional<ChartNote> ChartSanitiser::sanitise_note(const Variant& note) {
    if (note.type() != Variant::Type::Dict) return std::nullopt;
    const VariantDict& d = note.dict();
    ChartNote n;
    if (const Variant* type = d.find("type")) n.type = to_text(*type);
    if (!is_note_type(n.type)) return std::nullopt;
    const Variant* t = d.find("t");
    if (!t || !is_number(*t)) return std::nullopt;
    n.t = t->as_real();
    if (n.t < 0.0 || n.t > MAX_CHART_SECONDS) return std::nullopt;
    n.lane = snap_lane(number_or(member_of(d, "lane"), 0.0));
    n.line_y = clamped_number(member_of(d, "lineY"), 0.0, -180.0, 180.0);
    n.line = static_cast<int>(clamped_truncated(member_of(d, "line"), -1, -1, 2));
    if (n.is_hold() || n.is_trace()) {
        const Variant* dur = d.find("dur");
        if (!dur || !is_number(*dur) || !(dur->as_real() > 0.001)) return std::nullopt;
        n.dur = std::min(dur->as_real(), MAX_NOTE_SECONDS);
    }
    if (n.is_trace()) {
        const Variant* raw = d.find("path");
        if (!raw || raw->type() != Variant::Type::Array || raw->array().size() < 2) return std::nullopt;
        const VariantArray& path = raw->array();
        const size_t count = std::min(path.size(), static_cast<size_t>(MAX_TRACE_POINTS));
        n.path.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const Variant& p = path[i];
            if (p.type() != Variant::Type::Array || p.array().size() < 2) return std::nullopt;
            n.path.push_back({clamped_number(p.array()[0], 0.0, -MAX_TRACE_COORD, MAX_TRACE_COORD),
                              clamped_number(p.array()[1], 0.0, -MAX_TRACE_COORD, MAX_TRACE_COORD)});
        }
    }
    if (n.is_pulse()) n.dir = truncated_or(member_of(d, "dir"), 1) < 0 ? -1 : 1;
    for (size_t i = 0; i < d.size(); ++i) {
        const std::string& key = d.key_at(i);
        if (key == "type" || key == "t" || key == "lane" || key == "lineY" || key == "line" || key == "dur")
            continue;
        if (key == "path" && n.is_trace()) continue;
        if (key == "dir" && n.is_pulse()) continue;
        n.extra.set(key, d.value_at(i));
    }
    return n;
}

std::optional<LineEvent> ChartSanitiser::sanitise_event(const Variant& event) {
    if (event.type() != Variant::Type::Dict) return std::nullopt;
    const VariantDict& d = event.dict();
    const Variant* t = d.find("t");
    if (!t || !is_number(*t) || t->as_real() < 0.0) return std::nullopt;
    LineEvent e;
    e.t = t->as_real();
    e.x = clamped_number(member_of(d, "x"), 0.0, -600.0, 600.0);
    e.y = clamped_number(member_of(d, "y"), 0.0, -260.0, 260.0);
    e.rot = clamped_number(member_of(d, "rot"), 0.0, -30.0, 30.0);
    e.curve = clamped_number(member_of(d, "curve"), 0.0, -240.0, 240.0);
    e.split = static_cast<int>(clamped_truncated(member_of(d, "split"), 0, 0, 2));
    e.dur = clamped_number(member_of(d, "dur"), 0.0, 0.0, 8.0);
    e.line = static_cast<int>(clamped_truncated(member_of(d, "line"), -1, -1, 2));
    return e;
}

void ChartSanitiser::sort_notes(std::vector<ChartNote>& notes) {
    // A comparator with a tolerance is not a strict weak order (a~b, b~c, a<c), which std::sort may not
    // survive. So: an exact sort first, then runs of near-equal times (measured from the run's first
    // note) are put in lane order.
    auto exact = [](const ChartNote& a, const ChartNote& b) {
        return a.t < b.t || (a.t == b.t && a.lane < b.lane);
    };
    std::stable_sort(notes.begin(), notes.end(), exact);
    size_t start = 0;
    while (start < notes.size()) {
        size_t end = start + 1;
        const double t0 = notes[start].t;
        while (end < notes.size() && notes[end].t - t0 < time_tolerance(t0)) ++end;
        if (end - start > 1)
            std::stable_sort(notes.begin() + static_cast<std::ptrdiff_t>(start),
                             notes.begin() + static_cast<std::ptrdiff_t>(end),
                             [](const ChartNote& a, const ChartNote& b) { return a.lane < b.lane; });
        start = end;
    }
}

std::optional<SongChart> ChartSanitiser::read(std::string_view json_text, std::string_view path) {
    std::optional<Variant> root = parse_json(json_text);
    if (!root || root->type() != Variant::Type::Dict) {
        log_error(format_text("谱面 JSON 无效：%s", path));
        return std::nullopt;
    }
    return sanitise(*root, path);
}

std::optional<SongChart> ChartSanitiser::sanitise(const Variant& root, std::string_view path) {
    if (root.type() != Variant::Type::Dict) {
        log_error(format_text("谱面 JSON 无效：%s", path));
        return std::nullopt;
    }
    const VariantDict& top = root.dict();
    const Variant* diffs = top.find("difficulties");
    if (!diffs || diffs->type() != Variant::Type::Dict) {
        log_error(format_text("谱面缺少有效 difficulties：%s", path));
        return std::nullopt;
    }
    SongChart chart;
    int dropped = 0;
    const VariantDict& dd = diffs->dict();
    for (size_t i = 0; i < dd.size(); ++i) {
        const std::string& key = dd.key_at(i);
        const Variant& value = dd.value_at(i);
        if (value.type() != Variant::Type::Dict) {
            ++dropped;
            continue;
        }
        const VariantDict& src = value.dict();
        const Variant* notes = src.find("notes");
        if (notes && notes->type() != Variant::Type::Array) {
            log_warning(format_text("谱面 %s / %s 的 notes 不是数组，已跳过", path, key));
            continue;
        }
        DifficultyChart diff;
        if (notes) {
            diff.notes.reserve(notes->array().size());
            for (const Variant& n : notes->array()) {
                if (auto note = sanitise_note(n))
                    diff.notes.push_back(std::move(*note));
                else
                    ++dropped;
            }
        }
        if (diff.notes.empty()) {
            log_warning(format_text("谱面 %s / %s 没有有效音符，已跳过", path, key));
            continue;
        }
        sort_notes(diff.notes);
        diff.events = sanitise_events(src.find("events"), path, key);
        diff.level = std::max(number_or(member_of(src, "level"), 1.0), 1.0);
        diff.lines = static_cast<int>(clamped_truncated(member_of(src, "lines"), 1, 1, 3));
        if (const Variant* name = src.find("name")) diff.name = to_text(*name);
        for (size_t j = 0; j < src.size(); ++j) {
            const std::string& k = src.key_at(j);
            if (k == "notes" || k == "events" || k == "level" || k == "lines" || k == "name") continue;
            diff.extra.set(k, src.value_at(j));
        }
        // A key given twice in the file: the later value wins, in the first one's place.
        auto same = std::find_if(chart.difficulties.begin(), chart.difficulties.end(),
                                 [&](const SongChart::Difficulty& e) { return e.first == key; });
        if (same != chart.difficulties.end())
            same->second = std::move(diff);
        else
            chart.difficulties.emplace_back(key, std::move(diff));
    }
    if (dropped > 0) log_warning(format_text("谱面 %s 清理了 %d 个无效音符或难度", path, dropped));
    if (chart.difficulties.empty()) {
        log_error(format_text("谱面没有有效难度：%s", path));
        return std::nullopt;
    }
    chart.bpm = clamped_number(member_of(top, "bpm"), 150.0, 30.0, 400.0);
    chart.duration = clamped_number(member_of(top, "duration"), 1.0, 5.0, MAX_CHART_SECONDS);
    chart.preview = clamped_number(member_of(top, "preview"), 0.3, 0.0, 0.9);
    for (size_t i = 0; i < top.size(); ++i) {
        const std::string& key = top.key_at(i);
        const Variant& v = top.value_at(i);
        if (key == "difficulties" || key == "bpm" || key == "duration" || key == "preview") continue;
        if (key == "id") {
            chart.id = to_text(v);
        } else if (key == "accent") {
            chart.accent = to_text(v);
        } else if (key == "sector") {
            chart.sector = static_cast<int>(std::clamp<int64_t>(to_integer(v, 0), INT32_MIN, INT32_MAX));
        } else if (key == "sector_name") {
            chart.sector_name = to_text(v);
        } else if (key == "title") {
            chart.title = to_text(v);
        } else if (key == "subtitle") {
            chart.subtitle = to_text(v);
        } else if (key == "artist") {
            chart.artist = to_text(v);
        } else if (key == "chapter") {
            chart.chapter = to_text(v);
        } else if (key == "tagline") {
            chart.tagline = to_text(v);
        } else if (key == "audio") {
            std::string audio = to_text(v);
            if (is_resource_name(audio))
                chart.audio = std::move(audio);
            else
                log_warning(format_text("谱面 %s 的 audio 不是资源内路径，已改用默认音频：%s", path, audio));
        } else {
            chart.extra.set(key, v);
        }
    }
    return chart;
}

}  // namespace qv
