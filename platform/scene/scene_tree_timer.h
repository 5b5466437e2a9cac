#pragma once
// A one-shot timer owned by the tree: counts down on the tree's frame time (also while the game pauses
// by its own flags) and emits `timeout` exactly once. Freed by the tree after it fires.
#include "platform/core/object.h"
#include "platform/scene/signal.h"

namespace qv {

class SceneTreeTimer : public Object {
  public:
    explicit SceneTreeTimer(double seconds) : _time_left(seconds) {}
    [[nodiscard]] bool fired() const { return _fired; }
    void cancel() { _fired = true; }  // never emits

    Signal<> timeout;

    // Advances; emits when the time runs out. Returns true once it is spent.
    bool advance(double delta) {
        if (_fired) return true;
        _time_left -= delta;
        if (_time_left > 0.0) return false;
        _fired = true;
        timeout.emit();
        return true;
    }

  private:
    double _time_left;
    bool _fired = false;
};

}  // namespace qv
