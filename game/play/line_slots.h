#pragma once
// The three judgment-line slots of a play: each slot's motion and state, line opacity and live count,
// the poses of the slot holders and of the line root, the miss shake, the palette step per bar and
// the accent on a split change. It places nothing itself: the screen copies the poses onto its
// holders every frame, and judging converts points through the same transforms headless.
#include <array>
#include <span>

#include "game/data/line_event.h"
#include "game/play/field_point.h"
#include "game/play/judgment_line_view.h"
#include "game/play/line_motion.h"
#include "game/play/line_state.h"
#include "game/play/play_note.h"
#include "game/play/slot_list.h"
#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/core/rng.h"

namespace qv {

class LineSlots {
  public:
    static constexpr int MAX_SLOTS = 3;
    static constexpr std::array<double, 3> SLOT_OFFSET_Y = {-120.0, 0.0, 120.0};
    static constexpr double SPLIT_ACCENT_SECONDS = 2.2;
    static constexpr double DRIFT_AMPLITUDE_X = 26.0;  // on-screen px at any field scale
    static constexpr double DRIFT_AMPLITUDE_Y = 16.0;
    static constexpr double ROTATION_SWAY = 1.5;  // degrees

    struct HolderPose {
        FieldPoint position;        // in the line root's units
        double rotation_deg = 0.0;  // clockwise on screen
    };
    struct RootPose {
        FieldPoint position;    // screen px: the stage base plus the shake offset
        double rotation = 0.0;  // radians
        double scale = 1.0;     // the field scale
    };

    // The bow of a line at x: -curve * (1 - u^2), u = clamp(x / half width, -1, 1).
    [[nodiscard]] static double bow(double x, double curve, double half_width);
    // Target opacity of a slot's line under the middle slot's split.
    [[nodiscard]] static double target_opacity(int split, int slot);

    // Creates the three slots: zero states, opacity 0, live counts 0, motions without events.
    void build(double line_half_width);
    [[nodiscard]] bool built() const { return _built; }
    void set_line(int slot, JudgmentLineView* line);  // the slot's drawn line, or null
    // Every slot's motion from the chart's events, the song's bpm and the field scale.
    void configure_motions(std::span<const LineEvent> events, double bpm, double field_scale);
    void set_allowed_slots(const SlotList& allowed) { _allowed = allowed; }
    void set_stage(FieldPoint stage_base, double field_scale);
    void set_bpm(double bpm);  // the drift cycle and the palette step per bar (four beats)
    void set_accents(Color accent, Color split_accent);

    // One frame: states, holder poses, line opacity, flat drawing, palette step, accent, root pose.
    void update(double now, double delta, double energy);
    void raise_shake(double amount);  // kept within 0..1

    [[nodiscard]] const LineState& state(int slot) const;
    [[nodiscard]] const HolderPose& holder(int slot) const;
    [[nodiscard]] const RootPose& root() const { return _root; }
    [[nodiscard]] double alpha(int slot) const;
    [[nodiscard]] int live_count(int slot) const;
    [[nodiscard]] LineMotion& motion(int slot);
    [[nodiscard]] double shake() const { return _shake; }
    [[nodiscard]] FieldPoint parallax_target() const { return _parallax; }
    [[nodiscard]] double line_half_width() const { return _line_half_width; }

    [[nodiscard]] static int note_slot(const PlayNote& note);  // its slot, MID when out of range
    [[nodiscard]] JudgmentLineView* line(int slot) const;
    [[nodiscard]] JudgmentLineView* note_line(const PlayNote& note) const { return line(note_slot(note)); }
    void flash_line(const PlayNote& note, double strength);
    [[nodiscard]] double slot_curve(int slot) const;              // the curve the slot's line is given
    [[nodiscard]] double slot_curve_y(int slot, double x) const;  // the bow of the slot's line at x

    // Through the holder's position and rotation inside the root's position, scale and rotation; a
    // slot without a holder uses the root alone.
    [[nodiscard]] FieldPoint slot_to_global(int slot, FieldPoint local) const;
    [[nodiscard]] FieldPoint slot_to_local(int slot, FieldPoint global) const;

    // A long note under way keeps its slot's line shown.
    void mark_slot_active(PlayNote& note);
    void mark_slot_released(PlayNote& note);

  private:
    [[nodiscard]] static bool valid(int slot) { return slot >= 0 && slot < MAX_SLOTS; }

    struct Slot {
        LineMotion motion;
        LineState state;
        HolderPose holder;
        WeakRef<JudgmentLineView> line;
        double alpha = 0.0;
        int live = 0;
    };
    std::array<Slot, MAX_SLOTS> _slots;
    bool _built = false;
    double _line_half_width = 560.0;
    SlotList _allowed = {{PlayNote::SLOT_MID, 0, 0}, 1};
    FieldPoint _stage_base = {960.0, 745.0};
    RootPose _root = {{960.0, 745.0}, 0.0, 1.0};
    double _bpm = 150.0;
    double _spb = 0.4;
    Color _accent;
    Color _split_accent;
    double _shake = 0.0;
    Rng _rng{0x51ce};
    int _last_split = -1;
    double _last_bar = -1.0;
    FieldPoint _parallax;
};

}  // namespace qv
