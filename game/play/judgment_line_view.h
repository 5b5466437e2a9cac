#pragma once
// What the line slots need of a drawn judgment line. The view implements it; tests use fakes. Lines
// live in the scene tree, so the slots hold them weakly.
#include <memory>

#include "platform/core/color.h"
#include "platform/core/object.h"

namespace qv {

class JudgmentLineView {
  public:
    virtual ~JudgmentLineView() = default;
    [[nodiscard]] virtual std::weak_ptr<Object::Life> life_token() const = 0;
    virtual void set_curve(double curve) = 0;
    virtual void set_flat_draw(bool flat) = 0;
    virtual void set_line_opacity(double opacity) = 0;
    virtual void set_line_visible(bool visible) = 0;
    virtual void update_visual(double delta, double energy) = 0;
    virtual void advance_palette() = 0;
    virtual void set_accent(Color accent, double duration) = 0;  // for `duration` s, then the base accent
    virtual void hit_flash(double strength) = 0;
};

}  // namespace qv
