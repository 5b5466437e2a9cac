#pragma once
// GameScreen: one play of one song at one difficulty. It fills its host, reads its settings when it
// enters, builds its views over ten frames (one step per frame), starts the music and reports
// `ready_to_play`; then it judges and draws until the player leaves through `exit_to_menu` or
// `retry_requested`. The main scene frees it when it is replaced; a screen is never reused.
//
//   build steps   backdrop, world, line bpm, note pool, chart, music, HUD, pause, analyzer, results
//   per tick      the play loop's judge steps
//   per frame     the loop's frame work, its events (pop-ups, hints, sounds), HUD, adaptive quality
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/play_result.h"
#include "game/field/field_context.h"
#include "game/field/field_ui.h"
#include "game/field/fx_layer.h"
#include "game/field/hit_feedback.h"
#include "game/field/judgment_line.h"
#include "game/field/note_look.h"
#include "game/play/analyzer_bands.h"
#include "game/play/music_clock.h"
#include "game/play/note_view.h"
#include "game/play/play_event.h"
#include "game/play/play_field.h"
#include "game/play/play_loop.h"
#include "game/screens/guides/tutorial_modal.h"
#include "game/screens/play/play_hud.h"
#include "game/screens/shell/quality_monitor.h"
#include "game/services/game_data_parts.h"
#include "platform/core/color.h"
#include "platform/scene/signal.h"
#include "platform/scene/task.h"
#include "platform/ui/control.h"

namespace qv {

class AchievementToast;
class AudioEffectBandAnalyzerInstance;
class AudioEffectBandAnalyzer;
class AudioStreamPlayer;
class CanvasLayer;
class ColorRect;
class Node2D;
class PauseOverlay;
class QuorvaleBackground;
class ResultsPanel;

class GameScreen : public Control, public NoteViewHost {
  public:
    static constexpr int BUILD_STEPS = 10;
    static constexpr double PREBAKE_WAIT_S = 0.15;  // at most, for pictures still being decoded
    static constexpr double RESULTS_DELAY = 1.05;
    static constexpr float MUSIC_DB = -4.0f;
    static constexpr std::string_view VIGNETTE_SHADER = "shaders/vignette.glsl";
    static constexpr double FOCUS_PAUSE_AFTER = 0.5;  // s of song time
    static constexpr double GLOW_STRONG = 1.0;
    static constexpr double GLOW_WEAK = 0.35;
    static constexpr double SESSION_FX_SCALE = 0.55;
    // Music that ends this much before the play's duration ended early: the play goes on by the clock.
    static constexpr double SHORT_MUSIC_MARGIN = 2.0;
    static constexpr std::string_view MISSING_MUSIC_WARNING = "Quorvale: 找不到歌曲音频 %s，本局无声进行";
    static constexpr std::string_view SHORT_MUSIC_WARNING =
        "Quorvale: 歌曲音频 %s 只有 %.1f 秒，短于本局的 %.1f 秒；音乐结束后按时钟继续";
    static constexpr std::array<std::string_view, 3> QUALITY_WARNINGS = {
        "Quorvale: 本机帧时间不足以支撑高强度辉光，已自动降为弱辉光",
        "Quorvale: 弱辉光后仍不稳定，极光背景切到省电精度",
        "Quorvale: 帧时间低于目标，本局已降到低特效档（不改动存档设置）"};

    // The window's rectangle and the display's safe area, in screen units, for the touch layout's
    // pads.
    struct DisplayRects {
        Rect2 window;
        Rect2 safe;
    };

    // What the screen reads of the process at creation.
    struct Options {
        bool autoplay = false;      // "--autoplay" or "--autoshot"
        bool capture_shot = false;  // "--autoshot"
        bool record_mode = false;   // QV_RECORD_MODE is "1"
        bool perf = false;          // "--perf"
        bool music = true;          // false: no song player (a silent play on judge steps)
        // The display's rectangles, from whoever makes the screen; without them the whole window
        // counts as safe.
        std::function<DisplayRects()> display_rects;
        GameDataParts data;  // the song, the settings and the records of the play
        // What the play views share, lent by the main scene so the textures outlive the play; none:
        // the screen keeps one of its own, pointed at `data`.
        FieldContext* field = nullptr;
        [[nodiscard]] static Options from_process();
        [[nodiscard]] static Options from(const std::vector<std::string>& args, std::string_view record_env);
    };

    explicit GameScreen(Options options);
    ~GameScreen() override;
    [[nodiscard]] const char* class_name() const override { return "GameScreen"; }

    // The text of a feedback pop-up for an event, in the current language.
    [[nodiscard]] static std::string popup_text(HitFeedback::Popup popup, const PlayEvent& e);

    // The warning for a song's audio: missing (no stream), or shorter than the play by more than the
    // margin; empty when the audio is fine.
    [[nodiscard]] static std::string music_problem(std::string_view path, bool has_stream, double length,
                                                   double duration);

    // The line an automatic play logs with its result.
    [[nodiscard]] static std::string result_line(const PlayResult& result);

    [[nodiscard]] bool is_building() const { return _building; }
    bool handle_back();

    Signal<> ready_to_play;
    Signal<> exit_to_menu;
    Signal<std::string> retry_requested;

    // What the automation drivers read of the play under way.
    [[nodiscard]] bool paused() const { return _paused; }
    [[nodiscard]] bool finished() const { return _finished; }
    [[nodiscard]] bool results_shown() const { return _results_shown; }
    [[nodiscard]] double song_time() const;
    [[nodiscard]] PlayField& field() { return _field; }
    [[nodiscard]] PlayLoop* loop() const { return _loop.get(); }
    [[nodiscard]] AudioStreamPlayer* music() const { return _music; }

  protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;
    void _unhandled_input(InputEvent& event) override;
    void _notification(int what) override;

  private:
    friend struct GameScreenProbe;  // tests read the built screen and drive its entry points through it

    // Entry points the platform, the overlays and the loop reach.
    void _set_paused(bool paused);
    void _request_retry();
    void _request_menu();
    void _request_next();
    void _open_tutorial();
    void _on_music_finished();
    void _on_focus_lost();
    void _sample_quality(double delta);  // the frame-time watch that lowers the effects when frames run long

    // NoteViewHost
    [[nodiscard]] NoteView* create_view() override;
    void place_view(NoteView& view, int slot) override;
    void free_view(NoteView& view) override;

    [[nodiscard]] ResultsPanel* results() const;
    [[nodiscard]] TutorialModal* tutorial() const;

    Task run_build();
    void run_step(int step);
    void finish_build();
    void prepare_programs();
    void _build_background();
    void _build_world();
    void _set_line_bpm();
    void _warm_note_pool();
    void _load_chart();
    void _build_music();
    void _build_hud();
    void _build_pause();
    void _setup_analyzer();
    void _ensure_results();
    void _remove_analyzer();
    void _apply_note_look();
    void _apply_glow_strength();
    void _apply_accent();
    void _on_settings_changed();
    void _on_language_changed();
    void _on_view_resized();
    void _flash_sync_marker();
    void _show_results();
    void _show_achievements(const std::vector<std::string>& ids);
    void begin_end_wait();
    bool begin_exit();
    void drain_events();
    void copy_line_poses();
    [[nodiscard]] SafePad compute_safe_pad() const;

    Options _options;
    std::unique_ptr<FieldContext> _own_field_context;  // when none is lent
    FieldContext& _field_context;  // lent to the note views, the lines and the hit effects
    FieldUi _field_ui;             // the fonts, texts and mode lent to the HUD and result views
    FxLayer::Env _fx_env;          // what the hit effects read, lent likewise
    PlayField _field;
    MusicClock _music_clock;
    AnalyzerBands _spectrum;
    std::unique_ptr<PlayLoop> _loop;
    QualityMonitor _quality;

    bool _entered = false;
    bool _desktop_mode = true;
    std::string _diff;
    Color _accent;
    std::array<Color, 4> _grade_colors{};  // the note views finish in these
    NoteLook _note_look;                   // and share this look, kept in step with the settings
    double _duration = 91.6;
    double _bpm = 150.0;
    double _spb = 0.4;
    bool _building = true;
    int _build_step = 0;
    SafePad _pad;

    bool _paused = false;
    bool _exit_guard = false;
    bool _finished = false;
    bool _ending = false;
    bool _results_shown = false;
    bool _q_glow_low = false;
    bool _music_ended_early = false;
    bool _music_warned = false;
    std::set<uint64_t> _prepared_shaders;
    PlayResult _result;
    bool _is_record = false;

    QuorvaleBackground* _background = nullptr;
    Control* _world = nullptr;
    Node2D* _line_root = nullptr;
    std::array<Node2D*, 3> _holders{};
    std::array<JudgmentLine*, 3> _lines{};
    FxLayer* _fx = nullptr;
    ColorRect* _vignette = nullptr;
    AudioStreamPlayer* _music = nullptr;
    PlayHud* _hud = nullptr;
    PauseOverlay* _pause_overlay = nullptr;
    WeakRef<ResultsPanel> _results;
    AchievementToast* _toast = nullptr;
    WeakRef<TutorialModal> _tutorial_modal;

    std::shared_ptr<AudioEffectBandAnalyzer> _analyzer_effect;
    std::shared_ptr<AudioEffectBandAnalyzerInstance> _analyzer;
    int _analyzer_bus = -1;
    int _analyzer_index = -1;
    bool _analyzer_added = false;
};

}  // namespace qv
