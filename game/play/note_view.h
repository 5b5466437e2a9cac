#pragma once
// What the play model needs of a note's view and of the screen that hosts the views. The drawn view
// implements NoteView; tests use fakes. Views live in the scene tree, so the model only ever holds
// them weakly.
#include <memory>

#include "game/data/chart_note.h"
#include "game/play/field_point.h"
#include "platform/core/color.h"
#include "platform/core/object.h"

namespace qv {

class NoteView {
  public:
    virtual ~NoteView() = default;
    // The view's life token, so a WeakRef<NoteView> knows when the view is freed.
    [[nodiscard]] virtual std::weak_ptr<Object::Life> life_token() const = 0;
    virtual void reset_view() = 0;
    virtual void configure(const ChartNote& note, double approach_time, double approach_dist) = 0;
    virtual void set_size_scale(double scale) = 0;
    virtual void set_line_half(double half_width) = 0;
    [[nodiscard]] virtual bool expired() const = 0;  // done and faded out

    // What the play loop drives and asks each frame and on every verdict.
    virtual void update_visual(double now, double curve, double delta) = 0;
    virtual void set_active() = 0;
    virtual void set_progress(double progress) = 0;
    virtual void finish_hit(int grade) = 0;  // the view takes the play screen's colour of the grade
    virtual void finish_miss() = 0;
    // Points in the frame of the note's line slot, except head_global (screen).
    [[nodiscard]] virtual FieldPoint local_position() const = 0;  // where the approach has put it
    [[nodiscard]] virtual FieldPoint rest_local() const = 0;
    [[nodiscard]] virtual FieldPoint head_global() const = 0;
    [[nodiscard]] virtual FieldPoint trace_local_point(double fraction) const = 0;
};

class NoteViewHost {
  public:
    virtual ~NoteViewHost() = default;
    // A new view under the line root, owned by the host's scene; null when none can be made.
    [[nodiscard]] virtual NoteView* create_view() = 0;
    // Moves a view under the holder of a slot (the line root when the slot has no holder).
    virtual void place_view(NoteView& view, int slot) = 0;
    // Frees an idle view (teardown).
    virtual void free_view(NoteView& view) = 0;
};

}  // namespace qv
