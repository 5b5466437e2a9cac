#pragma once
// Hard limiter: no output sample ever exceeds the ceiling; gain drops instantly on a peak and
// recovers over the release time.
#include <atomic>

#include "platform/audio/audio_effect.h"

namespace qv {

class AudioEffectHardLimiter : public AudioEffect,
                               public std::enable_shared_from_this<AudioEffectHardLimiter> {
  public:
    [[nodiscard]] AudioEffectKind kind() const override { return AudioEffectKind::HardLimiter; }
    [[nodiscard]] std::shared_ptr<AudioEffectInstance> instantiate(int mix_rate) override;

    void set_ceiling_db(float db) { _ceiling_db.store(db); }
    [[nodiscard]] float get_ceiling_db() const { return _ceiling_db.load(); }
    void set_pre_gain_db(float db) { _pre_gain_db.store(db); }
    [[nodiscard]] float get_pre_gain_db() const { return _pre_gain_db.load(); }
    void set_release(float seconds) { _release.store(seconds); }
    [[nodiscard]] float get_release() const { return _release.load(); }

  private:
    std::atomic<float> _ceiling_db{-0.3f};
    std::atomic<float> _pre_gain_db{0.0f};
    std::atomic<float> _release{0.1f};
};

}  // namespace qv
