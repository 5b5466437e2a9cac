#pragma once
// The synthesised instruments: pitched timbres and drum sounds, each rendered note by note.
#include <cstdint>
#include <vector>

namespace qv::assetgen {

enum class Timbre {
    Square,
    Pulse,
    Triangle,
    Saw,
    SuperSaw,
    Sine,
    EPiano,
    Bell,
    Pluck,
    Guitar,
    Pizz,
    Marimba,
    Organ,
    Brass,
    Strings,
    Pad,
    Flute,
    AcidBass,
    SubBass,
    Upright,
    Reese,
    ChipBass,
    SynthBass,
    Vibes,
    Harp,
    Choir,
    Piano,
    Lute,
    Growl,  // hollow two-operator lead of the bass-music songs
    Blip    // short bright tick of the club songs' arpeggios
};

enum class Drum {
    Kick,
    Kick808,
    KickChip,
    Snare,
    SnareChip,
    Clap,
    Brush,
    HatClosed,
    HatOpen,
    HatChip,
    Ride,
    Crash,
    Tom,
    Taiko,
    Timpani,
    Rim,
    Shaker,
    Tambourine,
    FrameDrum
};

// One pitched note: the mono signal from its onset, release tail included. `bright` scales the tone colour.
[[nodiscard]] std::vector<float> render_tone(Timbre timbre, double midi, double dur, float vel, uint32_t seed,
                                             double bright = 1.0);

// One drum hit; `pitch` is a MIDI pitch for the tuned drums (toms, timpani, taiko), else ignored.
[[nodiscard]] std::vector<float> render_drum(Drum drum, float vel, double pitch, uint32_t seed);

// True for timbres whose attack is soft enough that it makes no clear onset.
[[nodiscard]] bool timbre_is_soft(Timbre timbre);

}  // namespace qv::assetgen
