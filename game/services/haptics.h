#pragma once
// Haptics: vibration on handheld devices. A short pulse per judged hit (length and strength by grade
// and level), a patterned burst at combo milestones, a light tick for interface steps and a preview
// of the chosen level. Acts only in an Android or iOS application with the "haptic" setting not Off;
// on this desktop platform every operation ends in the platform's no-op vibration.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "game/data/settings.h"
#include "game/services/game_data_parts.h"
#include "platform/scene/node.h"

namespace qv {

class Haptics : public Node {
  public:
    // PULSE_MS[level index][grade]: Perfect, Great, Good.
    static constexpr std::array<std::array<int, 3>, 4> PULSE_MS = {
        {{0, 0, 0}, {8, 5, 0}, {15, 10, 6}, {24, 16, 10}}};
    static constexpr std::array<double, 4> AMPLITUDE = {0.0, 0.35, 0.62, 1.0};
    static constexpr int MIN_GAP_MS = 24;
    static constexpr int TICK_MS = 5;
    static constexpr int TICK_GAP_MS = 12;
    static constexpr int PREVIEW_GAP_MS = 40;

    struct Options {
        std::function<bool()> native_handheld;     // empty: the platform's feature tags
        std::function<void(int, double)> vibrate;  // empty: the platform's vibration
        std::function<int64_t()> msec_now;         // empty: the platform's millisecond clock
        GameDataParts data;                        // the "haptic" setting; none: the default level
    };

    Haptics();
    explicit Haptics(Options options);
    ~Haptics() override;
    [[nodiscard]] const char* class_name() const override { return "Haptics"; }
    [[nodiscard]] static Haptics* get();  // the live service, or null

    [[nodiscard]] bool available() const;     // an Android or iOS application (not a web build)
    [[nodiscard]] HapticLevel level() const;  // the "haptic" setting (Standard without the data service)
    [[nodiscard]] bool enabled() const;

    void hit(int grade, int combo = 0);  // grade 0 Perfect .. 3 Miss (no pulse)
    void milestone(int combo);
    void tick();
    void preview();
    void cancel();  // drops the pulses of a running burst not yet sent

  private:
    [[nodiscard]] int level_index() const;
    void fire(int length_ms, double strength, int gap_ms);
    void burst(std::span<const int> pulses, std::span<const int> gaps, double strength);
    void burst_step(uint64_t generation, std::vector<int> pulses, std::vector<int> gaps, size_t next,
                    double strength);
    void vibrate(int length_ms, double strength);
    [[nodiscard]] int64_t now_msec() const;

    Options _options;
    int64_t _last_pulse_msec = -9999;
    uint64_t _burst_generation = 0;
};

}  // namespace qv
