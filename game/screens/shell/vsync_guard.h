#pragma once
// VsyncGuard: watches frame pacing in one-second windows after start-up and after every play start.
// When frames keep missing the refresh with vsync on, it turns vsync off and caps the frame rate in
// software (first at the refresh rate, then at the measured rate, never below 30). It settles once per
// arming. The tick does arithmetic only; it never allocates.
#include <functional>

namespace qv {

class VsyncGuard {
  public:
    enum class State { IDLE, WARMUP, SYNCED, UNLOCKED, DONE };

    static constexpr double GUARD_WINDOW = 1.0;
    static constexpr double GUARD_LATE_RATIO = 0.06;
    static constexpr double GUARD_MIN_FPS = 0.95;
    static constexpr double DEFAULT_REFRESH = 60.0;
    static constexpr int MIN_CAP = 30;

    // What the guard may touch on the platform and what it reads of the settings.
    struct Port {
        std::function<void(bool)> set_vsync;
        std::function<void(int)> set_max_fps;
        std::function<int()> max_fps;
        std::function<double()> refresh_rate;  // of the screen showing the window
        std::function<bool()> is_handheld;
        std::function<bool()> setting_vsync;
        std::function<int()> setting_fps;
    };

    VsyncGuard() = default;
    explicit VsyncGuard(Port port) : _port(std::move(port)) {}

    // Arming at start-up; `novsync_switch` is the environment switch that keeps the guard idle.
    void init(bool novsync_switch);
    // Re-arming after a play has been revealed.
    void rearm();
    // One frame. `changing`: a screen change is running, so the frame counts nowhere.
    void tick(double frame_seconds, bool changing);

    [[nodiscard]] bool sync_ok(double window_fps, double late_share) const;
    void reset_window();

    [[nodiscard]] State state() const { return _state; }
    [[nodiscard]] double refresh() const { return _refresh; }
    [[nodiscard]] bool switched() const { return _switched; }
    [[nodiscard]] bool ignore_next() const { return _ignore_next; }
    [[nodiscard]] double window_time() const { return _window_time; }
    [[nodiscard]] int window_frames() const { return _window_frames; }

    // Halves away from zero, as everywhere in the game.
    [[nodiscard]] static int round_half_away(double v);

  private:
    [[nodiscard]] bool blocked_by_settings() const;
    void judge(double window_fps, double late_share);

    Port _port;
    State _state = State::IDLE;
    double _window_time = 0.0;
    int _window_frames = 0;
    int _window_late = 0;
    double _refresh = DEFAULT_REFRESH;
    bool _ignore_next = false;
    bool _switched = false;
};

}  // namespace qv
