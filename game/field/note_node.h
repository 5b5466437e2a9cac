#pragma once
// The drawn view of one note: its fall towards the line, its body by type, look and shape, the lane-key
// tag, the glow behind the head and the short finish after a hit or a miss. It judges nothing and
// keeps no clock: its owner passes the clock, the line's curve and the outcome, and lends it the look
// the play's views share and the field context whose textures, glow materials and hooks they draw with.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/chart_note.h"
#include "game/data/palette.h"
#include "game/data/settings.h"
#include "game/field/note_look.h"
#include "game/field/note_part.h"
#include "game/play/note_view.h"
#include "platform/core/color.h"
#include "platform/render/node2d.h"
#include "platform/render/shader_material.h"
#include "platform/render/sprite2d.h"

namespace qv {

class FieldContext;

class NoteNode : public Node2D, public NoteView {
  public:
    enum class State : uint8_t { Pending, Active, Done };

    static constexpr double LANE_HALF = 480.0;
    static constexpr double LINE_HALF = 560.0;
    static constexpr float SHEET_CELL = 96.0f;
    static constexpr int SHEET_COLS = 5;
    static constexpr Color DEEP{0.004f, 0.011f, 0.03f, 1.0f};
    static constexpr Color MISS_COLOR = palette::RED;
    static constexpr std::array<std::string_view, 4> HALO_PATHS = {
        "assets/sprites/judgment/halo_cyan.png", "assets/sprites/judgment/halo_white.png",
        "assets/sprites/judgment/halo_purple.png", "assets/sprites/judgment/halo_magenta.png"};
    static constexpr auto& HALO_TINTS = palette::HALO_TINTS;
    static constexpr std::string_view TEX_ORB = "assets/sprites/notes/skelby_orb.png";
    static constexpr std::string_view TEX_RING = "assets/sprites/notes/skelby_ring.png";
    static constexpr std::string_view TEX_STAR = "assets/sprites/notes/skelby_star.png";
    static constexpr std::string_view TEX_SPARK = "assets/sprites/notes/skelby_spark.png";
    static constexpr std::string_view TEX_TRACE = "assets/sprites/notes/trace_flame.png";
    static constexpr std::string_view TEX_SIGIL = "assets/sprites/notes/nocra_teleport_circle.png";
    static constexpr std::string_view TEX_AURA = "assets/sprites/notes/nocra_inferno_aura.png";
    static constexpr std::string_view TEX_FIRE = "assets/sprites/notes/nocra_fire_circles.png";
    static constexpr std::string_view TEX_CFLAME = "assets/sprites/notes/nocra_circleflame_yellow.png";
    static constexpr std::string_view GLOW_SHADER = "shaders/fx_note_glow";
    static constexpr float GLOW_SCALE = 92.0f / 256.0f;

    [[nodiscard]] static int style_rank(NoteStyle style) { return static_cast<int>(style); }  // 0, 1, 2

    // `field` is the owner's, which outlives the view.
    explicit NoteNode(FieldContext& field);
    ~NoteNode() override;
    [[nodiscard]] const char* class_name() const override { return "NoteNode"; }

    // NoteView
    [[nodiscard]] std::weak_ptr<Object::Life> life_token() const override { return Object::life_token(); }
    void reset_view() override;
    void configure(const ChartNote& note, double p_approach_time, double p_approach_dist) override;
    void set_size_scale(double scale) override { size_scale = scale; }
    void set_line_half(double half_width) override { line_half = half_width; }
    [[nodiscard]] bool expired() const override;
    void update_visual(double now, double curve, double delta) override;
    void set_active() override;
    void set_progress(double p) override;
    void finish_hit(int grade) override;  // in the grade colours set below (white without them)
    void finish_miss() override;
    [[nodiscard]] FieldPoint local_position() const override;
    [[nodiscard]] FieldPoint rest_local() const override;
    [[nodiscard]] FieldPoint head_global() const override;
    [[nodiscard]] FieldPoint trace_local_point(double p) const override;

    void finish_hit(Color color);
    void finish_hit() { finish_hit(Color{1, 1, 1, 1}); }
    // The play's grade colours, owned by the play screen, which outlives its views.
    void set_grade_colors(const std::array<Color, 4>* colors) { _grade_colors = colors; }
    // The look shared with the other views of the play, owned likewise; none gives the default.
    void set_look(const NoteLook* look) { _look = look; }
    [[nodiscard]] const NoteLook& look() const { return _look ? *_look : DEFAULT_NOTE_LOOK; }
    [[nodiscard]] FieldPoint head_local() const;
    [[nodiscard]] double curve_y(double x, double curve) const;

    // Fields of the view (read by owners and tests; written through the operations above).
    NoteKind note_type = NoteKind::Tap;
    double lane_x = 0.0;
    double line_y = 0.0;
    double hit_time = 0.0;
    double duration = 0.0;
    int tilt_dir = 1;
    std::vector<Vec2> path_points;
    double approach_time = 0.05;
    double approach_dist = 0.0;
    State state = State::Pending;
    double progress = 0.0;
    double alpha = 0.0;
    double anim_scale = 1.0;
    Color accent = type_accent(NoteKind::Tap);
    double rest_y = 0.0;
    Color result_color = type_accent(NoteKind::Tap);
    double line_half = LINE_HALF;
    double size_scale = 1.0;
    int halo_index = 0;
    Color halo_color = HALO_TINTS[0];

    [[nodiscard]] static Color type_accent(NoteKind kind);
    [[nodiscard]] Sprite2D* glow() const { return _glow; }
    [[nodiscard]] NotePart* part(NotePart::Layer layer) const { return _parts[static_cast<size_t>(layer)]; }
    [[nodiscard]] int redraw_count() const { return _redraws; }  // drawing rebuilds asked for so far

    // Called by the view's layers while they record.
    void draw_layer(NotePart::Layer layer, DrawList& list);

  protected:
    void _draw(DrawList& list) override;

  private:
    void redraw();
    // The hit or miss ending: from here the view fades out from `start_alpha` at `scale`.
    void finish(Color color, double scale, double start_alpha);
    [[nodiscard]] Color main_color() const;
    [[nodiscard]] bool head_type() const;    // tap, drag, flick: drawn in layers
    [[nodiscard]] bool takes_clock() const;  // its drawing has details that follow the clock
    void draw_chassis(DrawList& list, Vec2 c, Color main) const;
    void draw_pulse(DrawList& list, Color main, float t) const;
    void draw_hold(DrawList& list, float t) const;
    void draw_trace(DrawList& list, float t);
    void draw_finish_ring(DrawList& list) const;
    void draw_tag(DrawList& list) const;

    FieldContext* _field;
    double _finish_timer = 0.0;
    const std::array<Color, 4>* _grade_colors = nullptr;
    const NoteLook* _look = nullptr;
    double _active_timer = 0.0;
    double _drawn_alpha = -1.0;
    NoteStyle _seen_style = NoteStyle::Standard;
    NoteShape _seen_shape = NoteShape::Circle;
    double _glow_written = -1.0;
    bool _hidden_pending = true;  // hidden by the approach rule at the last frame
    int _redraws = 0;
    Sprite2D* _glow = nullptr;
    std::array<NotePart*, NotePart::LAYERS> _parts{};
    std::shared_ptr<ShaderMaterial> _glow_mat;
    std::vector<Vec2> _lit;  // the lit part of an active trace, kept between rebuilds
};

}  // namespace qv
