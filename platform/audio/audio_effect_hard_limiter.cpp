/*
 * Scales stereo samples in place by the pre-gain and then by one gain shared by both channels. The
 * settings live in atomics shared with the effect and are read once per `process` call, while each
 * instance carries its own gain from one buffer to the next.
 */
#include "platform/audio/audio_effect_hard_limiter.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

class HardLimiterInstance : public AudioEffectInstance {
  public:
    HardLimiterInstance(std::shared_ptr<AudioEffectHardLimiter::Params> fx, int rate)
        : _fx(std::move(fx)), _rate(rate) {}

    void process(float* s, int frames) override {
        const float ceiling = std::pow(10.0f, _fx->ceiling_db.load() / 20.0f);
        const float pre = std::pow(10.0f, _fx->pre_gain_db.load() / 20.0f);
        // The 1 ms floor keeps the division below finite when the release is zero.
        const float release = std::max(_fx->release.load(), 0.001f);
        // Per-sample recovery factor toward unity over the release time.
        const float recover = 1.0f - std::exp(-1.0f / (release * static_cast<float>(_rate)));
        for (int i = 0; i < frames; ++i) {
            float l = s[2 * i] * pre;
            float r = s[2 * i + 1] * pre;
            const float peak = std::max(std::fabs(l), std::fabs(r));
            _gain += (1.0f - _gain) * recover;
            // With a ceiling of 0.5 and a peak of 2.0 the gain becomes 0.25; the quieter channel
            // is scaled alike.
            if (peak * _gain > ceiling) _gain = ceiling / peak;
            // The clamp only guards against rounding: the gain already keeps the peak at the ceiling.
            s[2 * i] = std::clamp(l * _gain, -ceiling, ceiling);
            s[2 * i + 1] = std::clamp(r * _gain, -ceiling, ceiling);
        }
    }

  private:
    std::shared_ptr<AudioEffectHardLimiter::Params> _fx;
    int _rate;
    float _gain = 1.0f;
};

}  // namespace

std::shared_ptr<AudioEffectInstance> AudioEffectHardLimiter::instantiate(int mix_rate) {
    return std::make_shared<HardLimiterInstance>(_params, mix_rate);
}

}  // namespace qv
