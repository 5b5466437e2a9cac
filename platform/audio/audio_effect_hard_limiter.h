#pragma once
// Hard limiter: no output sample ever exceeds the ceiling; gain drops instantly on a peak and
// recovers over the release time.
#include <atomic>
#include <memory>

#include "platform/audio/audio_effect.h"

namespace qv {

class AudioEffectHardLimiter : public AudioEffect {
  public:
    [[nodiscard]] AudioEffectKind kind() const override { return AudioEffectKind::HardLimiter; }
    [[nodiscard]] std::shared_ptr<AudioEffectInstance> instantiate(int mix_rate) override;

    // Changes reach running instances at their next buffer.
    void set_ceiling_db(float db) { _params->ceiling_db.store(db); }
    [[nodiscard]] float get_ceiling_db() const { return _params->ceiling_db.load(); }

    struct Params {
        std::atomic<float> ceiling_db{-0.3f};
        std::atomic<float> pre_gain_db{0.0f};
        std::atomic<float> release{0.1f};
    };

  private:
    std::shared_ptr<Params> _params = std::make_shared<Params>();
};

}  // namespace qv
