#pragma once
// Tween steps for the common properties of drawn nodes and controls: position, scale, rotation,
// modulate, alpha and a float shader parameter. The target may be any node, not only the tween's
// owner: the step holds a weak handle and ends quietly once the target is freed.
//
//   tween_position(*node->create_tween(), card, {0, 40}, 0.25).set_trans(Trans::Quad);
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/core/vec2.h"
#include "platform/scene/tween.h"

namespace qv {

namespace tween_detail {

// A getter and setter pair that does nothing once the target is gone.
template <class T, class N, class Get, class Set>
PropertyTweener<T>& on(Tween& tween, N* target, Get get, Set set, T final, double seconds) {
    WeakRef<N> ref(target);
    return tween.tween_property<T>(
        target, [ref, get]() -> T { return ref.valid() ? get(*ref.get()) : T{}; },
        [ref, set](T v) {
            if (N* n = ref.get()) set(*n, v);
        },
        final, seconds);
}

}  // namespace tween_detail

template <class N>
PropertyTweener<Vec2>& tween_position(Tween& tween, N* target, Vec2 to, double seconds) {
    return tween_detail::on<Vec2>(
        tween, target, [](N& n) { return n.position(); }, [](N& n, Vec2 v) { n.set_position(v); }, to, seconds);
}

template <class N>
PropertyTweener<Vec2>& tween_scale(Tween& tween, N* target, Vec2 to, double seconds) {
    return tween_detail::on<Vec2>(
        tween, target, [](N& n) { return n.scale(); }, [](N& n, Vec2 v) { n.set_scale(v); }, to, seconds);
}

template <class N>
PropertyTweener<float>& tween_rotation(Tween& tween, N* target, float radians, double seconds) {
    return tween_detail::on<float>(
        tween, target, [](N& n) { return n.rotation(); }, [](N& n, float v) { n.set_rotation(v); }, radians,
        seconds);
}

template <class N>
PropertyTweener<Color>& tween_modulate(Tween& tween, N* target, Color to, double seconds) {
    return tween_detail::on<Color>(
        tween, target, [](N& n) { return n.modulate(); }, [](N& n, Color c) { n.set_modulate(c); }, to, seconds);
}

// The modulate's alpha alone; the colour channels stay as they are during the step.
template <class N>
PropertyTweener<float>& tween_alpha(Tween& tween, N* target, float to, double seconds) {
    return tween_detail::on<float>(
        tween, target, [](N& n) { return n.modulate().a; },
        [](N& n, float a) {
            Color c = n.modulate();
            c.a = a;
            n.set_modulate(c);
        },
        to, seconds);
}

// A float uniform of the target's material; a target without a material is left alone, and an unset
// parameter starts from 0.
template <class N>
PropertyTweener<float>& tween_shader_parameter(Tween& tween, N* target, std::string_view name, float to,
                                               double seconds) {
    return tween_detail::on<float>(
        tween, target,
        [name = std::string(name)](N& n) {
            const auto& m = n.material();
            const auto* p = m ? m->get_shader_parameter(name) : nullptr;
            const float* f = p ? std::get_if<float>(p) : nullptr;
            return f ? *f : 0.0f;
        },
        [name = std::string(name)](N& n, float v) {
            if (const auto& m = n.material()) m->set_shader_parameter(name, v);
        },
        to, seconds);
}

}  // namespace qv
