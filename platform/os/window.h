#pragma once
// Window: the SDL2 window with its OpenGL 3.3 core context, and the display services: vsync, frame
// cap, refresh rate, title, size, position, always-on-top, fullscreen, screen size, content scaling,
// safe area and visible size. Its event pump feeds input into the tree and turns window events into
// notifications. Runs under X11/Xvfb and with SDL_VIDEODRIVER=offscreen (EGL, no display).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/rect2.h"
#include "platform/core/transform2d.h"
#include "platform/input/event_stamper.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/os/content_scale.h"
#include "platform/os/cursor_shape.h"
#include "platform/os/performance_monitor.h"
#include "platform/scene/signal.h"

struct SDL_Window;
struct _SDL_Sensor;

namespace qv {

class SceneTree;
class CanvasRenderer;
class RenderBackend;

struct WindowSettings {
    std::string title = "Quorvale";
    int width = 1280;
    int height = 720;
    bool visible = true;
    bool resizable = true;
    bool vsync = true;
};

class Window {
  public:
    [[nodiscard]] static std::unique_ptr<Window> create(const WindowSettings& settings);  // null on failure
    // Starts the video system (as create() would) and names the driver it found, "" when none: asked
    // before anything else opens, so that a missing display is reported first.
    [[nodiscard]] static std::string probe_video_driver();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Display services
    void set_vsync(bool on);
    [[nodiscard]] bool is_vsync() const { return _vsync; }
    void set_max_fps(int fps);  // 0 = no cap; applied to the attached tree
    [[nodiscard]] int max_fps() const { return _max_fps; }
    [[nodiscard]] int refresh_rate() const;  // Hz of the window's screen; 60 when unknown or below 30
    void set_title(std::string_view title);
    [[nodiscard]] Vec2 size() const;  // window size in screen units
    void set_size(Vec2 size);
    [[nodiscard]] Vec2 drawable_size() const;  // pixels of the GL framebuffer
    [[nodiscard]] Vec2 position() const;
    void set_position(Vec2 position);
    void set_always_on_top(bool on);
    [[nodiscard]] bool is_always_on_top() const;
    void set_fullscreen(bool on);
    [[nodiscard]] bool is_fullscreen() const;
    [[nodiscard]] Vec2 screen_size() const;   // the window's screen
    [[nodiscard]] Rect2 screen_rect() const;  // the window's screen on the desktop; the window when unknown
    [[nodiscard]] const char* video_driver() const;
    void set_cursor_shape(CursorShape shape);
    [[nodiscard]] CursorShape cursor_shape() const { return _cursor_shape; }

    // Content scaling (design units)
    void set_content_scale(Vec2 design_size, ContentAspect aspect);
    [[nodiscard]] const ContentScale& content_scale() const { return _content; }
    [[nodiscard]] Transform2D content_transform() const;  // design -> pixels
    [[nodiscard]] float canvas_scale() const;             // pixels per design unit
    [[nodiscard]] Vec2 visible_size() const;              // window extent in design units
    [[nodiscard]] Rect2 safe_area()
        const;  // the display's usable rect in design units (whole window on desktop)

    // Frames
    // Input -> tree.push_input and the held state; window events -> notifications; the content
    // scaling -> the tree's screen transform.
    void poll_events(SceneTree& tree);
    [[nodiscard]] const Input& input() const { return _held; }  // what this window's events hold down
    // Presents the frame. With vsync, a frame that would wait for the display first waits here
    // while pumping events, so input is stamped as it arrives rather than after the wait.
    void swap();
    // Installs the tree's poll_input, draw and wait hooks: input from this window, frames drawn by
    // the renderer into the backend, then presented; the frame cap's wait pumps events. Either may
    // go first: a tree that is gone hears of no more settings, a window that is gone draws no more
    // frames of the tree.
    void attach(SceneTree& tree, CanvasRenderer& renderer, RenderBackend& backend);
    [[nodiscard]] bool close_requested() const { return _close_requested; }
    [[nodiscard]] const EventStamper* event_stamper() const { return _stamper.get(); }
    [[nodiscard]] const PerformanceMonitor& performance() const {
        return _perf;
    }  // updated per attached frame

    Signal<> size_changed;
    Signal<bool> focus_changed;  // true = gained

  private:
    // The window and the tree it drives, each cleared by its own side when that side goes (the
    // tree's side when the last copy of its hooks does).
    struct Attachment {
        Window* window = nullptr;
        SceneTree* tree = nullptr;
    };
    Window() = default;
    void apply_content_scale();
    void draw_frame(SceneTree& tree, CanvasRenderer& renderer, RenderBackend& backend);
    [[nodiscard]] SceneTree* attached_tree() const { return _attached ? _attached->tree : nullptr; }

    SDL_Window* _window = nullptr;
    void* _cursors[static_cast<int>(CursorShape::Count)] = {};
    void* _context = nullptr;
    SdlInput _input;
    Input _held;
    _SDL_Sensor* _accel_sensor = nullptr;  // opened on the first poll that finds one
    std::unique_ptr<EventStamper> _stamper;
    int64_t _last_swap_end_usec = 0;
    int64_t _last_swap_block_usec = 0;
    ContentScale _content;
    PerformanceMonitor _perf;
    std::shared_ptr<Attachment> _attached;
    int _max_fps = 0;
    bool _vsync = true;
    CursorShape _cursor_shape = CursorShape::Arrow;
    bool _close_requested = false;
};

}  // namespace qv
