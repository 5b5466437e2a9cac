/*
 * Feeds elapsed time to the tweeners of the current step. Each reports its unused time, or -1
 * while running, and the smallest remainder passes to the next step, so chains lose no time at
 * frame boundaries. Callbacks and signals may call kill(), so the dead flag is read again after
 * them.
 */
#include "platform/scene/tween.h"

#include <algorithm>

#include "platform/scene/scene_tree.h"

namespace qv {

double Tweener::advance(double delta) {
    _elapsed += delta;
    // A finished tweener keeps counting while slower ones in its step run, so its remainder stays
    // comparable with theirs.
    if (_done) return _elapsed - _delay - _duration;
    if (target_gone()) {
        _done = true;
        return std::max(0.0, _elapsed - _delay - _duration);  // what this step would have left over
    }
    if (_elapsed < _delay) return -1.0;
    if (!_started) {
        _started = true;
        // Runs after the delay, so a property tween without from() reads its start value then, not
        // at creation.
        on_start();
    }
    const double t = _elapsed - _delay;
    if (t >= _duration) {
        _done = true;
        on_finish();
        return t - _duration;
    }
    apply(eased(_duration > 0.0 ? t / _duration : 1.0));
    return -1.0;
}

Tween::~Tween() {
    if (auto* tree = SceneTree::current()) tree->unregister_tween(this);
}

bool Tween::step(double delta) {
    if (_dead || _finished) return false;
    if (_paused) return true;
    if (!_started) {
        _started = true;
        // Done at the first step so that set_trans() and set_ease() also reach tweeners added
        // before them.
        for (auto& s : _steps)
            for (auto& t : s) t->set_defaults(_trans, _ease);
    }
    double left = delta * _speed;
    double left_at_last_loop = -1.0;
    while (!_dead) {
        if (_current >= _steps.size()) {
            ++_loops_done;
            loop_finished.emit(_loops_done);
            if (_dead) return false;
            if (_steps.empty() || (_loops != 0 && _loops_done >= _loops)) {
                _finished = true;
                finished.emit();
                return false;
            }
            // A loop that took no time would spin forever within one frame.
            if (left_at_last_loop >= 0.0 && left >= left_at_last_loop) return true;
            left_at_last_loop = left;
            _current = 0;
            for (auto& s : _steps)
                for (auto& t : s) t->reset();
        }
        double step_left = -1.0;
        bool all_done = true;
        for (auto& t : _steps[_current]) {
            const double rest = t->advance(left);
            if (_dead) return false;
            if (rest < 0.0) {
                all_done = false;
            } else {
                // With tweeners of 0.2 and 0.5 s and 0.6 s to spend, the remainders are 0.4 and
                // 0.1; the step ended with the slower, so 0.1 is kept.
                step_left = step_left < 0.0 ? rest : std::min(step_left, rest);
            }
        }
        if (!all_done) return true;
        step_finished.emit(static_cast<int>(_current));
        ++_current;
        left = std::max(0.0, step_left);  // the next step starts with the time left over
    }
    return false;
}

}  // namespace qv
