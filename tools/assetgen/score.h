#pragma once
// A composed song: every note the renderer plays and the onsets the charts are built from.
#include <string>
#include <vector>

#include "tools/assetgen/instrument.h"

namespace qv::assetgen {

enum class Bus { Bass, Chords, Lead, Arp, Drums };
enum class DrumRole { Kick, Snare, Hat, OpenHat, Crash, Tom, Perc, Ride };
enum class SectionKind { Intro, Verse, Chorus, Break, Climax, Outro };

struct ToneEvent {
    double t = 0.0, dur = 0.0, midi = 60.0;
    float vel = 0.8f, pan = 0.0f;
    Timbre timbre = Timbre::Sine;
    Bus bus = Bus::Chords;
};

struct DrumEvent {
    double t = 0.0;
    Drum drum = Drum::Kick;
    DrumRole role = DrumRole::Kick;
    float vel = 0.8f, pan = 0.0f;
    double pitch = 45.0;
    double beat = 0.0;  // position in beats from the first bar
};

struct LeadNote {
    double t = 0.0, dur = 0.0;
    int midi = 72;
    float vel = 0.8f;
    double beat = 0.0;
    double beats = 1.0;  // written length
    int phrase = 0;
    bool phrase_end = false;
};

struct Section {
    SectionKind kind = SectionKind::Verse;
    int bar0 = 0, bars = 0;
    double t0 = 0.0, t1 = 0.0;
    float intensity = 0.5f;
};

struct Score {
    double bpm = 120.0;
    int beats_per_bar = 4;
    double beat_sec = 0.5;
    double start = 1.0;  // time of beat 0
    double swing = 0.0;
    double last_note_end = 0.0;  // end of the last sounding note
    double length = 0.0;         // audio length, tail included
    std::vector<ToneEvent> tones;
    std::vector<DrumEvent> drums;
    std::vector<LeadNote> lead;
    std::vector<Section> sections;
    std::vector<int> bar_chord_root;  // scale degree of each bar's chord

    // Song time of a beat position, the swing applied to off-beat eighths and sixteenths.
    [[nodiscard]] double beat_time(double beat) const;
};

}  // namespace qv::assetgen
