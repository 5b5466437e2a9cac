#pragma once
// The animated badge of a finished play's rank on the results overlay: soft discs, turning rays, a
// ring of ticks, orbiting arcs, a dark centre, a sonar ring, the letter and the caption "RANK". The
// all-perfect rank "Λ" is stroked as a glyph rather than set as text. It ignores the mouse.
#include <string>

#include "game/data/palette.h"
#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/scene/signal.h"
#include "platform/ui/control.h"

namespace qv {

class FieldUi;

class Tween;

class RankMedallion : public Control {
  public:
    static constexpr float BASE_SIZE = 248.0f;
    static constexpr double REVEAL_TIME = 0.55;

    // `ui` is the owner's (the play screen or the results), which outlives the view.
    explicit RankMedallion(const FieldUi& ui);
    ~RankMedallion() override;
    [[nodiscard]] const char* class_name() const override { return "RankMedallion"; }

    void configure(std::string_view p_rank, Color p_color, Color p_accent);
    void reveal(double delay = 0.12);
    void set_reveal_amount(double v);

    [[nodiscard]] const std::string& rank() const { return _rank; }
    [[nodiscard]] Color rank_color() const { return _rank_color; }
    [[nodiscard]] Color accent() const { return _accent; }
    [[nodiscard]] double reveal_amount() const { return _reveal; }
    [[nodiscard]] double anim_clock() const { return _clock; }
    [[nodiscard]] float draw_scale() const;                                // s: the smaller side over 248
    [[nodiscard]] int letter_size() const;                                 // F at the current reveal
    [[nodiscard]] bool letter_as_text() const { return _letter_as_text; }  // at the last drawing
    [[nodiscard]] bool letter_drawn() const { return _letter_drawn; }

  protected:
    void _enter_tree() override;
    void _process(double delta) override;
    void _draw(DrawList& list) override;

  private:
    void start_reveal();

    std::string _rank = "A";
    Color _rank_color = palette::MAGENTA;
    Color _accent = palette::CYAN;
    double _reveal = 0.0;
    double _clock = 0.0;
    bool _letter_as_text = false;
    bool _letter_drawn = false;
    WeakRef<Tween> _tween;
    Connection _delay;
    const FieldUi* _ui;
};

}  // namespace qv
