// English song taglines by song id.
#include "game/text/text_tables.h"

// One text per line, never wrapped, so translators can find and compare them.
// clang-format off
namespace qv {

// The keys are the same 25 song ids as in dict_subtitle_en(), so a new song needs a line in both
// tables. They are ids and not shown titles: "challenge_comp" finds its tagline here, while its
// subtitle reads "Chip Rush".
const TextTable& dict_tagline_en() {
    // Filled once, on the first call, with views of string literals, so no text is copied and each
    // entry must stay a literal or something that lives as long. The map keeps no order, so the
    // order of the lines here cannot serve as a song order.
    static const TextTable table = {
        {"quorvale_drift", "Through the first breath of quorvale, the judgment line wakes."},
        {"jazz_take_two", "The second improvisation is the real answer."},
        {"dark_winds", "Before the storm, listen to the breath of the bass."},
        {"looming_battle", "The drums sink lower; the front line draws closer."},
        {"grassy_world", "An 8-bit wind crosses an orchestral meadow."},
        {"fantasy_orchestral", "Brass lifts the sky; strings unfold the map."},
        {"riverline", "Let the guitar follow the river through this bar."},
        {"mushroom_dance", "Under glowing caps, step a delicate waltz."},
        {"synth_wave", "Fold dusk into a glowing waveform."},
        {"techno_geek", "A geek's self-introduction written in sixteenth notes."},
        {"minstrel_dance", "One plucked string sets the whole town spinning."},
        {"lunar_silence", "The eclipse swallows sound, leaving breath and silver echoes."},
        {"techno_five", "Pulse unit five is online; the track begins to spin."},
        {"synth_city", "Neon tunes the whole city to one chord."},
        {"akisey_dance", "A four-beat loop; let your toes follow the rhythm."},
        {"jazz_chromatic", "Half-steps fall like night rain; the detective reads the chords."},
        {"challenge_comp", "The pixel track lights up; the next frame is the finish."},
        {"n_dimensions", "The judgment line is only a shadow of the Nth dimension."},
        {"abyssal_echo", "In the lightless trench, echoes lag behind the heartbeat."},
        {"oldbroken_radio", "Inside the static, a heartbeat still keeps time."},
        {"glass_horizon", "A glass horizon refracts with every touch."},
        {"neon_velocity", "Neon cuts the night to pieces; speed has no ceiling."},
        {"solar_tempest", "The coronal storm arrives; drums flare in your face."},
        {"quantum_bloom", "Quantum flowers bloom between beats; to observe is to play."},
        {"quorvale_zenith", "At the polar crown, every sector resonates as one."},
    };
    // Handed out by reference, so a lookup costs no copy of the map; an id without a tagline is
    // simply absent, and find() tells that apart from an empty text.
    return table;
}

}  // namespace qv
// clang-format on
