#pragma once
// What the robot's observer in the game reports (tests/robot/driver/robot_driver.cpp): one snapshot
// of the screen (controls as drawn, in window pixels), the song clock against the monotonic clock,
// and the notes of the current play.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/rect2.h"

namespace qv::robot {

struct Drawn {
    std::string kind;  // "button", "range" or "label"
    std::string name, cls;
    Rect2 rect;  // window pixels
    float alpha = 1.0f;
    bool disabled = false;
    std::string text;
    std::string path;  // node names from the main scene down
    [[nodiscard]] bool in(std::string_view part) const { return path.find(part) != std::string::npos; }
};

// The mouse's presses on the play field as the play saw them (as a touch where it stands in for one)
// (positions in the play's own pixels, times on the song clock): the latest press, and the fastest move
// reading it made.
struct PointerPresses {
    int count = 0;  // presses so far in this play
    bool live = false;
    double down_at = 0.0, up_at = 0.0;  // up_at: the release, or the last reading while pressed
    Vec2 press, last;
    double peak_speed = 0.0;  // px/s
    bool flick = false;       // the peak reached the play's flick speed
};

struct Snapshot {
    bool valid = false;
    int64_t seq = 0;
    int64_t mono_usec = 0;
    std::string screen;  // "menu", "game", "none"
    bool busy = false;
    bool failure_screen = false;
    // During a play.
    bool in_play = false;
    double song = 0.0;
    int64_t song_mono_usec = 0;
    bool music = false, paused = false, results = false, finished = false;
    int tally[4] = {0, 0, 0, 0};  // perfect, great, good, miss
    PointerPresses pointer;
    int selected_song = -1;
    std::string selected_id, difficulty;
    std::vector<std::string> song_ids;  // by star index
    std::vector<Drawn> items;
    std::vector<Vec2> stars;                             // star map nodes, window pixels
    std::vector<std::pair<std::string, double>> values;  // ranges by path

    [[nodiscard]] const Drawn* find(const std::function<bool(const Drawn&)>& pred) const;
    [[nodiscard]] std::vector<const Drawn*> all(const std::function<bool(const Drawn&)>& pred) const;
    [[nodiscard]] std::optional<double> value(std::string_view path) const;
};

struct Note {
    int kind = 0;  // the game's note kind: 0 tap, as the chart's enum
    double t = 0.0;
    int column = 0;  // 0..8, the lane keys A S D F G H J K L
    double dur = 0.0;
};

[[nodiscard]] Snapshot read_snapshot(const std::string& path);
[[nodiscard]] std::vector<Note> read_notes(const std::string& path);

}  // namespace qv::robot
