#pragma once
// The play HUD: song header, progress, score, accuracy and time, the pause button, combo and the
// judgement pop-up with its timing line, the autoplay badge, the one-time hints, the tilt gauge and
// key rail, the intro card and the countdown. Drawn above the play field, transparent to the pointer
// but for its pause button; the play screen feeds it every frame.
#include <string>
#include <string_view>

#include "game/data/difficulty_chart.h"
#include "game/field/key_rail.h"
#include "game/field/tilt_gauge.h"
#include "game/services/game_data_parts.h"
#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/core/rect2.h"
#include "platform/scene/signal.h"
#include "platform/ui/box_container.h"
#include "platform/ui/control.h"
#include "platform/ui/panel_container.h"

namespace qv {

class BoxContainer;
class FieldUi;
class ColorRect;
class Label;
class PanelContainer;
class QuorvaleButton;
class Tween;

// Safe-area pads of the play screen (px).
struct SafePad {
    float x = 0.0f;
    float y = 0.0f;
    float bottom = 0.0f;
    bool operator==(const SafePad&) const = default;
};

class PlayHud : public Control {
  public:
    static constexpr int DRAW_ORDER = 30;
    static constexpr double SAFE_PAD_MAX_RATIO = 0.1;
    static constexpr double SAFE_PAD_MAX_RATIO_Y = 0.06;
    static constexpr double POPUP_GAP = 0.39;
    static constexpr double POPUP_CAP = 9.0;
    static constexpr float BAND_TOP_START = 846.0f;

    struct Setup {
        Color accent;
        bool touch = false;
        bool show_badge = false;  // automatic play without a capture
        bool hide_tilt = false;   // capture runs hide the gauge
        double first_note = 2.0;
        double duration = 91.6;
        double stage_base_y = 745.0;
        double field_scale = 1.0;
        double note_speed = 1.0;
        SafePad pad;
        std::string difficulty = std::string(FALLBACK_DIFFICULTY);
        GameDataParts data;  // the song's texts and the settings shown
    };

    // What the HUD shows of the play each frame.
    struct Feed {
        double earned = 0.0;
        double total = 0.0;
        double pending = 0.0;
        double resolved = 0.0;
        int combo = 0;
    };

    // `ui` is lent by the play screen, which outlives the HUD.
    PlayHud(Setup setup, const FieldUi& ui);
    [[nodiscard]] const char* class_name() const override { return "PlayHud"; }

    // Pure rules, shared with the tests.
    [[nodiscard]] static SafePad safe_pad(bool touch, const Rect2& window, const Rect2& safe, Vec2 size);
    [[nodiscard]] static std::string timing_text(double delta);
    [[nodiscard]] static std::string time_text(double now, double duration);
    [[nodiscard]] static std::string countdown_text(double now, double first_note);
    [[nodiscard]] static double judge_scale(double t);
    [[nodiscard]] static double judge_alpha(double t);

    void update_hud(double now, double delta, const Feed& feed, double& combo_pop, double& break_flash);
    void update_intro(double now, double delta);
    bool popup(std::string_view text, Color color, double delta, int grade = -1);
    void show_hint(std::string_view type);
    void hide_hint();
    void refresh_dynamic_labels(double note_speed);
    void retranslate_judge();
    void set_accent(Color accent);
    void relayout(SafePad pad, double stage_base_y, double field_scale);
    void hide_for_results();

    [[nodiscard]] KeyRail* key_rail() const { return _key_rail; }
    [[nodiscard]] TiltGauge* tilt_gauge() const { return _tilt; }
    [[nodiscard]] Label* score_label() const { return _score_label; }
    [[nodiscard]] Label* acc_label() const { return _acc_label; }
    [[nodiscard]] Label* combo_label() const { return _combo_label; }
    [[nodiscard]] Control* combo_block() const { return _combo_block; }
    [[nodiscard]] Label* judge_label() const { return _judge_label; }
    [[nodiscard]] Label* judge_sub() const { return _judge_sub; }
    [[nodiscard]] Label* autoplay_badge() const { return _autoplay_label; }
    [[nodiscard]] PanelContainer* hint_panel() const { return _hint_panel; }
    [[nodiscard]] Label* hint_label() const { return _hint_label; }
    [[nodiscard]] Control* intro() const { return _intro; }
    [[nodiscard]] Label* countdown() const { return _countdown; }
    [[nodiscard]] Label* info_label() const { return _hud_info_label; }
    [[nodiscard]] float band_top() const { return _band_top; }
    [[nodiscard]] int judge_grade() const { return _judge_loc_grade; }

    Signal<> pause_requested;

  protected:
    void _enter_tree() override;

  private:
    void build();
    void build_hint_panel();
    void build_tilt_gauge();
    void build_key_rail();
    void build_intro();
    void build_countdown();
    void layout_judge_text();
    void layout_bottom_ui();
    [[nodiscard]] std::string speed_text() const;

    Setup _setup;
    const FieldUi* _ui;
    bool _built = false;
    float _band_top = BAND_TOP_START;

    ColorRect* _hud_accent_bar = nullptr;
    Control* _header = nullptr;
    Label* _hud_chapter = nullptr;
    Label* _hud_info_label = nullptr;
    Label* _hud_subtitle_label = nullptr;
    ColorRect* _progress_track = nullptr;
    ColorRect* _progress_glow = nullptr;
    ColorRect* _progress_fill = nullptr;
    Label* _score_caption = nullptr;
    Label* _score_label = nullptr;
    Label* _acc_label = nullptr;
    Label* _time_label = nullptr;
    QuorvaleButton* _pause_button = nullptr;
    BoxContainer* _combo_block = nullptr;
    Label* _combo_label = nullptr;
    Label* _combo_caption = nullptr;
    Label* _judge_label = nullptr;
    Label* _judge_sub = nullptr;
    Label* _autoplay_label = nullptr;
    PanelContainer* _hint_panel = nullptr;
    Label* _hint_dot = nullptr;
    Label* _hint_label = nullptr;
    TiltGauge* _tilt = nullptr;
    KeyRail* _key_rail = nullptr;
    Control* _intro = nullptr;
    Label* _intro_subtitle_label = nullptr;
    Label* _intro_info_label = nullptr;
    Label* _intro_tip_label = nullptr;
    Label* _countdown = nullptr;

    double _judge_anim_clock = 99.0;
    int _judge_loc_grade = -1;
    int64_t _last_score = -1;
    int _last_combo = -1;
    std::string _last_acc_text;
    std::string _last_time_text;
    float _last_usable = -1.0f;
    bool _intro_faded = false;
    std::string _last_countdown;
    WeakRef<Tween> _hint_tween;
};

}  // namespace qv
