#include "platform/os/window.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/ticks.h"
#include "platform/input/input.h"
#include "platform/render/canvas_item.h"
#include "platform/render/canvas_renderer.h"
#include "platform/scene/scene_tree.h"

namespace qv {

namespace {

// The hints go before the video system starts: some are read only then.
int init_video() {
    // One pointer stream per touch: no mouse events made from touches, no touches made from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

}  // namespace

std::string Window::probe_video_driver() {
    if (init_video() != 0) return {};
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

std::unique_ptr<Window> Window::create(const WindowSettings& s) {
    if (init_video() != 0) {
        log_error(std::string("无法初始化视频: ") + SDL_GetError());
        return nullptr;
    }
    SDL_InitSubSystem(SDL_INIT_SENSOR);  // optional: the accelerometer reads zero without it
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= s.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    std::unique_ptr<Window> w(new Window());
    w->_window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width,
                                  s.height, flags);
    if (!w->_window) {
        log_error(std::string("无法创建窗口: ") + SDL_GetError());
        return nullptr;
    }
    w->_context = SDL_GL_CreateContext(w->_window);
    if (!w->_context) {
        log_error(std::string("无法创建 OpenGL 3.3 上下文: ") + SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->_window, w->_context);
    w->_stamper = std::make_unique<EventStamper>();
    w->set_vsync(s.vsync);
    w->apply_content_scale();
    return w;
}

Window::~Window() {
    for (void* c : _cursors)
        if (c) SDL_FreeCursor(static_cast<SDL_Cursor*>(c));
    if (_attached) _attached->window = nullptr;
    _stamper.reset();  // before SDL's event subsystem goes
    if (_accel_sensor) SDL_SensorClose(_accel_sensor);
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_SENSOR);
}

void Window::set_vsync(bool on) {
    // Adaptive vsync first, then plain; some drivers (offscreen) refuse both. The setting is kept
    // either way, as the game reports what it asked for.
    if (on && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!on) SDL_GL_SetSwapInterval(0);
    _vsync = on;
}

void Window::set_max_fps(int fps) {
    _max_fps = fps < 0 ? 0 : fps;
    if (SceneTree* t = attached_tree()) t->set_max_fps(_max_fps);
}

int Window::refresh_rate() const {
    SDL_DisplayMode mode;
    const int display = _window ? SDL_GetWindowDisplayIndex(_window) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0 || mode.refresh_rate < 30) return 60;
    return mode.refresh_rate;
}

void Window::set_title(std::string_view title) {
    SDL_SetWindowTitle(_window, std::string(title).c_str());
}

Vec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::set_size(Vec2 size) {
    SDL_SetWindowSize(_window, static_cast<int>(size.x), static_cast<int>(size.y));
    apply_content_scale();
}

Vec2 Window::drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::position() const {
    int x = 0, y = 0;
    SDL_GetWindowPosition(_window, &x, &y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

void Window::set_position(Vec2 p) {
    SDL_SetWindowPosition(_window, static_cast<int>(p.x), static_cast<int>(p.y));
}

void Window::set_always_on_top(bool on) {
    SDL_SetWindowAlwaysOnTop(_window, on ? SDL_TRUE : SDL_FALSE);
}

void Window::set_fullscreen(bool on) {
    SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    apply_content_scale();
}

Vec2 Window::screen_size() const {
    return screen_rect().size;
}

Rect2 Window::screen_rect() const {
    SDL_Rect r{0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(_window);
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &r) != 0) return {position(), size()};
    return Rect2(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                 static_cast<float>(r.h));
}

void Window::set_cursor_shape(CursorShape shape) {
    if (shape == CursorShape::Count) return;
    _cursor_shape = shape;
    static constexpr SDL_SystemCursor SYSTEM[] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND,
                                                  SDL_SYSTEM_CURSOR_IBEAM, SDL_SYSTEM_CURSOR_SIZEALL,
                                                  SDL_SYSTEM_CURSOR_WAIT};
    void*& cursor = _cursors[static_cast<int>(shape)];
    if (!cursor) cursor = SDL_CreateSystemCursor(SYSTEM[static_cast<int>(shape)]);
    // Offscreen drivers have no cursors; the shape is still remembered for the queries.
    if (cursor) SDL_SetCursor(static_cast<SDL_Cursor*>(cursor));
}

void Window::set_content_scale(Vec2 design_size, ContentAspect aspect) {
    const Vec2 before = visible_size();
    _content = ContentScale(design_size, aspect);
    apply_content_scale();
    if (SceneTree* t = attached_tree()) t->set_screen_transform(content_transform());
    // The window keeps its size, but its extent in design units may have changed: whoever lays out
    // in design units (the Gui's viewport) hears of it as of a resize, since no window event will come.
    if (visible_size() != before) size_changed.emit();
}

Transform2D Window::content_transform() const {
    return _content.transform(drawable_size());
}
float Window::canvas_scale() const {
    return _content.scale(drawable_size());
}
Vec2 Window::visible_size() const {
    return _content.visible_size(drawable_size());
}

Rect2 Window::safe_area() const {
    // Desktop displays have no cut-outs: the usable area is the whole window.
    const Vec2 px = drawable_size();
    return _content.to_design(px, {{0, 0}, px});
}

void Window::apply_content_scale() {
    const Vec2 px = drawable_size(), win = size();
    // Pointer coordinates come in window units; drawable pixels may be denser (high-DPI).
    const Vec2 density{win.x > 0 ? px.x / win.x : 1.0f, win.y > 0 ? px.y / win.y : 1.0f};
    const Transform2D to_px{{density.x, 0}, {0, density.y}, {0, 0}};
    _input.set_pointer_transform(_content.transform(px).affine_inverse() * to_px);
    _input.set_window_size(static_cast<int>(win.x), static_cast<int>(win.y));
}

void Window::poll_events(SceneTree& tree) {
    // The tree is handed in on every poll, so the window keeps no pointer to it for the scale.
    tree.set_screen_transform(content_transform());
    SDL_Event ev;
    InputEvent out[SdlInput::MAX_EVENTS_PER_SDL_EVENT];
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) {
            _close_requested = true;
            tree.notify_all(NOTIFICATION_WM_CLOSE_REQUEST);
            continue;
        }
        if (ev.type == SDL_WINDOWEVENT) {
            switch (ev.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    apply_content_scale();
                    tree.set_screen_transform(content_transform());
                    size_changed.emit();
                    tree.notify_all(NOTIFICATION_WM_SIZE_CHANGED);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    _held.release_all();
                    focus_changed.emit(false);
                    tree.notify_all(NOTIFICATION_APPLICATION_FOCUS_OUT);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focus_changed.emit(true);
                    tree.notify_all(NOTIFICATION_APPLICATION_FOCUS_IN);
                    break;
                case SDL_WINDOWEVENT_ENTER:
                    tree.notify_all(NOTIFICATION_WM_MOUSE_ENTER);
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    tree.notify_all(NOTIFICATION_WM_MOUSE_EXIT);
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    _close_requested = true;
                    tree.notify_all(NOTIFICATION_WM_CLOSE_REQUEST);
                    break;
                default:
                    break;
            }
            continue;
        }
        const int64_t arrived = _stamper ? _stamper->stamp(ev) : -1;
        const int n = _input.translate(ev, out, arrived);
        for (int i = 0; i < n; ++i) {
            _held.update(out[i]);
            if (out[i].kind == InputKind::Action && out[i].action == InputAction::Back)
                tree.notify_all(NOTIFICATION_WM_GO_BACK_REQUEST);
            tree.push_input(out[i]);
        }
    }
    // The accelerometer is polled: zero when the device has none.
    Vec3 accel;
    for (int i = 0, n = SDL_NumSensors(); i < n; ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        if (!_accel_sensor) _accel_sensor = SDL_SensorOpen(i);
        float data[3] = {0, 0, 0};
        if (_accel_sensor && SDL_SensorGetData(_accel_sensor, data, 3) == 0)
            accel = {data[0], data[1], data[2]};
        break;
    }
    _held.set_accelerometer(accel);
}

void Window::swap() {
    // The last swap blocked, so this one will too: spend that wait pumping events instead, and
    // leave a margin so the swap still makes the next refresh.
    constexpr int64_t blocked_threshold_usec = 2000, margin_usec = 2000;
    if (_vsync && _last_swap_block_usec > blocked_threshold_usec && _last_swap_end_usec > 0) {
        const int64_t period = 1000000 / std::max(1, refresh_rate());
        const int64_t target = _last_swap_end_usec + period - margin_usec;
        if (target > ticks_usec()) EventStamper::wait_pumping(target);
    }
    const int64_t start = ticks_usec();
    SDL_GL_SwapWindow(_window);
    _last_swap_end_usec = ticks_usec();
    _last_swap_block_usec = _last_swap_end_usec - start;
}

void Window::attach(SceneTree& tree, CanvasRenderer& renderer, RenderBackend& backend) {
    if (_attached) _attached->window = nullptr;  // the tree attached before is no longer driven
    _attached = std::make_shared<Attachment>(Attachment{this, &tree});
    tree.set_max_fps(_max_fps);
    tree.set_screen_transform(content_transform());
    // Held by the hooks alone: when the tree (and every copy of its hooks) goes, the window forgets it.
    struct TreeSide {
        std::shared_ptr<Attachment> link;
        ~TreeSide() { link->tree = nullptr; }
    };
    auto side = std::make_shared<TreeSide>();
    side->link = _attached;
    auto hooks = tree.hooks();
    hooks.poll_input = [side](SceneTree& t) {
        if (Window* w = side->link->window) w->poll_events(t);
    };
    hooks.wait = [](int64_t until_usec) { EventStamper::wait_pumping(until_usec); };
    hooks.draw = [side, &renderer, &backend](SceneTree& t) {
        Window* w = side->link->window;
        if (!w) return;
        w->draw_frame(t, renderer, backend);
    };
    tree.set_hooks(std::move(hooks));
}

void Window::draw_frame(SceneTree& t, CanvasRenderer& renderer, RenderBackend& backend) {
    const Vec2 px = drawable_size();
    renderer.set_time(t.time());
    renderer.render(t.root(), static_cast<int>(px.x), static_cast<int>(px.y), backend);
    swap();
    _perf.frame(ticks_seconds(), t.last_process_usec(), backend.last_draw_calls());
}

}  // namespace qv
