#pragma once
// The robot's X side: its own Xvfb (the display number chosen by the server through -displayfd, so
// parallel runs never collide), and a client that moves the pointer, clicks, drags and presses keys
// through the XTest extension, finds the game's window and takes root-window screenshots. Input goes
// only through the X server, as a player's would.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/core/rect2.h"
#include "platform/render/image.h"

struct _XDisplay;

namespace qv::robot {

class XServer {
  public:
    XServer(int width, int height);  // starts Xvfb; ok() tells whether it came up
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    [[nodiscard]] bool ok() const { return !_display.empty(); }
    [[nodiscard]] const std::string& display() const { return _display; }  // ":N"
    [[nodiscard]] int width() const { return _width; }
    [[nodiscard]] int height() const { return _height; }

  private:
    pid_t _pid = -1;
    std::string _display;
    int _width, _height;
};

class XClient {
  public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    [[nodiscard]] bool ok() const { return _dpy != nullptr; }

    // The largest mapped top-level window, in root coordinates; empty while there is none.
    [[nodiscard]] Rect2 game_window();
    // Moves and resizes that window, as a player maximising it would.
    void place_game_window(const Rect2& r);

    // Root coordinates. A click is press and release at the point, after a move there.
    void move(Vec2 p);
    void click(Vec2 p);
    void button(bool down);
    void drag(Vec2 from, Vec2 to, int steps = 12);
    // Keys by X keysym name ("Escape", "Return", "a"): press, release, or both.
    void key_down(const char* name);
    void key_up(const char* name);
    void tap(const char* name);
    void sync();

    // The whole root window, or one rectangle of it, as RGBA.
    [[nodiscard]] Image screenshot();
    [[nodiscard]] Image screenshot(const Rect2& r);

  private:
    void key(const char* name, bool down);
    _XDisplay* _dpy = nullptr;
};

}  // namespace qv::robot
