#pragma once
// Tween: property and method animation owned by a node (node->create_tween()), dying with it.
// Steps run one after another; tweeners added with parallel() (or after set_parallel()) share a step.
// A tween starts in the next process step, keeps running while its target is hidden, and emits
// `finished` once at the end (never after kill()). Steps on an object other than the owner watch it
// (Tweener::watch; the helpers in tween_helpers.h do so) and end quietly once it is freed.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/core/vec2.h"
#include "platform/scene/easing.h"
#include "platform/scene/signal.h"

namespace qv {

class Node;

inline float tween_lerp(float a, float b, double w) {
    return a + (b - a) * static_cast<float>(w);
}
inline double tween_lerp(double a, double b, double w) {
    return a + (b - a) * w;
}
inline Vec2 tween_lerp(Vec2 a, Vec2 b, double w) {
    return a + (b - a) * static_cast<float>(w);
}
inline Color tween_lerp(const Color& a, const Color& b, double w) {
    return a.lerp(b, static_cast<float>(w));
}
inline int tween_lerp(int a, int b, double w) {
    return static_cast<int>(a + (b - a) * w);
}

class Tweener {
  public:
    virtual ~Tweener() = default;
    // Advances by delta; returns the time left over once finished, or a negative value while running.
    double advance(double delta);
    void set_defaults(Trans trans, Ease ease) {
        if (!_trans_set) _trans = trans;
        if (!_ease_set) _ease = ease;
    }
    void reset() {
        _elapsed = 0.0;
        _started = false;
        _done = false;
    }
    // The object this step changes, when it is not the tween's owner: once it is freed the step ends
    // quietly (no more calls, no final value) and the tween goes on with its next step.
    void watch(const Object* target) {
        _target = target ? target->life_token() : std::weak_ptr<Object::Life>{};
        _watching = target != nullptr;
    }
    [[nodiscard]] bool target_gone() const {
        if (!_watching) return false;
        auto l = _target.lock();
        return !l || !l->alive;
    }

  protected:
    virtual void on_start() {}
    virtual void apply(double eased) {}  // eased progress 0..1 (with overshoot for back/elastic)
    virtual void on_finish() {}
    [[nodiscard]] double eased(double linear) const { return ease_value(_trans, _ease, linear); }

    double _duration = 0.0;
    double _delay = 0.0;
    double _elapsed = 0.0;
    bool _started = false;
    bool _done = false;
    Trans _trans = Trans::Linear;
    Ease _ease = Ease::InOut;
    bool _trans_set = false;
    bool _ease_set = false;
    std::weak_ptr<Object::Life> _target;
    bool _watching = false;
    friend class Tween;
};

// Fluent setters shared by timed tweeners.
template <class Self>
class TimedTweener : public Tweener {
  public:
    Self& set_delay(double seconds) {
        _delay = seconds;
        return self();
    }
    Self& set_trans(Trans trans) {
        _trans = trans;
        _trans_set = true;
        return self();
    }
    Self& set_ease(Ease ease) {
        _ease = ease;
        _ease_set = true;
        return self();
    }

  private:
    Self& self() { return static_cast<Self&>(*this); }
};

template <class T>
class PropertyTweener : public TimedTweener<PropertyTweener<T>> {
  public:
    PropertyTweener(std::function<T()> get, std::function<void(T)> set, T final, double duration)
        : _get(std::move(get)), _set(std::move(set)), _final(final) {
        this->_duration = duration;
    }
    PropertyTweener& from(T value) {
        _from = value;
        _has_from = true;
        return *this;
    }

  protected:
    void on_start() override {
        _start = _has_from ? _from : _get();
        _end = _final;
    }
    void apply(double e) override { _set(tween_lerp(_start, _end, e)); }
    void on_finish() override { _set(_end); }

  private:
    std::function<T()> _get;
    std::function<void(T)> _set;
    T _final, _from{}, _start{}, _end{};
    bool _has_from = false;
};

template <class T>
class MethodTweener : public TimedTweener<MethodTweener<T>> {
  public:
    MethodTweener(std::function<void(T)> fn, T from, T to, double duration)
        : _fn(std::move(fn)), _from(from), _to(to) {
        this->_duration = duration;
    }

  protected:
    void on_start() override { _fn(_from); }
    void apply(double e) override { _fn(tween_lerp(_from, _to, e)); }
    void on_finish() override { _fn(_to); }

  private:
    std::function<void(T)> _fn;
    T _from, _to;
};

class IntervalTweener : public Tweener {
  public:
    explicit IntervalTweener(double seconds) { _duration = seconds; }
};

class CallbackTweener : public Tweener {
  public:
    explicit CallbackTweener(std::function<void()> fn) : _fn(std::move(fn)) {}
    CallbackTweener& set_delay(double seconds) {
        _delay = seconds;
        return *this;
    }

  protected:
    void on_finish() override { _fn(); }

  private:
    std::function<void()> _fn;
};

class Tween : public Object {
  public:
    explicit Tween(Node* owner) : _owner(owner) {}
    ~Tween() override;

    template <class T>
    PropertyTweener<T>& tween_property(std::function<T()> get, std::function<void(T)> set, T final,
                                       double duration) {
        return add(std::make_unique<PropertyTweener<T>>(std::move(get), std::move(set), final, duration));
    }
    // The same on another object than the owner: `get` and `set` are never called once it is freed.
    template <class T>
    PropertyTweener<T>& tween_property(const Object* target, std::function<T()> get,
                                       std::function<void(T)> set, T final, double duration) {
        PropertyTweener<T>& p = tween_property<T>(std::move(get), std::move(set), final, duration);
        p.watch(target);
        return p;
    }
    template <class T>
    MethodTweener<T>& tween_method(std::function<void(T)> fn, T from, T to, double duration) {
        return add(std::make_unique<MethodTweener<T>>(std::move(fn), from, to, duration));
    }
    IntervalTweener& tween_interval(double seconds) {
        return add(std::make_unique<IntervalTweener>(seconds));
    }
    CallbackTweener& tween_callback(std::function<void()> fn) {
        return add(std::make_unique<CallbackTweener>(std::move(fn)));
    }

    Tween& set_parallel(bool parallel = true) {
        _default_parallel = parallel;
        return *this;
    }
    Tween& parallel() {
        _next_parallel = true;
        return *this;
    }  // the next tweener joins the last step
    Tween& chain() {
        _next_parallel = false;
        _chain_forced = true;
        return *this;
    }
    Tween& set_trans(Trans trans) {
        _trans = trans;
        return *this;
    }
    Tween& set_ease(Ease ease) {
        _ease = ease;
        return *this;
    }
    Tween& set_loops(int loops = 0) {
        _loops = loops;
        return *this;
    }  // 0 = forever
    Tween& set_speed_scale(double scale) {
        _speed = scale;
        return *this;
    }

    void kill() { _dead = true; }
    void pause() { _paused = true; }
    void play() { _paused = false; }
    [[nodiscard]] bool is_running() const { return !_dead && !_finished && !_paused; }
    [[nodiscard]] bool is_valid() const { return !_dead && !_finished; }
    [[nodiscard]] Node* owner() const { return _owner; }

    // Advances by delta; false once it has finished or been killed.
    bool step(double delta);

    Signal<> finished;
    Signal<int> loop_finished;
    Signal<int> step_finished;

  private:
    template <class U>
    U& add(std::unique_ptr<U> tweener) {
        U& ref = *tweener;
        const bool join = !_steps.empty() && (_next_parallel || (_default_parallel && !_chain_forced));
        if (!join) _steps.emplace_back();
        _steps.back().push_back(std::move(tweener));
        _next_parallel = false;
        _chain_forced = false;
        return ref;
    }

    Node* _owner;
    std::vector<std::vector<std::unique_ptr<Tweener>>> _steps;
    size_t _current = 0;
    int _loops = 1;
    int _loops_done = 0;
    double _speed = 1.0;
    Trans _trans = Trans::Linear;
    Ease _ease = Ease::InOut;
    bool _default_parallel = false;
    bool _next_parallel = false;
    bool _chain_forced = false;
    bool _dead = false;
    bool _finished = false;
    bool _paused = false;
    bool _started = false;
};

}  // namespace qv
