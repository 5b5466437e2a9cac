// English song subtitles by song id.
#include "game/text/text_tables.h"

// One text per line, never wrapped, so translators can find and compare them.
// clang-format off
namespace qv {

const TextTable& dict_subtitle_en() {
    static const TextTable table = {
        {"quorvale_drift", "First Light"},
        {"jazz_take_two", "Jazz Take Two"},
        {"dark_winds", "Dark Winds"},
        {"looming_battle", "The Looming Battle"},
        {"grassy_world", "Grassy World"},
        {"fantasy_orchestral", "Fantasy Overture"},
        {"riverline", "Riverline"},
        {"mushroom_dance", "Mushroom Waltz"},
        {"synth_wave", "Synth Wave"},
        {"techno_geek", "Techno Geek"},
        {"minstrel_dance", "Minstrel Dance"},
        {"lunar_silence", "Silent Eclipse"},
        {"techno_five", "Techno Five"},
        {"synth_city", "Synth City"},
        {"akisey_dance", "Akisey Dance"},
        {"jazz_chromatic", "Jazz Chromatic"},
        {"challenge_comp", "Chip Rush"},
        {"n_dimensions", "N-Dimensions"},
        {"abyssal_echo", "Abyssal Echo"},
        {"oldbroken_radio", "Broken Frequency"},
        {"glass_horizon", "Glass Horizon"},
        {"neon_velocity", "Neon Velocity"},
        {"solar_tempest", "Solar Tempest"},
        {"quantum_bloom", "Quantum Bloom"},
        {"quorvale_zenith", "Quorvale Zenith"},
    };
    return table;
}

}  // namespace qv
// clang-format on
