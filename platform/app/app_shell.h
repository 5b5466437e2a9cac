#pragma once
// The application shell: everything a program needs before its first scene. Opens the window and
// its GL backend, the canvas renderer, the scene tree, the Gui with its viewport following the
// window in design units, the cursor shape, the close request and the audio server's per-frame poll,
// in the order they depend on each other. The headless twin (tests, --headless) has the same tree,
// Gui and audio server (without a device), and no window.
#include <memory>
#include <span>
#include <string>

#include "platform/audio/audio_server.h"
#include "platform/core/vec2.h"
#include "platform/os/content_scale.h"
#include "platform/scene/scene_tree.h"

namespace qv {

class CanvasRenderer;
class GlBackend;
class Gui;
class Window;

struct AppShellOptions {
    std::string title = "Quorvale";
    Vec2 design_size{1920.0f, 1080.0f};  // the Gui's viewport and the content scale's base
    ContentAspect aspect = ContentAspect::Expand;
    int window_width = 1280;
    int window_height = 720;
    bool visible = true;     // false: an offscreen window for screenshots
    bool headless = false;   // no window, no GL, no audio device
    bool install_gui = true;
    int physics_ticks_per_second = 0;  // 0 keeps the tree's own rate
};

class AppShell {
  public:
    // Null (logged) when the window or the GL backend cannot be opened. `args` (without the program
    // name) choose the resource root.
    [[nodiscard]] static std::unique_ptr<AppShell> create(const AppShellOptions& options,
                                                          std::span<const std::string> args = {});
    ~AppShell();
    AppShell(const AppShell&) = delete;
    AppShell& operator=(const AppShell&) = delete;

    [[nodiscard]] SceneTree& tree() { return *_tree; }
    [[nodiscard]] AudioServer& audio() { return *_audio; }
    [[nodiscard]] Gui* gui() const { return _gui; }              // null without install_gui
    [[nodiscard]] Window* window() const { return _window.get(); }  // null when headless
    [[nodiscard]] GlBackend* backend() const { return _backend.get(); }
    [[nodiscard]] bool is_headless() const { return !_window; }
    [[nodiscard]] Vec2 design_size() const { return _options.design_size; }

    int run();                                     // until quit or the window's close request
    void step_frames(int frames, double delta = 1.0 / 60.0);  // fixed steps: shots, headless runs

  private:
    explicit AppShell(const AppShellOptions& options);
    bool open_window();
    void install_gui();

    AppShellOptions _options;
    // Destroyed in reverse: the tree (and every node) first, while GL and the audio server still live.
    std::unique_ptr<AudioServer> _audio;
    std::unique_ptr<Window> _window;
    std::unique_ptr<GlBackend> _backend;
    std::unique_ptr<CanvasRenderer> _renderer;
    std::unique_ptr<SceneTree> _tree;
    Gui* _gui = nullptr;
};

}  // namespace qv
