#pragma once
// A bus effect (resource, main thread) and its running instance (processes on the audio callback).
#include <memory>

namespace qv {

enum class AudioEffectKind { HardLimiter, SpectrumAnalyzer };

class AudioEffectInstance {
  public:
    virtual ~AudioEffectInstance() = default;
    // Callback thread: processes interleaved stereo in place; no locks, no allocation.
    virtual void process(float* stereo, int frames) = 0;
};

class AudioEffect {
  public:
    virtual ~AudioEffect() = default;
    [[nodiscard]] virtual AudioEffectKind kind() const = 0;
    // Main thread: the instance for a bus mixing at `mix_rate`.
    [[nodiscard]] virtual std::shared_ptr<AudioEffectInstance> instantiate(int mix_rate) = 0;
};

}  // namespace qv
