#pragma once
// LatencyCalibrator: the tap-along modal that suggests the timing offset. It loops a click it makes
// in memory, measures each tap against the beat as heard on the audio clock, and after eight good
// taps suggests the offset that cancels their median error; Apply stores it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/services/game_data_parts.h"
#include "platform/core/color.h"
#include "platform/scene/signal.h"
#include "platform/scene/tween.h"
#include "platform/ui/control.h"

namespace qv {

class AudioStreamPlayer;
class AudioStreamWav;
class Button;
class Label;
class PanelContainer;
class QuorvaleButton;
class UiKit;

class LatencyCalibrator : public Control {
  public:
    static constexpr double BEAT_PERIOD = 0.6;
    static constexpr int TARGET_TAPS = 8;
    static constexpr double ARM_TIME = 2.4;
    static constexpr double MIN_TAP_GAP = 0.3;
    static constexpr double MAX_ERROR = 0.26;
    static constexpr int MIX_RATE = 44100;
    static constexpr double CLICK_LENGTH = 0.065;
    static constexpr double CLICK_HZ = 1760.0;
    static constexpr double CLICK_PEAK = 0.62;
    static constexpr double CLICK_DECAY_POWER = 2.6;
    static constexpr float CLICK_DB = -6.0f;
    static constexpr int LOOP_FRAMES = 26460;  // round(0.6 × 44100)
    static constexpr int SOUND_FRAMES = 2867;  // round(0.065 × 44100), half away from zero
    static constexpr int ATTACK_FRAMES = 88;   // max(round(0.002 × 44100), 1)

    // The heard-beat clock in seconds, or a negative value while it is missing.
    using Clock = std::function<double()>;

    // Reads and stores the audio offset of `data`'s settings.
    explicit LatencyCalibrator(GameDataParts data);
    ~LatencyCalibrator() override;
    [[nodiscard]] const char* class_name() const override { return "LatencyCalibrator"; }

    Signal<int> applied;
    Signal<> closed;

    // The pure pieces.
    [[nodiscard]] static std::vector<int16_t> make_click_samples();
    [[nodiscard]] static std::shared_ptr<AudioStreamWav> make_click_stream();
    [[nodiscard]] static double tap_error(double clock);  // in (−0.3, 0.3]
    [[nodiscard]] static double median(std::vector<double> values);
    [[nodiscard]] static int recommend(double median_seconds);  // −round(ms), clamped
    [[nodiscard]] static int ready_count(double elapsed);       // 3, 2, 1

    void set_clock(Clock clock) { _clock = std::move(clock); }  // tests
    [[nodiscard]] double raw_audio_now() const;

    // What the controls do.
    void press_start();
    void press_pad();
    void press_apply();
    void close();

    [[nodiscard]] bool running() const { return _running; }
    [[nodiscard]] bool closing() const { return _closing; }
    [[nodiscard]] double elapsed() const { return _elapsed; }
    [[nodiscard]] const std::vector<double>& taps() const { return _taps; }
    [[nodiscard]] int recommendation() const { return _recommendation; }
    [[nodiscard]] int lit_markers() const;
    [[nodiscard]] std::string status_text() const;
    [[nodiscard]] std::string result_text() const;
    [[nodiscard]] std::string hint_text() const;
    [[nodiscard]] Button* pad() const;
    [[nodiscard]] QuorvaleButton* action_button() const;
    [[nodiscard]] QuorvaleButton* apply_button() const;
    [[nodiscard]] AudioStreamPlayer* player() const;
    [[nodiscard]] Control* panel_box() const;

  protected:
    void _enter_tree() override;
    void _process(double delta) override;
    void _unhandled_input(InputEvent& event) override;

  private:
    enum class Phase { Idle, Running, Done };
    void build();
    void set_phase(Phase phase);
    void finish();
    void write_status();
    [[nodiscard]] std::string tr(std::string_view key) const;
    template <class... A>
    [[nodiscard]] std::string tr(std::string_view key, const A&... args) const;

    UiKit* _kit = nullptr;
    Clock _clock;
    Color _accent;
    Phase _phase = Phase::Idle;
    bool _running = false;
    bool _closing = false;
    bool _built = false;
    bool _styled_normal = false;
    double _elapsed = 0.0;
    double _last_tap = -10.0;
    std::vector<double> _taps;
    int _recommendation = 0;
    int _status_code = -1;  // what the status line says now: the countdown, or 100 + accepted taps

    WeakRef<AudioStreamPlayer> _player;
    WeakRef<PanelContainer> _panel;
    WeakRef<Button> _pad;
    WeakRef<Label> _pad_title;
    WeakRef<Label> _pad_hint;
    WeakRef<Label> _status;
    WeakRef<Label> _result;
    WeakRef<Label> _hint;
    WeakRef<QuorvaleButton> _action;
    WeakRef<QuorvaleButton> _apply;
    std::array<WeakRef<Control>, TARGET_TAPS> _markers;
    GameDataParts _data;
};

}  // namespace qv
