#include "key_player.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <thread>

#include "game/data/lane_math.h"

namespace qv::robot {

namespace {

int64_t monotonic_usec() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// The X key name of each column: the game's key cap in lower case.
const std::array<std::string, LANE_COUNT> X_LANE_KEYS = [] {
    std::array<std::string, LANE_COUNT> names;
    for (size_t i = 0; i < names.size(); ++i)
        names[i] =
            std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(LANE_KEYS[i][0]))));
    return names;
}();

// Song time -> monotonic time, from the first and the latest clock reading of the music.
struct ClockFit {
    double song0 = 0, song1 = 0;
    int64_t mono0 = 0, mono1 = 0;
    bool have = false;
    void add(double song, int64_t mono) {
        if (!have) {
            song0 = song1 = song;
            mono0 = mono1 = mono;
            have = true;
            return;
        }
        song1 = song;
        mono1 = mono;
    }
    [[nodiscard]] double rate() const {
        const double dm = static_cast<double>(mono1 - mono0) / 1e6;
        return dm > 1.0 ? (song1 - song0) / dm : 1.0;
    }
    [[nodiscard]] int64_t mono_at(double song) const {
        return mono1 + static_cast<int64_t>((song - song1) / rate() * 1e6);
    }
};

struct KeyEvent {
    int64_t song_us;  // in song time, micro-seconds
    int column;
    bool down;
};

}  // namespace

void play_by_keys(Player& p, KeyPlay& play, double seconds_limit) {
    const int64_t give_up = monotonic_usec() + static_cast<int64_t>(seconds_limit * 1e6);
    Snapshot s = p.until([](const Snapshot& x) { return x.in_play && x.music && !x.paused; }, 20.0);
    if (!s.valid) return;
    const std::vector<Note> notes = read_notes(p.run().notes_path().string());
    ClockFit fit;
    fit.add(s.song, s.song_mono_usec);
    std::vector<KeyEvent> events;
    for (const Note& n : notes) {
        if (n.t < s.song + 1.5 || n.t > play.until_song || n.column < 0 || n.column >= LANE_COUNT) continue;
        if (n.kind == 4) continue;  // a tilt pulse has no lane key
        const double hold = n.dur > 0.0 ? n.dur : 0.05;
        events.push_back({static_cast<int64_t>((n.t + play.late) * 1e6), n.column, true});
        events.push_back({static_cast<int64_t>((n.t + play.late + hold) * 1e6), n.column, false});
        ++play.pressed;
    }
    // Releases before presses at the same moment, so two notes in one lane in a row both press.
    std::sort(events.begin(), events.end(), [](const KeyEvent& a, const KeyEvent& b) {
        return a.song_us != b.song_us ? a.song_us < b.song_us : (!a.down && b.down);
    });
    std::array<int, LANE_COUNT> held{};
    int64_t last_read = 0;
    for (const KeyEvent& e : events) {
        for (;;) {
            const int64_t now = monotonic_usec();
            if (now > give_up) return;
            if (now - last_read > 250000) {  // keep the fit fresh; the clock's rate drifts a little
                const Snapshot x = p.snap();
                if (x.valid && x.in_play && x.music && !x.paused) fit.add(x.song, x.song_mono_usec);
                last_read = now;
            }
            const int64_t at = fit.mono_at(static_cast<double>(e.song_us) / 1e6);
            const int64_t wait = at - now;
            if (wait <= 0) break;
            std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(wait, 20000)));
        }
        const char* key = X_LANE_KEYS[static_cast<size_t>(e.column)].c_str();
        if (e.down) {
            if (held[static_cast<size_t>(e.column)]++ == 0) p.x().key_down(key);
        } else if (--held[static_cast<size_t>(e.column)] == 0) {
            p.x().key_up(key);
        }
    }
}

}  // namespace qv::robot
