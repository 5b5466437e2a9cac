/*
 * Turns chart JSON into a typed SongChart, dropping what can't be played and pulling other values
 * into range. There are two routes: read parses into a flat JsonDocument that TypedReader walks by
 * node index, while read_tree builds a Variant tree for sanitise. Both go from song to difficulty
 * to notes and events, and both write the rules out separately, so a limit changed on one route
 * must be changed on the other. A bad note costs only itself, a difficulty without notes is
 * skipped, and a song without difficulties is refused.
 */
#include "game/data/chart_sanitiser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "game/data/note_order.h"
#include "game/data/value_rules.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/io/json.h"
#include "platform/io/json_document.h"
#include "platform/io/resources.h"

namespace qv {

namespace {

// By time, stably; events mostly come in order, and then nothing moves.
void sort_events(std::vector<LineEvent>& events) {
    // Compares the time alone, so events at the same time keep their order from the file.
    const auto by_time = [](const LineEvent& a, const LineEvent& b) { return a.t < b.t; };
    if (!std::is_sorted(events.begin(), events.end(), by_time))
        std::stable_sort(events.begin(), events.end(), by_time);
}

// A null list means the member is missing; that falls through to the warning, as does a list whose
// entries are all refused. Refused events are left out without being added to the count of dropped
// notes.
std::vector<LineEvent> sanitise_events(const Variant* events, std::string_view path, std::string_view key) {
    std::vector<LineEvent> out;
    // Present but not a list: silently no motion (the warning below is for lists that end up empty).
    if (events && events->type() != Variant::Type::Array) return out;
    if (events) {
        for (const Variant& e : events->array())
            if (auto ev = ChartSanitiser::sanitise_event(e)) out.push_back(*ev);
    }
    sort_events(out);
    if (out.empty()) log_warning(format_text("谱面 %s / %s 无有效线事件，将使用静态判定线", path, key));
    return out;
}

}  // namespace

double ChartSanitiser::snap_lane(double lane) {
    // Lanes are fifths: k / 5 for k in -4..4, so the snap is exact in binary too.
    const double c = std::clamp(lane, -1.0, 1.0);
    // Adding 0.5 before the floor rounds to the nearest fifth, halves upwards: 0.33 gives
    // floor(2.15) = 2 and lane 0.4. The second clamp is needed at the edge, where 1.0 gives 5 and
    // must come back to 4, lane 0.8.
    const double k = std::clamp(std::floor(c * 5.0 + 0.5), -4.0, 4.0);
    return k == 0.0 ? 0.0 : k / 5.0;
}

// Accepts only relative names that the resource system also finds valid. The test for two dots
// looks anywhere in the name, so "a..b" is refused as well as a step to a parent folder.
bool ChartSanitiser::is_resource_name(std::string_view path) {
    if (path.empty()) return false;
    if (path.front() == '/' || path.front() == '\\') return false;
    if (path.find("..") != std::string_view::npos) return false;
    if (path.find(':') != std::string_view::npos) return false;  // "res://", "C:", "file:"
    return Resources::is_valid_name(path);
}

// The kind is settled first because the checks on duration, path and direction depend on it. A
// note without a type stays a tap.
std::optional<ChartNote> ChartSanitiser::sanitise_note(const Variant& note) {
    if (note.type() != Variant::Type::Dict) return std::nullopt;
    const VariantDict& d = note.dict();
    ChartNote n;
    if (const Variant* type = d.find("type")) {
        const std::optional<NoteKind> kind = note_kind_from_text(to_text(*type));
        if (!kind) return std::nullopt;  // an unknown kind drops the note
        n.kind = *kind;
    }
    const Variant* t = d.find("t");
    if (!t || !is_number(*t)) return std::nullopt;
    n.t = t->as_real();
    // A time out of range drops the note; clamping it would pile such notes up at the start or the
    // end of the song.
    if (n.t < 0.0 || n.t > MAX_CHART_SECONDS) return std::nullopt;
    n.lane = snap_lane(number_or(member_of(d, "lane"), 0.0));
    n.line_y = clamped_number(member_of(d, "lineY"), 0.0, -180.0, 180.0);
    // A line number too large is pulled in and not refused: 7 becomes 2.
    n.line = static_cast<int>(clamped_truncated(member_of(d, "line"), -1, -1, 2));
    if (n.is_hold() || n.is_trace()) {
        const Variant* dur = d.find("dur");
        // The negated comparison also refuses NaN, which a plain test for "too short" would let
        // through.
        if (!dur || !is_number(*dur) || !(dur->as_real() > 0.001)) return std::nullopt;
        n.dur = std::min(dur->as_real(), MAX_NOTE_SECONDS);
    }
    if (n.is_trace()) {
        const Variant* raw = d.find("path");
        if (!raw || raw->type() != Variant::Type::Array || raw->array().size() < 2) return std::nullopt;
        const VariantArray& path = raw->array();
        // Points beyond the limit are cut off without being looked at, so a malformed point there
        // does no harm to the note.
        const size_t count = std::min(path.size(), static_cast<size_t>(MAX_TRACE_POINTS));
        n.path.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const Variant& p = path[i];
            // One malformed point within the limit drops the whole note, since leaving it out
            // would change the shape of the trace. A coordinate that is merely not a number is
            // read as 0 instead.
            if (p.type() != Variant::Type::Array || p.array().size() < 2) return std::nullopt;
            n.path.push_back({clamped_number(p.array()[0], 0.0, -MAX_TRACE_COORD, MAX_TRACE_COORD),
                              clamped_number(p.array()[1], 0.0, -MAX_TRACE_COORD, MAX_TRACE_COORD)});
        }
    }
    // The fraction is cut off before the sign is tested, so -0.5 becomes 0 and gives 1, while -1.5
    // gives -1.
    if (n.is_pulse()) n.dir = truncated_or(member_of(d, "dir"), 1) < 0 ? -1 : 1;
    for (size_t i = 0; i < d.size(); ++i) {
        const std::string& key = d.key_at(i);
        if (key == "type" || key == "t" || key == "lane" || key == "lineY" || key == "line" || key == "dur")
            continue;
        // A path or dir is held back only from the kind that has just read it; on other kinds it
        // goes into extra. A dur is held back from every kind.
        if (key == "path" && n.is_trace()) continue;
        if (key == "dir" && n.is_pulse()) continue;
        n.extra.set(key, d.value_at(i));
    }
    return n;
}

// Only the time is required. The other members fall back to a default and are clamped, so an event
// with just a time is valid.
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

// The order itself is defined in note_order.h; both routes sort through this one call so that they
// agree on it.
void ChartSanitiser::sort_notes(std::vector<ChartNote>& notes) {
    sort_notes_by_time_and_lane(notes);
}

namespace {

using JNode = JsonDocument::Node;
using JKind = JsonDocument::Kind;
// Stands for "this member was not in the object". The number helpers accept it and return their
// fallback; text_of does not.
constexpr uint32_t ABSENT = UINT32_MAX;

// The number rules of value_rules.h on the parsed nodes (the parser's reals are always finite; a number
// too large for a double is OutOfRange and so no number).
bool node_is_number(const JNode& n) {
    // Only true JSON numbers pass: a quoted "5" is a string and takes the fallback.
    return n.kind == JKind::Int || n.kind == JKind::Real;
}
double node_real(const JNode& n) {
    return n.kind == JKind::Int ? static_cast<double>(n.i) : n.r;
}

// A member name against a literal: the length first, then a compare of known size the compiler inlines
// (a plain string_view == calls the library for every member of every note).
template <size_t N>
bool is_key(std::string_view k, const char (&name)[N]) {
    // N includes the literal's closing zero, so "line" has N = 5 and compares 4 bytes. Because the
    // lengths must match first, "line" can't match "lineY" and memcmp stays inside the key.
    return k.size() == N - 1 && std::memcmp(k.data(), name, N - 1) == 0;
}

class TypedReader {
  public:
    TypedReader(const JsonDocument& doc, std::string_view path) : _doc(doc), _path(path) {}

    std::optional<SongChart> chart();

  private:
    const JsonDocument& _doc;
    std::string_view _path;

    [[nodiscard]] const JNode* node(uint32_t i) const { return i == ABSENT ? nullptr : &_doc.at(i); }
    [[nodiscard]] double number_or(uint32_t i, double fallback) const {
        const JNode* n = node(i);
        return n && node_is_number(*n) ? node_real(*n) : fallback;
    }
    // The fallback is clamped too, so a fallback outside the range ends up at the nearer limit.
    [[nodiscard]] double clamped(uint32_t i, double fallback, double lo, double hi) const {
        return std::clamp(number_or(i, fallback), lo, hi);
    }
    [[nodiscard]] int64_t truncated_or(uint32_t i, int64_t fallback) const {
        const JNode* n = node(i);
        if (!n) return fallback;
        if (n->kind == JKind::Int) return n->i;
        if (n->kind != JKind::Real) return fallback;
        const double r = std::trunc(n->r);  // beyond the integer range: saturate
        // Converting a double beyond the int64_t range is undefined behaviour, so the value is
        // capped first. The cap lies a little below 2^63, about 9.223e18, and callers clamp to far
        // smaller ranges anyway.
        if (r >= 9.2e18) return INT64_C(9200000000000000000);
        if (r <= -9.2e18) return -INT64_C(9200000000000000000);
        return static_cast<int64_t>(r);
    }
    [[nodiscard]] int64_t clamped_truncated(uint32_t i, int64_t fallback, int64_t lo, int64_t hi) const {
        return std::clamp(truncated_or(i, fallback), lo, hi);
    }
    // The index must be a real node: callers compare with ABSENT first. A value that is not a
    // string is converted, so a title given as a number still yields text.
    [[nodiscard]] std::string text_of(uint32_t i) const {
        const JNode& n = _doc.at(i);
        return n.kind == JKind::String ? std::string(n.text) : to_text(_doc.to_variant(i));
    }

    bool note(uint32_t index, ChartNote& n) const;
    std::optional<LineEvent> event(uint32_t index) const;
    std::vector<LineEvent> events(uint32_t index, std::string_view key) const;
    // dropped is added to and not reset, so one total covers all difficulties of the song.
    std::optional<DifficultyChart> difficulty(uint32_t index, std::string_view key, int& dropped) const;
};

// Fills a default note in place (notes are large records: no copy through an optional); false drops it.
bool TypedReader::note(uint32_t index, ChartNote& n) const {
    const JNode& obj = _doc.at(index);
    if (obj.kind != JKind::Object) return false;
    // A member given twice: the later one counts.
    uint32_t type = ABSENT, t = ABSENT, lane = ABSENT, line_y = ABSENT, line = ABSENT, dur = ABSENT,
             path = ABSENT, dir = ABSENT;
    // Set when the object holds a member the game does not know; otherwise the second pass below
    // can usually be skipped.
    bool others = false;
    // Collects positions only and judges nothing yet, so the members may come in any order, such
    // as dur before type. Stepping with next goes from member to member and passes over nested
    // content.
    for (uint32_t c = _doc.first_child(index); c < obj.end; c = _doc.next(c)) {
        const std::string_view k = _doc.at(c).key;
        if (is_key(k, "t")) t = c;
        else if (is_key(k, "type")) type = c;
        else if (is_key(k, "lane")) lane = c;
        else if (is_key(k, "lineY")) line_y = c;
        else if (is_key(k, "line")) line = c;
        else if (is_key(k, "dur")) dur = c;
        else if (is_key(k, "path")) path = c;
        else if (is_key(k, "dir")) dir = c;
        else others = true;
    }
    if (type != ABSENT) {
        const JNode& tn = _doc.at(type);
        // text_of makes a temporary string that lives until the end of this statement. The view of
        // it is good for this call only and must not be kept.
        const std::optional<NoteKind> kind =
            note_kind_from_text(tn.kind == JKind::String ? tn.text : std::string_view(text_of(type)));
        if (!kind) return false;  // an unknown kind drops the note
        n.kind = *kind;
    }
    if (t == ABSENT || !node_is_number(_doc.at(t))) return false;
    n.t = node_real(_doc.at(t));
    if (n.t < 0.0 || n.t > ChartSanitiser::MAX_CHART_SECONDS) return false;
    n.lane = ChartSanitiser::snap_lane(number_or(lane, 0.0));
    n.line_y = clamped(line_y, 0.0, -180.0, 180.0);
    n.line = static_cast<int>(clamped_truncated(line, -1, -1, 2));
    if (n.is_hold() || n.is_trace()) {
        // Only holds and traces need a duration; on other kinds the member is ignored and n.dur
        // stays 0.
        if (dur == ABSENT || !node_is_number(_doc.at(dur))) return false;
        const double d = node_real(_doc.at(dur));
        if (!(d > 0.001)) return false;
        n.dur = std::min(d, ChartSanitiser::MAX_NOTE_SECONDS);
    }
    if (n.is_trace()) {
        if (path == ABSENT) return false;
        const JNode& list = _doc.at(path);
        if (list.kind != JKind::Array || list.count < 2) return false;
        // A list of 300 points, say, is cut to the first 256.
        const size_t count = std::min<size_t>(list.count, ChartSanitiser::MAX_TRACE_POINTS);
        n.path.reserve(count);
        uint32_t p = _doc.first_child(path);
        // The index and the node move together. As count is never above the list's own size, p
        // stays on a point of this list.
        for (size_t i = 0; i < count; ++i, p = _doc.next(p)) {
            const JNode& point = _doc.at(p);
            if (point.kind != JKind::Array || point.count < 2) return false;
            const uint32_t x = _doc.first_child(p);
            // The size test above guarantees a second element; further elements of the point are
            // ignored.
            const uint32_t y = _doc.next(x);
            const double m = ChartSanitiser::MAX_TRACE_COORD;
            n.path.push_back({clamped(x, 0.0, -m, m), clamped(y, 0.0, -m, m)});
        }
    }
    if (n.is_pulse()) n.dir = truncated_or(dir, 1) < 0 ? -1 : 1;
    // The second pass is also needed for a path on a note that is not a trace and a dir on one
    // that is not a pulse, since extra keeps both.
    if (others || (path != ABSENT && !n.is_trace()) || (dir != ABSENT && !n.is_pulse())) {
        for (uint32_t c = _doc.first_child(index); c < obj.end; c = _doc.next(c)) {
            const std::string_view k = _doc.at(c).key;
            if (is_key(k, "type") || is_key(k, "t") || is_key(k, "lane") || is_key(k, "lineY") ||
                is_key(k, "line") || is_key(k, "dur"))
                continue;
            if (is_key(k, "path") && n.is_trace()) continue;
            if (is_key(k, "dir") && n.is_pulse()) continue;
            n.extra.set(k, _doc.to_variant(c));
        }
    }
    return true;
}

// Works like note: one pass to find the members, then the checks. Members other than these eight
// are ignored, not kept.
std::optional<LineEvent> TypedReader::event(uint32_t index) const {
    const JNode& obj = _doc.at(index);
    if (obj.kind != JKind::Object) return std::nullopt;
    uint32_t t = ABSENT, x = ABSENT, y = ABSENT, rot = ABSENT, curve = ABSENT, split = ABSENT, dur = ABSENT,
             line = ABSENT;
    for (uint32_t c = _doc.first_child(index); c < obj.end; c = _doc.next(c)) {
        const std::string_view k = _doc.at(c).key;
        if (is_key(k, "t")) t = c;
        else if (is_key(k, "x")) x = c;
        else if (is_key(k, "y")) y = c;
        else if (is_key(k, "rot")) rot = c;
        else if (is_key(k, "curve")) curve = c;
        else if (is_key(k, "split")) split = c;
        else if (is_key(k, "dur")) dur = c;
        else if (is_key(k, "line")) line = c;
    }
    // Unlike a note's time, an event's time has no upper limit here.
    if (t == ABSENT || !node_is_number(_doc.at(t)) || node_real(_doc.at(t)) < 0.0) return std::nullopt;
    LineEvent e;
    e.t = node_real(_doc.at(t));
    e.x = clamped(x, 0.0, -600.0, 600.0);
    e.y = clamped(y, 0.0, -260.0, 260.0);
    e.rot = clamped(rot, 0.0, -30.0, 30.0);
    e.curve = clamped(curve, 0.0, -240.0, 240.0);
    e.split = static_cast<int>(clamped_truncated(split, 0, 0, 2));
    e.dur = clamped(dur, 0.0, 0.0, 8.0);
    e.line = static_cast<int>(clamped_truncated(line, -1, -1, 2));
    return e;
}

std::vector<LineEvent> TypedReader::events(uint32_t index, std::string_view key) const {
    std::vector<LineEvent> out;
    // Present but not a list: silently no motion (the warning below is for lists that end up empty).
    if (index != ABSENT && _doc.at(index).kind != JKind::Array) return out;
    if (index != ABSENT) {
        // Reserves for every entry, though refused ones leave part of the room unused.
        out.reserve(_doc.at(index).count);
        for (uint32_t c = _doc.first_child(index); c < _doc.at(index).end; c = _doc.next(c))
            if (auto ev = event(c)) out.push_back(*ev);
    }
    sort_events(out);
    if (out.empty()) log_warning(format_text("谱面 %s / %s 无有效线事件，将使用静态判定线", _path, key));
    return out;
}

// Returns nothing for a difficulty that can't be played. One that is not an object adds to
// dropped; one with unusable notes gets its own warning instead, while its refused notes are still
// counted.
std::optional<DifficultyChart> TypedReader::difficulty(uint32_t index, std::string_view key, int& dropped) const {
    const JNode& obj = _doc.at(index);
    if (obj.kind != JKind::Object) {
        ++dropped;
        return std::nullopt;
    }
    uint32_t notes = ABSENT, events_at = ABSENT, level = ABSENT, lines = ABSENT, name = ABSENT;
    bool others = false;
    for (uint32_t c = _doc.first_child(index); c < obj.end; c = _doc.next(c)) {
        const std::string_view k = _doc.at(c).key;
        if (is_key(k, "notes")) notes = c;
        else if (is_key(k, "events")) events_at = c;
        else if (is_key(k, "level")) level = c;
        else if (is_key(k, "lines")) lines = c;
        else if (is_key(k, "name")) name = c;
        else others = true;
    }
    // A missing notes member passes this test and is caught below, where the list is found empty.
    if (notes != ABSENT && _doc.at(notes).kind != JKind::Array) {
        log_warning(format_text("谱面 %s / %s 的 notes 不是数组，已跳过", _path, key));
        return std::nullopt;
    }
    DifficultyChart diff;
    if (notes != ABSENT) {
        diff.notes.reserve(_doc.at(notes).count);
        for (uint32_t c = _doc.first_child(notes); c < _doc.at(notes).end; c = _doc.next(c)) {
            // The note is built at its final place in the vector. When it is refused it may be
            // half filled, so it has to be removed at once.
            if (!note(c, diff.notes.emplace_back())) {
                diff.notes.pop_back();
                ++dropped;
            }
        }
    }
    if (diff.notes.empty()) {
        log_warning(format_text("谱面 %s / %s 没有有效音符，已跳过", _path, key));
        return std::nullopt;
    }
    ChartSanitiser::sort_notes(diff.notes);
    diff.events = events(events_at, key);
    // The level keeps its fraction and has no upper limit: 13.7 stays, 0.5 becomes 1.
    diff.level = std::max(number_or(level, 1.0), 1.0);
    diff.lines = static_cast<int>(clamped_truncated(lines, 1, 1, 3));
    if (name != ABSENT) diff.name = text_of(name);
    if (others) {
        for (uint32_t c = _doc.first_child(index); c < obj.end; c = _doc.next(c)) {
            const std::string_view k = _doc.at(c).key;
            if (is_key(k, "notes") || is_key(k, "events") || is_key(k, "level") || is_key(k, "lines") ||
                is_key(k, "name"))
                continue;
            diff.extra.set(k, _doc.to_variant(c));
        }
    }
    return diff;
}

// Settles which difficulties count before reading any, then reads the members of the song itself.
// A song that fails here has been logged, so the caller need not log it again.
std::optional<SongChart> TypedReader::chart() {
    const uint32_t root = _doc.root_index();
    const JNode& top = _doc.at(root);
    if (top.kind != JKind::Object) {
        log_error(format_text("谱面 JSON 无效：%s", _path));
        return std::nullopt;
    }
    uint32_t diffs = ABSENT;
    for (uint32_t c = _doc.first_child(root); c < top.end; c = _doc.next(c))
        if (is_key(_doc.at(c).key, "difficulties")) diffs = c;
    if (diffs == ABSENT || _doc.at(diffs).kind != JKind::Object) {
        log_error(format_text("谱面缺少有效 difficulties：%s", _path));
        return std::nullopt;
    }
    // A key given twice: the later value counts, in the first one's place (the earlier is never read).
    std::vector<std::pair<std::string_view, uint32_t>> order;
    // Maps a key to its index in order. With EZ, HD, EZ the third entry finds index 0 and replaces
    // the node there, leaving EZ (the later one) and then HD.
    std::unordered_map<std::string_view, size_t> placed;
    for (uint32_t c = _doc.first_child(diffs); c < _doc.at(diffs).end; c = _doc.next(c)) {
        const std::string_view k = _doc.at(c).key;
        if (auto [at, fresh] = placed.try_emplace(k, order.size()); !fresh)
            order[at->second].second = c;
        else
            order.emplace_back(k, c);
    }
    SongChart chart;
    int dropped = 0;
    chart.difficulties.reserve(order.size());
    for (const auto& [key, at] : order)
        if (auto diff = difficulty(at, key, dropped)) chart.difficulties.emplace_back(std::string(key), std::move(*diff));
    // Comes before the test for an empty song, so the number of dropped entries is logged even
    // when the song is then refused.
    if (dropped > 0) log_warning(format_text("谱面 %s 清理了 %d 个无效音符或难度", _path, dropped));
    if (chart.difficulties.empty()) {
        log_error(format_text("谱面没有有效难度：%s", _path));
        return std::nullopt;
    }
    // Known members by their last occurrence; everything else rides along.
    enum Slot { Bpm, Duration, Preview, Id, Accent, Sector, SectorName, Title, Subtitle, Artist, Chapter,
                Tagline, Audio, SLOTS };
    // The names must stand in the same order as the Slot values, because the loop below uses one
    // index for both. A new member needs an entry at the same place in each.
    static constexpr std::string_view NAMES[SLOTS] = {"bpm",   "duration", "preview",  "id",     "accent",
                                                      "sector", "sector_name", "title", "subtitle", "artist",
                                                      "chapter", "tagline", "audio"};
    uint32_t slot[SLOTS];
    std::fill(std::begin(slot), std::end(slot), ABSENT);
    for (uint32_t c = _doc.first_child(root); c < top.end; c = _doc.next(c)) {
        const std::string_view k = _doc.at(c).key;
        if (is_key(k, "difficulties")) continue;
        bool known = false;
        // A known name is recorded even if its value turns out unusable, so a bpm given as text
        // takes the default and does not show up in extra.
        for (int s = 0; s < SLOTS && !known; ++s)
            if (k == NAMES[s]) slot[s] = c, known = true;
        if (!known) chart.extra.set(k, _doc.to_variant(c));
    }
    chart.bpm = clamped(slot[Bpm], 150.0, 30.0, 400.0);
    // The default of 1.0 lies below the range and is clamped with it, so a song without a usable
    // duration gets 5 seconds.
    chart.duration = clamped(slot[Duration], 1.0, 5.0, ChartSanitiser::MAX_CHART_SECONDS);
    chart.preview = clamped(slot[Preview], 0.3, 0.0, 0.9);
    // Leaves the target unset when the member is missing, which keeps a missing text apart from an
    // empty one.
    auto text = [&](Slot s, std::optional<std::string>& out) {
        if (slot[s] != ABSENT) out = text_of(slot[s]);
    };
    text(Id, chart.id);
    text(Accent, chart.accent);
    text(SectorName, chart.sector_name);
    text(Title, chart.title);
    text(Subtitle, chart.subtitle);
    text(Artist, chart.artist);
    text(Chapter, chart.chapter);
    text(Tagline, chart.tagline);
    // Uses to_integer as sanitise does, not truncated_or, so both routes convert a sector alike.
    // The clamp keeps the cast to int in range.
    if (slot[Sector] != ABSENT)
        chart.sector = static_cast<int>(
            std::clamp<int64_t>(to_integer(_doc.to_variant(slot[Sector]), 0), INT32_MIN, INT32_MAX));
    // A refused name costs only the audio member: it stays unset and the song is still returned.
    if (slot[Audio] != ABSENT) {
        std::string audio = text_of(slot[Audio]);
        if (ChartSanitiser::is_resource_name(audio))
            chart.audio = std::move(audio);
        else
            log_warning(format_text("谱面 %s 的 audio 不是资源内路径，已改用默认音频：%s", _path, audio));
    }
    return chart;
}

}  // namespace

std::optional<SongChart> ChartSanitiser::read(std::string_view json_text, std::string_view path) {
    // The size is tested before parsing, so an oversized text costs no parsing time or memory. A
    // text of exactly the limit is accepted.
    if (json_text.size() > MAX_CHART_BYTES) {
        log_warning(format_text("谱面 %s 过大（%d 字节，上限 %d），已跳过", path,
                                static_cast<int64_t>(json_text.size()), static_cast<int64_t>(MAX_CHART_BYTES)));
        return std::nullopt;
    }
    JsonDocument doc;
    std::string error;
    if (!doc.parse(json_text, &error)) {
        log_error(format_text("谱面 JSON 无效：%s", path));
        log_warning(format_text("谱面 %s：JSON %s", path, error));
        return std::nullopt;
    }
    // The reader only borrows doc, so it is used within this statement, while doc is still alive.
    return TypedReader(doc, path).chart();
}


// Takes the route through a full Variant tree and then applies the rules in sanitise. Text that
// does not parse and a root that is not a map end in the same error.
std::optional<SongChart> ChartSanitiser::read_tree(std::string_view json_text, std::string_view path) {
    std::optional<Variant> root = parse_json(json_text);
    if (!root || root->type() != Variant::Type::Dict) {
        log_error(format_text("谱面 JSON 无效：%s", path));
        return std::nullopt;
    }
    return sanitise(*root, path);
}

// The counterpart of TypedReader::chart for a tree that is already parsed. It does not change
// root; what it keeps is copied or converted into the chart.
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
    std::unordered_map<std::string_view, size_t> placed;  // key -> index in chart.difficulties
    for (size_t i = 0; i < dd.size(); ++i) {
        const std::string& key = dd.key_at(i);
        const Variant& value = dd.value_at(i);
        if (value.type() != Variant::Type::Dict) {
            // Only this case counts the difficulty itself as dropped; the two skips below log a
            // warning of their own.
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
                // The note is moved because its path and extra members can be large.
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
        // Sorting waits until the list is known to hold something and is complete, since notes may
        // stand in any order in the file.
        sort_notes(diff.notes);
        diff.events = sanitise_events(src.find("events"), path, key);
        diff.level = std::max(number_or(member_of(src, "level"), 1.0), 1.0);
        diff.lines = static_cast<int>(clamped_truncated(member_of(src, "lines"), 1, 1, 3));
        if (const Variant* name = src.find("name")) diff.name = to_text(*name);
        // Whatever was not read above is kept under its own key, in the order of the file.
        for (size_t j = 0; j < src.size(); ++j) {
            const std::string& k = src.key_at(j);
            if (k == "notes" || k == "events" || k == "level" || k == "lines" || k == "name") continue;
            diff.extra.set(k, src.value_at(j));
        }
        // A key given twice in the file: the later value wins, in the first one's place.
        if (auto [at, fresh] = placed.try_emplace(key, chart.difficulties.size()); !fresh)
            chart.difficulties[at->second].second = std::move(diff);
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
        // These four have been handled above. Without this line they would reach the last branch
        // and be stored in extra a second time.
        if (key == "difficulties" || key == "bpm" || key == "duration" || key == "preview") continue;
        if (key == "id") {
            chart.id = to_text(v);
        } else if (key == "accent") {
            chart.accent = to_text(v);
        } else if (key == "sector") {
            // The clamp comes before the cast, so a huge value ends at the limit of int and does
            // not wrap round.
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
