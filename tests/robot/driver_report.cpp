/*
 * Turns the observer's tab-separated text into a Snapshot and a list of Note. The first field of a
 * line names the record and the others are read by position. read_snapshot gathers the records
 * into one Snapshot and marks it valid only when an end record was among them; the Snapshot
 * queries then search the gathered lists in file order. No state is kept between calls.
 */
#include "driver_report.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qv::robot {

namespace {
// The loop runs one step past the last character so that the final field is stored too. Empty
// fields are kept because callers read by position: "a", tab, tab, "b" gives three fields, and an
// empty line gives one empty field.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= line.size(); ++i)
        if (i == line.size() || line[i] == '\t') {
            out.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    return out;
}
float f(const std::string& s) {
    return static_cast<float>(std::atof(s.c_str()));
}
}  // namespace

// The pointer leads into items, so it holds only while this Snapshot lives and its list is
// unchanged; null means no match.
const Drawn* Snapshot::find(const std::function<bool(const Drawn&)>& pred) const {
    for (const Drawn& d : items)
        if (pred(d)) return &d;
    return nullptr;
}

std::vector<const Drawn*> Snapshot::all(const std::function<bool(const Drawn&)>& pred) const {
    std::vector<const Drawn*> out;
    for (const Drawn& d : items)
        if (pred(d)) out.push_back(&d);
    return out;
}

std::optional<double> Snapshot::value(std::string_view path) const {
    for (const auto& [p, v] : values)
        if (p == path) return v;
    return std::nullopt;
}

Snapshot read_snapshot(const std::string& path) {
    Snapshot s;
    std::ifstream in(path);
    std::string line;
    bool ended = false;
    while (std::getline(in, line)) {
        const std::vector<std::string> p = split(line);
        if (p.empty()) continue;
        // The size checks guard the indexing: a record with too few fields is skipped whole, and
        // the Snapshot keeps what it had.
        if (p[0] == "frame" && p.size() >= 6) {
            s.seq = std::atoll(p[1].c_str());
            s.mono_usec = std::atoll(p[2].c_str());
            s.screen = p[3];
            s.busy = p[4] == "1";
            s.failure_screen = p[5] == "1";
        } else if (p[0] == "song" && p.size() >= 7) {
            // The presence of a song record is itself the sign of a play; no field says so.
            s.in_play = true;
            s.song = std::atof(p[1].c_str());
            s.song_mono_usec = std::atoll(p[2].c_str());
            s.music = p[3] == "1";
            s.paused = p[4] == "1";
            s.results = p[5] == "1";
            s.finished = p[6] == "1";
        } else if (p[0] == "pointer" && p.size() >= 11) {
            PointerPresses& m = s.pointer;
            m.count = std::atoi(p[1].c_str());
            m.live = p[2] == "1";
            m.down_at = std::atof(p[3].c_str());
            m.up_at = std::atof(p[4].c_str());
            m.press = Vec2(f(p[5]), f(p[6]));
            m.last = Vec2(f(p[7]), f(p[8]));
            m.peak_speed = std::atof(p[9].c_str());
            m.flick = p[10] == "1";
        } else if (p[0] == "tally" && p.size() >= 5) {
            for (int i = 0; i < 4; ++i) s.tally[i] = std::atoi(p[static_cast<size_t>(i) + 1].c_str());
        } else if ((p[0] == "button" || p[0] == "range" || p[0] == "label") && p.size() >= 11) {
            Drawn d;
            d.kind = p[0];
            d.name = p[1];
            d.cls = p[2];
            d.rect = Rect2(f(p[3]), f(p[4]), f(p[5]), f(p[6]));
            d.alpha = f(p[7]);
            d.disabled = p[8] == "1";
            d.text = p[9];
            d.path = p[10];
            s.items.push_back(std::move(d));
        } else if (p[0] == "selected" && p.size() >= 4) {
            s.selected_song = std::atoi(p[1].c_str());
            s.selected_id = p[2];
            s.difficulty = p[3];
        } else if (p[0] == "songid" && p.size() >= 3) {
            s.song_ids.push_back(p[2]);
        } else if (p[0] == "value" && p.size() >= 3) {
            s.values.emplace_back(p[1], std::atof(p[2].c_str()));
        } else if (p[0] == "star" && p.size() >= 4) {
            // p[1] is not read, so a star's index is its place among the star lines.
            s.stars.emplace_back(f(p[2]), f(p[3]));
        } else if (p[0] == "end") {
            ended = true;
        }
    }
    // A file that is missing or read before its end line was written leaves this false, even if
    // fields above were already filled.
    s.valid = ended;
    return s;
}

std::vector<Note> read_notes(const std::string& path) {
    std::vector<Note> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> p = split(line);
        if (p.size() < 5 || p[0] != "note") continue;
        // The order must match Note's members: kind, t, column, dur.
        out.push_back({std::atoi(p[1].c_str()), std::atof(p[2].c_str()), std::atoi(p[3].c_str()),
                       std::atof(p[4].c_str())});
    }
    return out;
}

}  // namespace qv::robot
