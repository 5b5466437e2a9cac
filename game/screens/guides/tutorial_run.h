#pragma once
// The interactive tutorial: a small play field of its own with one judgment line, six steps (two
// demonstrations, three exercises, a closing step) and a side panel that explains each one.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/note_kind.h"
#include "game/field/note_look.h"
#include "game/services/game_data_parts.h"
#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/core/vec2.h"
#include "platform/scene/signal.h"
#include "platform/ui/control.h"

namespace qv {

class ColorRect;
class Label;
class Node2D;
class PanelContainer;
class QuorvaleButton;
class TextureRect;
class Tween;
class NoteNode;
class FieldContext;

class TutorialRun : public Control {
  public:
    struct Step {
        std::string_view title, body, hint;
        bool highlight;
    };
    static constexpr std::array<Step, 6> STEPS = {{
        {"tut.intro_title", "tut.intro_body", "tut.auto_next", false},
        {"tut.notes_title", "tut.notes_body", "tut.auto_next", true},
        {"tut.tap_title", "tut.tap_body", "tut.tap_hint", true},
        {"tut.drag_title", "tut.drag_body", "tut.drag_hint", true},
        {"tut.combo_title", "tut.combo_body", "tut.combo_hint", true},
        {"tut.done_title", "tut.done_body", "tut.auto_next", false},
    }};
    enum StepIndex : int { INTRO = 0, NOTES = 1, TAP = 2, DRAG = 3, COMBO = 4, DONE = 5 };
    static constexpr Vec2 NOTE_ORIGIN{1280, 742};
    static constexpr float LINE_HALF_W = 560;
    static constexpr double APPROACH_TIME = 1.8;
    static constexpr float APPROACH_DIST = 560;
    static constexpr Vec2 SIDE_POS{64, 132};
    static constexpr Vec2 SIDE_SIZE{456, 782};
    static constexpr float DRAG_COVER_RADIUS = 176;
    static constexpr float TARGET_RING_R = 62;
    static constexpr float TAP_REACH_X = 270;  // screen pixels either side of a note
    static constexpr float TAP_TOP_LIMIT = 300;
    static constexpr float DRAG_TRAVEL = 46;
    // At most this long the practice holds its start for note pictures still being decoded ahead.
    static constexpr double PREBAKE_WAIT_S = 0.15;

    struct TutorialNote {
        WeakRef<NoteNode> node;
        double t = 0.0;
        NoteKind type = NoteKind::Tap;
        double lane = 0.0;
        bool done = false;
        bool autoplay = false;
    };

    struct Geometry {
        Vec2 origin = NOTE_ORIGIN;
        float half_width = LINE_HALF_W;
        float fall = APPROACH_DIST;
        float vscale = 1.0f;
    };

    // Plays the practice run with the settings of `data`, its notes drawn with `field`, lent by the
    // menu (none: the run keeps one of its own, pointed at `data`).
    explicit TutorialRun(GameDataParts data, FieldContext* field = nullptr);
    ~TutorialRun() override;
    [[nodiscard]] const char* class_name() const override { return "TutorialRun"; }

    Signal<bool> finished;  // skipped
    void close_modal();

    // What a tool driving the overlay presses, and whether it is on its way out.
    [[nodiscard]] QuorvaleButton* next_button() const { return _next; }
    [[nodiscard]] bool is_closing() const { return _closing; }
    [[nodiscard]] static Geometry geometry_for(Vec2 window, const Geometry& previous);

    // Input as the overlay receives it: a lane-key press, a pointer tap at a screen point, pointer
    // travel (one stream only).
    void keyboard_tap();
    void pointer_tap(Vec2 p);
    void drag_motion(float dx, Vec2 p);

  protected:
    void _ready() override;
    void _process(double delta) override;
    void _input(InputEvent& event) override;
    void _notification(int what) override;

  private:
    friend struct TutorialRunProbe;  // tests read the practice's counters and notes through it

    // Read-outs of the practice.
    [[nodiscard]] int step_index() const { return _step; }
    [[nodiscard]] double clock() const { return _clock; }
    [[nodiscard]] double step_elapsed() const { return _step_elapsed; }
    [[nodiscard]] int combo() const { return _combo; }
    [[nodiscard]] int goal_hits() const { return _goal_hits; }
    [[nodiscard]] int misses() const { return _misses; }
    [[nodiscard]] double auto_advance_at() const { return _auto_advance_at; }
    [[nodiscard]] double drag_travel() const { return _drag_accum; }
    [[nodiscard]] const std::vector<TutorialNote>& notes() const { return _notes; }
    [[nodiscard]] const Geometry& geometry() const { return _geo; }
    [[nodiscard]] QuorvaleButton* skip_button() const { return _skip; }
    [[nodiscard]] int last_grade() const { return _feedback_grade; }

    void build();
    void apply_geometry();
    void enter_step(int index);
    void spawn(NoteKind type, double lane, double delay, bool autoplay);
    void pick_target();
    void update_ring();
    void cover_test();
    void hit(size_t i, int grade, bool player);
    void miss(size_t i);
    void show_feedback(int grade);
    void show_combo();
    void set_step_texts();
    void label_next();
    void recolour_dots();
    void on_next();
    void finish(bool skipped);
    void clear_notes();
    void on_shield_input(const InputEvent& e);
    [[nodiscard]] bool over_controls(Vec2 p) const;
    void retranslate();
    [[nodiscard]] Vec2 note_screen(const NoteNode& v) const;
    [[nodiscard]] double assist() const;

    Color _accent;
    int _step = 0;
    double _clock = 0.0;
    double _step_elapsed = 0.0;
    std::vector<TutorialNote> _notes;
    int _combo = 0;
    int _goal_hits = 0;
    int _misses = 0;
    double _auto_advance_at = -1.0;
    double _drag_accum = 0.0;
    bool _closing = false;
    bool _highlight = false;
    bool _frozen = false;
    bool _skip_frame = false;
    double _prebake_wait = -1.0;  // the time left to wait for pictures decoded ahead; < 0: not waiting
    Vec2 _pointer_pos;
    bool _pointer_seen = false;
    int _target = -1;
    int _touch_stream = -1;  // the finger whose stream counts; mouse input is ignored meanwhile
    Geometry _geo;
    NoteLook _note_look;  // the player's note look, lent to every practice note
    int _feedback_grade = -1;
    bool _side_refit_queued = false;

    Control* _shield = nullptr;
    Control* _field = nullptr;
    std::vector<ColorRect*> _guides;
    TextureRect* _glow = nullptr;
    ColorRect* _ribbon = nullptr;
    ColorRect* _core = nullptr;
    Node2D* _note_layer = nullptr;
    TextureRect* _ring = nullptr;
    Label* _combo_label = nullptr;
    Label* _feedback = nullptr;
    PanelContainer* _side = nullptr;
    Label* _step_label = nullptr;
    Label* _title = nullptr;
    Label* _body = nullptr;
    Label* _hint = nullptr;
    std::vector<Control*> _dots;
    QuorvaleButton* _next = nullptr;
    QuorvaleButton* _skip = nullptr;
    Vec2 _ribbon_from, _ribbon_to;
    WeakRef<Tween> _feedback_tween;
    GameDataParts _data;
    std::unique_ptr<FieldContext> _own_field_context;  // when none is lent
    FieldContext& _field_context;
};

}  // namespace qv
