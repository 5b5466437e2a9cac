#pragma once
// The panel that fades in while a pulse note is coming: the current tilt against the side and the
// threshold the note asks for, with a caption naming the action. The play screen pushes the state
// every frame.
#include <string>

#include "game/data/palette.h"
#include "platform/core/color.h"
#include "platform/ui/control.h"

namespace qv {

class FieldUi;

class Label;

class TiltGauge : public Control {
  public:
    static constexpr float FULL_SCALE = 24.0f;
    static constexpr float BAR_HALF = 170.0f;
    static constexpr Vec2 GAUGE_SIZE{460, 96};
    static constexpr Color VALID = palette::GOLD;
    static constexpr Color INVALID = Color::rgb8(0xFF, 0x8F, 0xA3);

    // `ui` is the owner's (the play screen or the results), which outlives the view.
    explicit TiltGauge(const FieldUi& ui);
    [[nodiscard]] const char* class_name() const override { return "TiltGauge"; }

    void update_state(double p_tilt, double p_threshold, int p_dir, double delta);

    Color accent = palette::CYAN;
    [[nodiscard]] double threshold() const { return _threshold; }
    [[nodiscard]] double opacity() const { return _opacity; }
    [[nodiscard]] Label* caption() const { return _caption; }
    [[nodiscard]] bool tilt_valid() const;
    [[nodiscard]] float marker_x() const;      // in the gauge's own pixels
    [[nodiscard]] float threshold_px() const;  // the threshold ticks' distance from the centre

  protected:
    void _draw(DrawList& list) override;

  private:
    double _tilt = 0.0;
    double _threshold = 10.0;
    int _dir = 0;
    int _seen_dir = 0;
    double _opacity = 0.0;
    Label* _caption = nullptr;
    const FieldUi* _ui;
};

}  // namespace qv
