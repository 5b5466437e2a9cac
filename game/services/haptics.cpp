/*
 * Requests for vibration pass enabled() first, then take their lengths and strength from tables or
 * fixed patterns scaled by the level. Single pulses go through fire(), which drops one that comes
 * too soon after the last; patterns go through burst(), which sends its first pulse at once and
 * chains the rest on scene tree timers. Both paths share the last pulse time, and a generation
 * counter lets a new burst or cancel() silence an older one.
 */
#include "game/services/haptics.h"

#include <algorithm>
#include <vector>

#include "game/services/game_data.h"
#include "platform/os/os.h"
#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

Haptics* g_instance = nullptr;

}  // namespace

Haptics::Haptics() : Haptics(Options{}) {}

Haptics::Haptics(Options options) : Node("Haptics"), _options(std::move(options)) {
    g_instance = this;
}

Haptics::~Haptics() {
    // A later instance may have taken the pointer over; destroying the older one must not clear
    // it.
    if (g_instance == this) g_instance = nullptr;
}

Haptics* Haptics::get() {
    return g_instance;
}

bool Haptics::available() const {
    if (_options.native_handheld) return _options.native_handheld();
    // Web builds running on a phone do not count: they cannot drive the motor the same way.
    return (OS::has_feature("android") || OS::has_feature("ios")) && !OS::has_feature("web");
}

int Haptics::level_index() const {
    const SettingsStore* settings = _options.data.settings();
    return static_cast<int>(settings ? settings->values().haptic : HapticLevel::Standard);
}

HapticLevel Haptics::level() const {
    return static_cast<HapticLevel>(level_index());
}

bool Haptics::enabled() const {
    return available() && level_index() != 0;
}

void Haptics::hit(int grade, int combo) {
    if (grade < 0 || grade > 2 || !enabled()) return;
    const int level = level_index();
    int length = PULSE_MS[static_cast<size_t>(level)][static_cast<size_t>(grade)];
    // At level index 2, a Perfect at combo 250 lasts 15 + 2 = 17 ms; the bonus stays at 2 from
    // combo 200 on.
    if (grade == 0 && combo >= 50) length += std::min(combo / 100, 2);
    fire(length, AMPLITUDE[static_cast<size_t>(level)], MIN_GAP_MS);
}

void Haptics::milestone(int combo) {
    if (!enabled() || combo <= 0) return;
    const double strength = AMPLITUDE[static_cast<size_t>(level_index())] * 0.9;
    // Multiples of 100 also divide by 50, so they are tested first: 300 plays three pulses, 150
    // two.
    if (combo % 100 == 0) {
        static constexpr std::array<int, 3> PULSES = {18, 12, 22};
        static constexpr std::array<int, 2> GAPS = {34, 26};
        burst(PULSES, GAPS, strength);
    } else if (combo % 50 == 0) {
        static constexpr std::array<int, 2> PULSES = {12, 10};
        static constexpr std::array<int, 1> GAPS = {30};
        burst(PULSES, GAPS, strength);
    }
}

void Haptics::tick() {
    if (!enabled() || level_index() == 1) return;
    fire(TICK_MS, AMPLITUDE[static_cast<size_t>(level_index())] * 0.5, TICK_GAP_MS);
}

void Haptics::preview() {
    if (!enabled()) return;
    const auto& lengths = PULSE_MS[static_cast<size_t>(level_index())];
    const std::array<int, 2> pulses = {lengths[0], lengths[1]};
    const std::array<int, 1> gaps = {PREVIEW_GAP_MS};
    burst(pulses, gaps, AMPLITUDE[static_cast<size_t>(level_index())]);
}

void Haptics::cancel() {
    // Timers already running are left to expire; their callbacks see a stale generation and send
    // nothing.
    ++_burst_generation;
}

void Haptics::fire(int length_ms, double strength, int gap_ms) {
    if (length_ms <= 0) return;
    const int64_t now = now_msec();
    // A pulse too soon is dropped, not queued, and leaves the time unchanged: with a 24 ms gap
    // after a pulse at 1000, 1020 is dropped and 1024 passes.
    if (now - _last_pulse_msec < gap_ms) return;
    _last_pulse_msec = now;
    vibrate(length_ms, strength);
}

void Haptics::burst(std::span<const int> pulses, std::span<const int> gaps, double strength) {
    if (pulses.empty()) return;
    const uint64_t generation = ++_burst_generation;
    // Only the first pulse counts as a pulse start: hit pulses may interleave with the rest.
    _last_pulse_msec = now_msec();
    vibrate(pulses[0], strength);
    // Outside the tree there is no timer to carry the later pulses, so only the first is sent.
    if (pulses.size() == 1 || !is_inside_tree()) return;
    burst_step(generation, std::vector<int>(pulses.begin(), pulses.end()),
               std::vector<int>(gaps.begin(), gaps.end()), 1, strength);
}

void Haptics::burst_step(uint64_t generation, std::vector<int> pulses, std::vector<int> gaps, size_t next,
                         double strength) {
    // The gap before pulse n is entry n - 1; a short list repeats its last entry.
    const int gap = gaps.empty() ? 0 : gaps[std::min(next - 1, gaps.size() - 1)];
    // A tree timer, not a process wait: a burst completes while the play is paused too.
    SceneTreeTimer* timer = tree()->create_timer(gap / 1000.0);
    timer->timeout.connect(this, [this, generation, pulses = std::move(pulses), gaps = std::move(gaps), next,
                                  strength]() mutable {
        // The setting may have been switched Off during the wait, so it is checked again before
        // each later pulse.
        if (generation != _burst_generation || !is_inside_tree() || !enabled()) return;
        vibrate(pulses[next], strength);
        if (next + 1 < pulses.size())
            burst_step(generation, std::move(pulses), std::move(gaps), next + 1, strength);
    });
}

void Haptics::vibrate(int length_ms, double strength) {
    if (_options.vibrate)
        _options.vibrate(length_ms, strength);
    else
        OS::vibrate(length_ms, strength);
}

int64_t Haptics::now_msec() const {
    return _options.msec_now ? _options.msec_now() : OS::ticks_msec();
}

}  // namespace qv
