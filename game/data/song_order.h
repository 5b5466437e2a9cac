#pragma once
// The catalogue's songs by id, in the order the game lists them. The game reads one chart per id; the
// asset generator composes one song per id; the tests and benchmarks build their catalogues from it.
#include <array>
#include <string_view>

namespace qv {

inline constexpr std::array<std::string_view, 25> SONG_ORDER = {
    "quorvale_drift",     "jazz_take_two",  "dark_winds",     "looming_battle", "grassy_world",
    "fantasy_orchestral", "riverline",      "mushroom_dance", "synth_wave",     "techno_geek",
    "minstrel_dance",     "lunar_silence",  "techno_five",    "synth_city",     "akisey_dance",
    "jazz_chromatic",     "challenge_comp", "n_dimensions",   "abyssal_echo",   "oldbroken_radio",
    "glass_horizon",      "neon_velocity",  "solar_tempest",  "quantum_bloom",  "quorvale_zenith"};

// The song an empty catalogue or a chart without an id stands for.
inline constexpr std::string_view FIRST_SONG_ID = SONG_ORDER.front();

}  // namespace qv
