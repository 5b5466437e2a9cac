#pragma once
// The robot as a player: one game run on one X server, with waits on what the game shows and clicks
// where the observer says a control is drawn. Everything a walk needs, and nothing about any one
// screen: the walks themselves say which control they want.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "driver_report.h"
#include "game_run.h"
#include "x_session.h"

namespace qv::robot {

using Match = std::function<bool(const Drawn&)>;

// Matchers for the walks: by a part of the node path and, optionally, by the shown text.
Match at(std::string path_part, std::string text = {});
Match named(std::string name, std::string path_part = {});

class Player {
  public:
    // `screen`: the X screen's size; `shots`: where screenshots go (created).
    Player(int screen_w, int screen_h, std::filesystem::path home, std::filesystem::path shots);

    [[nodiscard]] bool x_ok() const { return _server.ok() && _client && _client->ok(); }
    [[nodiscard]] XClient& x() { return *_client; }

    // Starts the game (the robot build unless `exe` says otherwise) and waits for its window.
    bool launch(const std::vector<std::string>& args = {}, std::map<std::string, std::string> env = {},
                std::string exe = {});
    [[nodiscard]] GameRun& run() { return *_run; }
    [[nodiscard]] Rect2 window();

    [[nodiscard]] Snapshot snap() const;
    // Waits until a snapshot satisfies `ok`; the last snapshot seen (valid() false on time-out).
    Snapshot until(const std::function<bool(const Snapshot&)>& ok, double seconds = 10.0);
    // Waits for a control that is fully drawn and has stopped moving (two snapshots alike).
    std::optional<Drawn> settled(const Match& m, double seconds = 10.0);
    // Clicks the centre of a settled control, in root coordinates; false when it never appeared.
    bool click(const Match& m, double seconds = 10.0);
    // Window pixels to root coordinates, from where the window is now (the game resizes it to fit).
    [[nodiscard]] Vec2 to_root(Vec2 window_px);

    // A screenshot of the game window, saved under `shots` as <name>.png.
    Image shot(const std::string& name);
    // Text for a failure message: the controls of the last snapshot.
    [[nodiscard]] std::string describe() const;

    static void sleep(double seconds);

  private:
    XServer _server;
    std::unique_ptr<XClient> _client;
    std::filesystem::path _home, _shots;
    std::unique_ptr<GameRun> _run;
    Rect2 _window;
};

// The game binaries beside the resource folder of the build tree.
std::string robot_game();    // with the observer
std::string shipped_game();  // `quorvale` itself

}  // namespace qv::robot
