#pragma once
// The results overlay: rank badge, song, tags, a counting score, accuracy, the four judgement counts,
// a distribution bar, the best-record line and three actions. Built hidden while the play screen
// builds (prewarm), filled and shown by present() at the end of the song; reports the choice by a
// signal and leaves the leaving to the play screen.
#include <array>
#include <string>
#include <vector>

#include "game/data/difficulty_chart.h"
#include "game/data/palette.h"
#include "game/data/play_result.h"
#include "game/field/rank_medallion.h"
#include "game/services/game_data_parts.h"
#include "platform/core/color.h"
#include "platform/scene/signal.h"
#include "platform/scene/task.h"
#include "platform/ui/control.h"

namespace qv {

class BoxContainer;
class FieldUi;
class ColorRect;
class Label;
class PanelContainer;
class QuorvaleButton;

class ResultsPanel : public Control {
  public:
    static constexpr int DRAW_ORDER = 80;
    static constexpr double INTRO_SCALE_TIME = 0.52;
    static constexpr double COUNT_PAUSE = 0.12;
    static constexpr double COUNT_TIME = 1.05;
    static constexpr double UNLOCK_TIME = INTRO_SCALE_TIME + COUNT_PAUSE + COUNT_TIME;  // 1.69 s

    // Shows the song and the records of `data`; `ui` is lent by the play screen, which outlives the panel.
    ResultsPanel(GameDataParts data, const FieldUi& ui);
    [[nodiscard]] const char* class_name() const override { return "ResultsPanel"; }

    void configure(const PlayResult& result, const std::string& difficulty, bool is_record,
                   bool is_autoplay = false);
    void set_prewarm_only(bool on) { _prewarm_only = on; }
    void present(const PlayResult& result, const std::string& difficulty, bool is_record, bool is_autoplay);
    void dismiss();

    [[nodiscard]] bool dismissed() const { return _dismissed; }
    [[nodiscard]] bool input_ready() const { return _input_ready; }
    [[nodiscard]] bool presented() const { return _presented; }
    [[nodiscard]] double shown_score() const { return _shown_score; }
    [[nodiscard]] Label* score_label() const { return _score_label; }
    [[nodiscard]] const std::vector<QuorvaleButton*>& buttons() const { return _buttons; }
    [[nodiscard]] BoxContainer* tag_row() const { return _tags; }
    [[nodiscard]] BoxContainer* record_box() const { return _record; }
    [[nodiscard]] BoxContainer* distribution() const { return _dist; }
    [[nodiscard]] Label* stat_label(int grade) const { return _stat_labels[static_cast<size_t>(grade & 3)]; }
    [[nodiscard]] Control* panel() const { return _panel; }
    [[nodiscard]] Label* notes_line() const { return _notes_line; }
    [[nodiscard]] Label* combo_line() const { return _combo_line; }
    [[nodiscard]] Label* accuracy_label() const { return _acc_label; }
    [[nodiscard]] RankMedallion* medallion() const { return _medal; }

    // The texts of the tag chips a result shows, in order (the kit's text keys).
    [[nodiscard]] static std::vector<std::string> chip_keys(const PlayResult& result, bool is_autoplay);

    Signal<> retry_pressed;
    Signal<> next_pressed;
    Signal<> menu_pressed;

  protected:
    void _enter_tree() override;
    void _unhandled_input(InputEvent& event) override;

  private:
    void build();
    void resolve_rank();
    void fill();
    void fill_tags();
    void fill_record();
    void fill_distribution();
    void set_buttons_disabled(bool on);
    void enable_buttons();
    void animate_in();
    void particle_burst(Color a, Color b);
    void choose(int which);
    Task intro_task(bool from_present);

    PlayResult _result;
    std::string _difficulty = std::string(FALLBACK_DIFFICULTY);
    bool _is_record = false;
    bool _is_autoplay = false;
    bool _prewarm_only = false;
    bool _dismissed = false;
    bool _input_ready = false;
    bool _presented = false;
    bool _built = false;
    double _shown_score = 0.0;
    Color _accent = palette::CYAN;
    Color _rank_color = palette::MAGENTA;
    std::string _rank;
    std::array<int64_t, 4> _counts{};
    int64_t _note_count = 1;

    ColorRect* _dimmer = nullptr;
    Control* _panel = nullptr;
    Label* _sector = nullptr;
    Label* _diff_line = nullptr;
    Label* _title = nullptr;
    Label* _subtitle = nullptr;
    Label* _score_label = nullptr;
    Label* _acc_label = nullptr;
    Label* _acc_tile = nullptr;
    Label* _notes_line = nullptr;
    Label* _combo_line = nullptr;
    BoxContainer* _tags = nullptr;
    BoxContainer* _record = nullptr;
    BoxContainer* _dist = nullptr;
    RankMedallion* _medal = nullptr;
    std::array<Label*, 4> _stat_labels{};
    std::vector<QuorvaleButton*> _buttons;
    GameDataParts _data;
    const FieldUi* _ui;
};

}  // namespace qv
