#pragma once
// Curve: a value over 0..1, linear between points (particle scale over life).
#include <utility>
#include <vector>

namespace qv {

class Curve {
  public:
    Curve() = default;
    void add_point(float offset, float value);
    void clear() { _points.clear(); }
    [[nodiscard]] float sample(float offset) const;  // 1 when empty
    [[nodiscard]] bool is_empty() const { return _points.empty(); }

  private:
    std::vector<std::pair<float, float>> _points;
};

}  // namespace qv
