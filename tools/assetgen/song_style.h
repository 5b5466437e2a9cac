#pragma once
// The 25 songs of the catalogue (SONG_ORDER): texts, tempo, key and the musical style each one is
// composed in.
#include <array>
#include <span>

#include "tools/assetgen/instrument.h"

namespace qv::assetgen {

enum class Mode { Major, Minor, Dorian, Mixolydian, HarmonicMinor, Phrygian, Lydian };
enum class DrumStyle {
    Backbeat,
    FourFloor,
    Halftime,
    Breakbeat,
    Swing,
    Waltz,
    War,
    Orchestral,
    Chip,
    Ambient,
    Five,
    Lofi,
    Folk,
    Dub,
    Trap
};
enum class Kit { Acoustic, Electronic, E808, Chip, Jazz, Orchestral, War, Folk, Ambient };
enum class BassStyle { Roots, Eighths, Octaves, Walking, Arp, OomPah, Sub, Acid, Syncopated, Pedal, Gallop };
enum class CompStyle { Pad, Stabs, Arpeggio, JazzComp, Waltz, Strum, Pulse8, Sustain, Piano };
enum class Extra { None, Wind, Static, Echo, Glitch, Rain };

struct SongStyle {
    const char* title;        // the English subtitle, used as the title
    const char* subtitle_zh;  // Chinese subtitle
    const char* tagline_zh;   // Chinese tagline
    const char* sector_name;
    const char* chapter_zh;
    double bpm;
    int beats_per_bar;
    int root;  // MIDI pitch of the tonic in the bass octave
    Mode mode;
    std::array<int, 8> progression;  // scale degrees (0-based), prog_len of them used
    int prog_len;
    int chords_per_bar;
    double swing;  // delay of the off-beat eighths, in beats
    DrumStyle drums;
    Kit kit;
    BassStyle bass;
    Timbre bass_timbre;
    CompStyle comp;
    Timbre chord_timbre;
    Timbre lead_timbre;
    bool arp;
    Timbre arp_timbre;
    int lead_density;  // 0 calm .. 3 dense sixteenths
    double target_seconds;
    float reverb;
    float delay;
    Extra extra;
    bool sevenths;
    double lead_gate;          // fraction of the written length a lead note sounds
    const char* id = nullptr;  // the catalogue id: SONG_ORDER at the style's position
};

[[nodiscard]] std::span<const SongStyle> song_styles();

// 0 beginner, 1 intermediate, 2 advanced, 3 expert, by catalogue index.
[[nodiscard]] int song_tier(int index);

}  // namespace qv::assetgen
