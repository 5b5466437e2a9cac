/*
 * Plays one game on one X server by reading the report file and sending input through the X
 * client. until polls the report, settled builds on it to find a control at rest, and click builds
 * on settled. Controls are reported in window pixels, and to_root shifts them by the window's
 * current place. The server and client last as long as the Player, while each launch replaces the
 * run. x_ok() must hold before the client is used, and launch must come before run().
 */
#include "player.h"

#include <cmath>
#include <sstream>
#include <thread>

namespace qv::robot {

// The path part may match anywhere in the path, but a given text must be equal. The matcher owns
// both strings, so it can outlive the caller's arguments.
Match at(std::string path_part, std::string text) {
    return [path_part = std::move(path_part), text = std::move(text)](const Drawn& d) {
        return d.kind == "button" && d.in(path_part) && (text.empty() || d.text == text);
    };
}

Match named(std::string name, std::string path_part) {
    return [name = std::move(name), path_part = std::move(path_part)](const Drawn& d) {
        return d.name == name && (path_part.empty() || d.in(path_part));
    };
}

// parent_path drops the last component, so a resource folder /b/res leads to /b/quorvale_robot. A
// trailing slash on the macro would break this.
std::string robot_game() {
    return (std::filesystem::path(QV_TEST_RESOURCE_DIR).parent_path() / "quorvale_robot").string();
}
std::string shipped_game() {
    return (std::filesystem::path(QV_TEST_RESOURCE_DIR).parent_path() / "quorvale").string();
}

void Player::sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

Player::Player(int screen_w, int screen_h, std::filesystem::path home, std::filesystem::path shots)
    : _server(screen_w, screen_h), _home(std::move(home)), _shots(std::move(shots)) {
    if (_server.ok()) _client = std::make_unique<XClient>(_server.display());
    std::error_code ec;
    std::filesystem::create_directories(_shots, ec);
}

bool Player::launch(const std::vector<std::string>& args, std::map<std::string, std::string> env,
                    std::string exe) {
    if (!x_ok()) return false;
    // The old game must be gone before the new one starts, as both use the same home and report
    // file. Assigning below without this would start the new one first.
    _run.reset();
    GameOptions o;
    o.executable = exe.empty() ? robot_game() : std::move(exe);
    o.display = _server.display();
    o.home = _home;
    o.args = args;
    o.env = std::move(env);
    _run = std::make_unique<GameRun>(std::move(o));
    if (!_run->started()) return false;
    _window = {};
    // At most 400 sleeps of 0.05 s, about 20 s, and less if the game exits early.
    for (int i = 0; i < 400 && _run->running(); ++i) {
        const Rect2 w = _client->game_window();
        if (w.size.x >= 200 && w.size.y >= 200) {
            _window = w;
            break;
        }
        sleep(0.05);
    }
    return _window.size.x > 0;
}

Rect2 Player::window() {
    const Rect2 w = _client->game_window();
    // A smaller reading is ignored and the last good rectangle stays in use.
    if (w.size.x >= 200 && w.size.y >= 200) _window = w;
    return _window;
}

Vec2 Player::to_root(Vec2 window_px) {
    return window().position + window_px;
}

Snapshot Player::snap() const {
    return read_snapshot((_home / "report.txt").string());
}

Snapshot Player::until(const std::function<bool(const Snapshot&)>& ok, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Snapshot s;
    for (;;) {
        s = snap();
        // The condition never sees an incomplete report, and it is tested before the deadline, so
        // even a wait of 0 seconds gets one try.
        if (s.valid && ok(s)) return s;
        if (std::chrono::steady_clock::now() >= end || (_run && !_run->running())) break;
        sleep(0.03);
    }
    // Only the flag marks the failure; the other fields still hold the last reading.
    s.valid = false;
    return s;
}

std::optional<Drawn> Player::settled(const Match& m, double seconds) {
    std::optional<Drawn> last;
    int64_t last_seq = -1;
    std::optional<Drawn> found;
    until(
        [&](const Snapshot& s) {
            const Drawn* d = s.find([&](const Drawn& x) { return m(x) && x.alpha > 0.98f && !x.disabled; });
            if (!d) {
                // The two sightings must follow each other, so a control that vanishes, fades or
                // is disabled starts over.
                last.reset();
                return false;
            }
            // Polling can read the same report twice, which would make a moving control look
            // still.
            if (s.seq == last_seq) return false;
            // With x at 100.0 and then 100.3 the control is at rest; with 100 and then 104 it is
            // still moving.
            const bool still = last && std::fabs(last->rect.position.x - d->rect.position.x) < 0.5f &&
                               std::fabs(last->rect.position.y - d->rect.position.y) < 0.5f &&
                               std::fabs(last->rect.size.x - d->rect.size.x) < 0.5f;
            // A copy is needed, since d points into a snapshot that the next poll replaces.
            last = *d;
            last_seq = s.seq;
            if (still) found = *d;
            return still;
        },
        seconds);
    return found;
}

bool Player::click(const Match& m, double seconds) {
    const std::optional<Drawn> d = settled(m, seconds);
    if (!d) return false;
    // True means the click was sent; whether the game reacted is for the caller to wait on.
    _client->click(to_root(d->rect.center()));
    return true;
}

Image Player::shot(const std::string& name) {
    Image img = _client->screenshot(window());
    if (!img.is_empty()) img.save_png((_shots / (name + ".png")).string());
    return img;
}

std::string Player::describe() const {
    // This reads the report afresh, so it can be newer than the snapshot a failed wait ended on.
    const Snapshot s = snap();
    std::ostringstream o;
    o << "screen=" << s.screen << " busy=" << s.busy << " failure=" << s.failure_screen << "\n";
    for (const Drawn& d : s.items)
        if (d.kind != "label" && d.name.rfind("RailTile", 0) != 0)
            o << "  " << d.kind << " " << d.path << " '" << d.text << "' a=" << d.alpha << " @"
              << d.rect.position.x << "," << d.rect.position.y << "\n";
    return o.str();
}

}  // namespace qv::robot
