/*
 * Starts a private Xvfb as a child process and drives it as an X client that fakes pointer and key
 * input through XTest and reads pixels back from the root window. The server object comes first:
 * it obtains the display number, and the client connects to that display. Coordinates are
 * root-window pixels throughout, both for input and for screenshots. Input requests are flushed
 * without waiting for the server, so the composite gestures space their steps with sleeps.
 */
#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

namespace qv::robot {

// A failed start leaves _display empty. The number arrives through the pipe because -displayfd
// makes the server pick a free display itself, so tests running in parallel don't collide.
XServer::XServer(int width, int height) : _width(width), _height(height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    _pid = fork();
    if (_pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        // Quiet, and gone with the test: no listening on TCP, no access control needed.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-ac", "-noreset", static_cast<char*>(nullptr));
        // Reached just when exec fails. _exit skips the exit handlers copied from the test
        // process, and the pipe closes with the child.
        _exit(127);
    }
    // The parent must drop its own write end, or read() would never report end of file after the
    // child dies.
    close(fds[1]);
    if (_pid < 0) {
        close(fds[0]);
        return;
    }
    // The server writes its display number once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    for (int waited = 0; waited < 20000;) {
        if (poll(&p, 1, 250) > 0) {
            char c;
            const ssize_t n = read(fds[0], &c, 1);
            if (n <= 0 || c == '\n') break;
            number += c;
            continue;
        }
        // Idle polls alone count towards the limit: 80 empty waits of 250 ms make 20 s.
        waited += 250;
    }
    close(fds[0]);
    if (!number.empty()) _display = ":" + number;
}

XServer::~XServer() {
    // The guard matters because kill() with 0 or -1 addresses a whole group of processes instead
    // of one child.
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && waitpid(_pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The loop gives the server about 1 s (50 x 20 ms). If it has already reaped the child, this
    // call returns -1 rather than 0, so SIGKILL can't reach a reused pid.
    if (waitpid(_pid, &status, WNOHANG) == 0) {
        kill(_pid, SIGKILL);
        waitpid(_pid, &status, 0);
    }
}

namespace {
// The game's windows come and go while the robot looks at them (a restart, the quit): a request on a
// window that has just gone fails and is skipped, where Xlib's own handler would end the test process.
int skip_x_error(Display*, XErrorEvent*) {
    return 0;
}
}  // namespace

XClient::XClient(const std::string& display) {
    // The handler is process-wide, not tied to this connection.
    XSetErrorHandler(skip_x_error);
    _dpy = XOpenDisplay(display.c_str());
    if (!_dpy) return;
    int ev, err, major, minor;
    // Without XTest the connection is dropped, so a null _dpy stands for both failures. The move,
    // button and key calls don't test it and need a connected client.
    if (!XTestQueryExtension(_dpy, &ev, &err, &major, &minor)) {
        XCloseDisplay(_dpy);
        _dpy = nullptr;
    }
}

XClient::~XClient() {
    if (_dpy) XCloseDisplay(_dpy);
}

namespace {
Window largest_top_level(Display* dpy, Rect2* out) {
    Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr, best = 0;
    unsigned int n = 0;
    Rect2 r;
    if (!XQueryTree(dpy, root, &root, &parent, &children, &n)) return 0;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
        // Ties keep the window found first. A 1280x720 window (921600 pixels) replaces a 200x100
        // one (20000), whatever their order.
        if (a.width * a.height <= r.size.x * r.size.y) continue;
        int x = 0, y = 0;
        Window child;
        if (!XTranslateCoordinates(dpy, children[i], root, 0, 0, &x, &y, &child)) continue;
        r = Rect2(static_cast<float>(x), static_cast<float>(y), static_cast<float>(a.width),
                  static_cast<float>(a.height));
        best = children[i];
    }
    if (children) XFree(children);
    if (out) *out = r;
    return best;
}
}  // namespace

void XClient::place_game_window(const Rect2& r) {
    if (!_dpy) return;
    const Window w = largest_top_level(_dpy, nullptr);
    if (!w) return;
    XMoveResizeWindow(_dpy, w, static_cast<int>(r.position.x), static_cast<int>(r.position.y),
                      static_cast<unsigned>(r.size.x), static_cast<unsigned>(r.size.y));
    // Waits until the server has processed the resize; False keeps queued events.
    XSync(_dpy, False);
}

Rect2 XClient::game_window() {
    if (!_dpy) return {};
    Rect2 r;
    largest_top_level(_dpy, &r);
    return r;
}

void XClient::move(Vec2 p) {
    XTestFakeMotionEvent(_dpy, -1, static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)), 0);
    XFlush(_dpy);
}

void XClient::button(bool down) {
    XTestFakeButtonEvent(_dpy, 1, down ? True : False, 0);
    XFlush(_dpy);
}

void XClient::click(Vec2 p) {
    move(p);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    button(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    button(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
}

// Motion is linear at 25 ms a step, so fewer steps mean a faster gesture: 3 steps over 144 px move
// 48 px each. The last step has k = 1 and lands exactly on the target.
void XClient::drag(Vec2 from, Vec2 to, int steps) {
    move(from);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    button(true);
    for (int i = 1; i <= steps; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        const float k = static_cast<float>(i) / static_cast<float>(steps);
        move(from + (to - from) * k);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    button(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
}

void XClient::key(const char* name, bool down) {
    const KeySym sym = XStringToKeysym(name);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(_dpy, sym);
    // An unknown name, or a key missing from the keyboard map, sends nothing. No modifiers are
    // added, so a capital letter's name presses the plain key.
    if (!code) return;
    XTestFakeKeyEvent(_dpy, code, down ? True : False, 0);
    XFlush(_dpy);
}

void XClient::key_down(const char* name) {
    key(name, true);
}
void XClient::key_up(const char* name) {
    key(name, false);
}
void XClient::tap(const char* name) {
    key(name, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    key(name, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

void XClient::sync() {
    if (_dpy) XSync(_dpy, False);
}

Image XClient::screenshot() {
    if (!_dpy) return {};
    const Screen* s = DefaultScreenOfDisplay(_dpy);
    return screenshot(Rect2(0, 0, static_cast<float>(s->width), static_cast<float>(s->height)));
}

Image XClient::screenshot(const Rect2& r) {
    if (!_dpy || r.size.x < 1 || r.size.y < 1) return {};
    const int w = static_cast<int>(r.size.x), h = static_cast<int>(r.size.y);
    // A rectangle reaching outside the screen makes this request fail; with the error skipped, it
    // yields null and an empty image is returned.
    XImage* img = XGetImage(_dpy, DefaultRootWindow(_dpy), static_cast<int>(r.position.x),
                            static_cast<int>(r.position.y), static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!img) return {};
    Image out(w, h);
    std::span<uint8_t> d = out.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned long px = XGetPixel(img, x, y);
            // Four bytes per pixel, row by row: at w = 1280, pixel (2, 1) starts at (1280 + 2) * 4
            // = 5128.
            uint8_t* o = &d[(static_cast<size_t>(y) * w + x) * 4];
            o[0] = static_cast<uint8_t>((px >> 16) & 0xff);
            o[1] = static_cast<uint8_t>((px >> 8) & 0xff);
            o[2] = static_cast<uint8_t>(px & 0xff);
            // The 24-bit screen carries no alpha, so each pixel is made opaque.
            o[3] = 255;
        }
    XDestroyImage(img);
    return out;
}

}  // namespace qv::robot
