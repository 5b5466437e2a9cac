#pragma once
// Transition curves and eases for tweens: value(t) for t in [0, 1], 0 at the start and 1 at the end.
namespace qv {

enum class Trans { Linear, Sine, Quad, Cubic, Quart, Quint, Expo, Circ, Back, Elastic, Bounce };
enum class Ease { In, Out, InOut, OutIn };

[[nodiscard]] double ease_value(Trans trans, Ease ease, double t);

}  // namespace qv
