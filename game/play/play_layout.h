#pragma once
// The numbers that place the play field: design space, stage base, field scale, approach distance and
// time, line half width, note scale and the hit and cover radii. Recomputed from the screen size on
// every resize and from the note speed on every settings change.
#include <string_view>

#include "game/data/note_kind.h"

#include "game/data/play_config.h"
#include "game/play/field_point.h"

namespace qv {

class PlayLayout {
  public:
    static constexpr FieldPoint DESIGN_SIZE = {1920.0, 1080.0};
    static constexpr FieldPoint LINE_BASE = {960.0, 745.0};  // resting centre of the middle line
    static constexpr double LANE_HALF = 480.0;               // a lane times this is its x on a line
    static constexpr double APPROACH_DIST = 920.0;           // a note's travel in design space
    static constexpr double LINE_HALF_DESKTOP = 560.0;
    static constexpr double LINE_HALF_MOBILE = 820.0;
    static constexpr double TOUCH_RADIUS_MUL = 1.25;
    static constexpr double TOUCH_NOTE_SCALE = 1.2;
    static constexpr double COVER_RADIUS = 176.0;
    static constexpr double DEFAULT_HIT_RADIUS = 150.0;
    static constexpr double MIN_FIELD_SCALE = 0.55;
    static constexpr double HINT_LEAD_MIN = 2.45;  // s: the look-ahead is never shorter

    PlayLayout() = default;
    explicit PlayLayout(const PlayConfig& config) { set_mode(config.touch); }

    void set_mode(bool touch);                  // line half width, radius multiplier, note scale
    void compute(double width, double height);  // stage base, field scale, approach distance
    void apply_note_speed(std::string_view difficulty, double note_speed);  // approach time, look-ahead

    [[nodiscard]] static double diff_approach(std::string_view difficulty);  // s at note speed 1
    [[nodiscard]] static double hit_radius_base(NoteKind kind);
    [[nodiscard]] static double hit_radius_base(std::string_view note_type);  // unknown text: the default

    [[nodiscard]] bool touch() const { return _touch; }
    [[nodiscard]] FieldPoint stage_base() const { return _stage_base; }
    [[nodiscard]] double field_scale() const { return _field_scale; }
    [[nodiscard]] double approach_dist() const { return _approach_dist; }  // in the line root's units
    [[nodiscard]] double approach_time() const { return _approach_time; }
    [[nodiscard]] double hint_lead() const { return _hint_lead; }  // no note is stepped or shown earlier
    [[nodiscard]] double line_half_width() const { return _line_half_width; }
    [[nodiscard]] double note_scale() const { return _note_scale; }
    [[nodiscard]] double hit_radius(NoteKind kind) const;  // press and flick selection
    [[nodiscard]] double hit_radius(std::string_view note_type) const;
    [[nodiscard]] double cover_radius() const;  // drag cover and hold contact
    // Clear time of a column: how long a note takes to travel 100 px at the current speed.
    [[nodiscard]] double clear_time() const;

  private:
    bool _touch = false;
    FieldPoint _stage_base = LINE_BASE;
    double _field_scale = 1.0;
    double _approach_dist = APPROACH_DIST;
    double _approach_time = 1.75 / 1.1;
    double _hint_lead = HINT_LEAD_MIN;
    double _line_half_width = LINE_HALF_DESKTOP;
    double _radius_mul = 1.0;
    double _note_scale = 1.0;
};

}  // namespace qv
