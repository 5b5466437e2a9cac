#pragma once
// One animated note in the chosen shape and decoration level, beside the wizard's note-look choices.
#include "game/data/palette.h"
#include "game/data/settings.h"
#include "platform/core/color.h"
#include "platform/ui/control.h"

namespace qv {

class NotePreview : public Control {
  public:
    NotePreview();
    [[nodiscard]] const char* class_name() const override { return "NotePreview"; }

    Color accent = palette::CYAN;
    NoteShape shape = NoteShape::Circle;
    NoteStyle style = NoteStyle::Standard;

    // The body radius at time t for an area of `size`.
    [[nodiscard]] static float radius_at(Vec2 size, double t);

  protected:
    void _process(double delta) override;
    void _draw(DrawList& list) override;

  private:
    void draw_shape(DrawList& list, Vec2 c, float s, Color color, bool filled) const;
    double _t = 0.0;
};

}  // namespace qv
