/*
 * Turns a song style and a song index into a full score of timed tones, drum hits and lead notes.
 * The composer first fixes tempo and swing, then plans the sections and a chord degree per bar. It
 * next walks the sections in order, writing drums, bass, chords and arpeggio bar by bar and the
 * lead melody in four-bar phrases. Parts are written in beats, and Score::beat_time turns them
 * into seconds, so tempo, swing and start must be set before anything is placed. The parts share
 * one random generator and one score, so adding, removing or reordering a random draw changes what
 * is composed after it.
 */
#include "tools/assetgen/composer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "platform/core/rng.h"

namespace qv::assetgen {

// Converts a position in beats to seconds from the start of the audio, bending each beat for
// swing. With swing 0.1 the middle of a beat moves to 0.6, so beat 2.5 lands at 2.6 beat lengths
// after `start`, and beat 2.75 at 2.8. Whole beats never move. The swing has to stay below 0.5, or
// the second half of the beat would shrink to nothing or run backwards.
double Score::beat_time(double beat) const {
    double whole = std::floor(beat);
    double f = beat - whole;
    if (swing > 0.0) {
        // Off-beat eighths move later by `swing` beats; positions between follow piecewise linearly.
        double mid = 0.5 + swing;
        f = f < 0.5 ? f / 0.5 * mid : mid + (f - 0.5) / 0.5 * (1.0 - mid);
    }
    return start + (whole + f) * beat_sec;
}

namespace {

// Semitone offsets of the seven degrees of a mode above its root. degree_pitch indexes these
// tables with 0 to 6, so a table added here needs exactly seven entries.
const int MAJOR[] = {0, 2, 4, 5, 7, 9, 11};
const int MINOR[] = {0, 2, 3, 5, 7, 8, 10};
const int DORIAN[] = {0, 2, 3, 5, 7, 9, 10};
const int MIXOLYDIAN[] = {0, 2, 4, 5, 7, 9, 10};
const int HARMONIC_MINOR[] = {0, 2, 3, 5, 7, 8, 11};
const int PHRYGIAN[] = {0, 1, 3, 5, 7, 8, 10};
const int LYDIAN[] = {0, 2, 4, 6, 7, 9, 11};

// Integer division rounding down instead of toward zero, for a positive `b`. Scale indices below
// the root are negative: -1 over 7 must give octave -1, where plain division would give 0.
int floor_div(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
// Remainder that matches floor_div and stays within 0 to b - 1, so it can index a scale table: -1
// over 7 gives 6, the top degree of the octave below.
int floor_mod(int a, int b) {
    return a - floor_div(a, b) * b;
}

// The sound a kit plays for each role. kit_map fills it by position, so the order of these fields
// must match the order of the values in its lists.
struct DrumKitMap {
    Drum kick, snare, hat, open_hat, crash, tom, perc, ride;
};

// Picks the sounds of a kit. Small kits let several roles share a sound: in the chip kit the crash
// is the snare and the tom is the kick, so the roles differ there by level and pan rather than by
// timbre.
DrumKitMap kit_map(Kit kit) {
    switch (kit) {
        case Kit::Acoustic:
            return {Drum::Kick,  Drum::Snare, Drum::HatClosed, Drum::HatOpen,
                    Drum::Crash, Drum::Tom,   Drum::Rim,       Drum::Ride};
        case Kit::Electronic:
            return {Drum::Kick,  Drum::Clap, Drum::HatClosed, Drum::HatOpen,
                    Drum::Crash, Drum::Tom,  Drum::Rim,       Drum::Ride};
        case Kit::E808:
            return {Drum::Kick808, Drum::Clap, Drum::HatClosed, Drum::HatOpen,
                    Drum::Crash,   Drum::Tom,  Drum::Rim,       Drum::Ride};
        case Kit::Chip:
            return {Drum::KickChip,  Drum::SnareChip, Drum::HatChip, Drum::HatChip,
                    Drum::SnareChip, Drum::KickChip,  Drum::HatChip, Drum::HatChip};
        case Kit::Jazz:
            return {Drum::Kick,  Drum::Brush, Drum::HatClosed, Drum::HatOpen,
                    Drum::Crash, Drum::Tom,   Drum::Rim,       Drum::Ride};
        case Kit::Orchestral:
            return {Drum::Timpani, Drum::Snare,   Drum::Shaker, Drum::HatOpen,
                    Drum::Crash,   Drum::Timpani, Drum::Rim,    Drum::Ride};
        case Kit::War:
            return {Drum::Taiko, Drum::Snare, Drum::HatClosed, Drum::HatOpen,
                    Drum::Crash, Drum::Tom,   Drum::FrameDrum, Drum::Ride};
        case Kit::Folk:
            return {Drum::FrameDrum, Drum::Clap, Drum::Tambourine, Drum::Tambourine,
                    Drum::Crash,     Drum::Tom,  Drum::Rim,        Drum::Shaker};
        case Kit::Ambient:
            return {Drum::Kick,  Drum::Rim, Drum::Shaker, Drum::HatOpen,
                    Drum::Crash, Drum::Tom, Drum::Rim,    Drum::Ride};
    }
    return {};
}

// One role's rhythm at three strengths. compose_bar repeats the text over the bar, so its length
// should fit the meter: 16 characters for four beats, 12 for three, 20 for five. A 12-character
// text in a four-beat bar would start over on the last beat.
struct RolePattern {
    DrumRole role;
    const char* level[3];  // low, mid, high intensity; one character per sixteenth
};

// Patterns per style: 'X' accent, 'x' hit, 'o' ghost, '.' rest. Empty text: the role is silent.
std::vector<RolePattern> drum_patterns(DrumStyle style) {
    using R = DrumRole;
    switch (style) {
        case DrumStyle::Backbeat:
            return {{R::Kick, {"x.......x.......", "x.......x.x.....", "x..x....x.x..x.."}},
                    {R::Snare, {"....x.......x...", "....x.......x...", "....x.......x..o"}},
                    {R::Hat, {"x...x...x...x...", "x.x.x.x.x.x.x.x.", "xoxoxoxoxoxoxoxo"}},
                    {R::OpenHat, {"", "", "..............x."}}};
        // At low strength only the kick and the open hat between the beats play; the clap or snare
        // and the closed hat join from the middle level.
        case DrumStyle::FourFloor:
            return {{R::Kick, {"x...x...x...x...", "X...x...X...x...", "X...x...X...x..."}},
                    {R::Snare, {"", "....x.......x...", "....x.......x..."}},
                    {R::Hat, {"", "x.x.x.x.x.x.x.x.", "xoxoxoxoxoxoxoxo"}},
                    {R::OpenHat, {"..x...x...x...x.", "..x...x...x...x.", "..x...x...x...x."}}};
        case DrumStyle::Halftime:
            return {{R::Kick, {"x.........x.....", "x.....x...x.....", "x.....x...x..x.."}},
                    {R::Snare, {"........x.......", "........x.......", "........x......o"}},
                    {R::Hat, {"x...x...x...x...", "x.x.x.x.x.x.x.x.", "x.xox.xox.xox.xo"}}};
        case DrumStyle::Breakbeat:
            return {{R::Kick, {"x.........x.....", "x.........xx....", "x.x.......x..x.."}},
                    {R::Snare, {"....x.......x...", "....x..o....x..o", "....x..o.o..x..o"}},
                    {R::Hat, {"x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.x."}},
                    {R::Ride, {"", "", "x...x...x...x..."}}};
        // The ride is written on straight eighths. Its long-short lilt comes from beat_time, which
        // delays the half-beat strokes by the swing of the style.
        case DrumStyle::Swing:
            return {{R::Ride, {"x...x.x.x...x.x.", "x...x.x.x...x.x.", "x...x.x.x...x.x."}},
                    {R::Hat, {"....x.......x...", "....x.......x...", "....x.......x..."}},
                    {R::Kick, {"", "o.......o.......", "x.......o.....o."}},
                    {R::Snare, {"", "......o.......o.", "...o..o....o..x."}}};
        // Twelve steps, for bars of three beats.
        case DrumStyle::Waltz:
            return {{R::Kick, {"x...........", "x...........", "x.......x..."}},
                    {R::Snare, {"", "....o...o...", "....x...x..."}},
                    {R::Hat, {"x...x...x...", "x.x.x.x.x.x.", "x.x.x.x.x.x."}}};
        case DrumStyle::War:
            return {{R::Kick, {"x.......x.......", "X.....x.x.......", "X..x..x.X..x.x.."}},
                    {R::Tom, {"............x...", "....x.......x.x.", "....x.xx....x.xx"}},
                    {R::Snare, {"", "....x.......x...", "o.oox.oxo.oox.ox"}}};
        case DrumStyle::Orchestral:
            return {{R::Kick, {"x...............", "x.......x.......", "X.......x...x.x."}},
                    {R::Tom, {"", "........x.......", "....x...x...x..."}},
                    {R::Snare, {"", "", "....x.......x.oo"}}};
        case DrumStyle::Chip:
            return {{R::Kick, {"x.......x.x.....", "x...x...x...x...", "x...x...x.x.x..."}},
                    {R::Snare, {"....x.......x...", "....x.......x...", "....x.......x..x"}},
                    {R::Hat, {"x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.x.", "xxxxxxxxxxxxxxxx"}}};
        case DrumStyle::Ambient:
            // No steady hat: the pulse is left to a soft kick and scattered rim and tom strokes.
            return {{R::Kick, {"x...............", "x.........x.....", "x.......x.x....."}},
                    {R::Perc, {"", "........x.......", "....x.......x..."}},
                    {R::Tom, {"", "..............x.", "......x.......x."}}};
        // Twenty steps, for bars of five beats, accented as three beats plus two: the stronger
        // levels put their accents on steps 0 and 12.
        case DrumStyle::Five:
            return {{R::Kick, {"x...x...x...x...x...", "X...x...x...X...x...", "X...x...x...X...x.x."}},
                    {R::Snare, {"", "........x.......x...", "........x.......x..o"}},
                    {R::Hat, {"", "..x...x...x...x...x.", "xoxoxoxoxoxoxoxoxoxo"}},
                    {R::OpenHat, {"..x...x...x...x...x.", "", "..x...x...x...x...x."}}};
        case DrumStyle::Lofi:
            return {{R::Kick, {"x.......x.......", "x......x..x.....", "x......x..x..x.."}},
                    {R::Snare, {"....x.......x...", "....x.......x...", "....x.......x..."}},
                    {R::Hat, {"x.x.x.x.x.x.x.x.", "x.x.x.x.x.x.x.x.", "x.xox.xox.xox.xo"}},
                    {R::Perc, {"", "", "..o.......o....."}}};
        case DrumStyle::Folk:
            return {{R::Kick, {"x.......x.......", "x.....x.x.......", "x.....x.x...x..."}},
                    {R::Snare, {"", "....x.......x...", "....x.......x..."}},
                    {R::Hat, {"x...x...x...x...", "x.x.x.x.x.x.x.x.", "x.xox.xox.xox.xo"}}};
        case DrumStyle::Dub:
            return {{R::Kick, {"x.......x.......", "x..x....x..x....", "x..x....x..x...."}},
                    {R::Perc, {"", "........x.......", "....x.......x..."}},
                    {R::Hat, {"..x...x...x...x.", "..x...x...x...x.", "x.xox.xox.xox.xo"}}};
        case DrumStyle::Trap:
            return {{R::Kick, {"x.........x.....", "x......x..x.....", "x......x..x...x."}},
                    {R::Snare, {"........x.......", "........x.......", "........x......."}},
                    {R::Hat, {"x.x.x.x.x.x.x.x.", "xxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxx"}}};
    }
    return {};
}

// Balance between the roles, multiplied into the velocity in add_drum. It depends on the role, not
// the sound, so a closed hat played as Perc is scaled by 0.5 rather than 0.32.
float role_gain(DrumRole role) {
    switch (role) {
        case DrumRole::Kick:
            return 1.0f;
        case DrumRole::Snare:
            return 0.8f;
        case DrumRole::Hat:
            return 0.32f;
        case DrumRole::OpenHat:
            return 0.3f;
        case DrumRole::Crash:
            return 0.45f;
        case DrumRole::Tom:
            return 0.8f;
        case DrumRole::Perc:
            return 0.5f;
        case DrumRole::Ride:
            return 0.35f;
    }
    return 0.5f;
}

// Stereo place of each role. Hats and ride sit on one side, crash, tom and percussion on the
// other, and kick and snare in the middle.
float role_pan(DrumRole role) {
    switch (role) {
        case DrumRole::Hat:
            return 0.3f;
        case DrumRole::OpenHat:
            return 0.35f;
        case DrumRole::Crash:
            return -0.3f;
        case DrumRole::Tom:
            return -0.15f;
        case DrumRole::Perc:
            return -0.35f;
        case DrumRole::Ride:
            return 0.4f;
        default:
            return 0.0f;
    }
}

// Writes one song. The score and the melody state build up in the members and compose() does not
// clear them, so an instance is good for a single call. It keeps a reference to the style, which
// must outlive it.
class Composer {
  public:
    // The seed depends on the index alone, so two styles given the same index start from the same
    // seed. The multiplication is unsigned and wraps harmlessly for large indices.
    Composer(const SongStyle& style, int index)
        : _style(style), _rng(0x51A7E5u + 7919u * index), _top_tier(song_tier(index) == 3) {
        _scale = mode_intervals(style.mode);
        _kit = kit_map(style.kit);
    }

    // Fills the score in a fixed order: timing first, because beat_time reads it, then the
    // sections and chords that the bar and lead writers look up, and last the lead's copy into the
    // tones and the total length.
    Score compose() {
        _score.bpm = _style.bpm;
        _score.beats_per_bar = _style.beats_per_bar;
        _score.beat_sec = 60.0 / _style.bpm;
        _score.swing = _style.swing;
        // Seconds of silence before beat 0.
        _score.start = 1.2;
        plan_sections();
        // The writers called here append tones, drums and lead notes but leave the section list
        // alone, so iterating it by reference stays valid.
        for (const Section& s : _score.sections) {
            for (int b = 0; b < s.bars; ++b) compose_bar(s, s.bar0 + b, b);
            // The outro gets no lead phrase because compose_ending writes its closing note. The
            // intro is handled on the next line, since it needs at least four bars to hold a
            // phrase.
            if (s.kind != SectionKind::Outro && s.kind != SectionKind::Intro) compose_lead(s);
            if (s.kind == SectionKind::Intro && s.bars >= 4) compose_lead(s);
        }
        compose_ending();
        // Puts the lead in time order. The tone and drum lists are left in the order they were
        // composed, part by part, so a reader must not assume that they are sorted by time.
        std::sort(_score.lead.begin(), _score.lead.end(),
                  [](const LeadNote& a, const LeadNote& b) { return a.t < b.t; });
        // The lead exists twice in the score: as LeadNote entries, which keep beats and phrases,
        // and as plain tones on the lead bus. The copy is made here, after the ending, so that the
        // closing note is included.
        for (const LeadNote& n : _score.lead) {
            ToneEvent e;
            e.t = n.t, e.dur = n.dur, e.midi = n.midi, e.vel = n.vel, e.timbre = _style.lead_timbre,
            e.bus = Bus::Lead;
            e.pan = 0.05f;
            _score.tones.push_back(e);
        }
        // Finds when the last sound stops. Drum events are given no duration here, so each counts
        // as 0.3 seconds.
        double end = 0.0;
        for (const ToneEvent& e : _score.tones) end = std::max(end, e.t + e.dur);
        for (const DrumEvent& d : _score.drums) end = std::max(end, d.t + 0.3);
        _score.last_note_end = end;
        // Three more seconds follow the last note as a tail, so a song whose last note ends at 100
        // seconds is 103 seconds long.
        _score.length = end + 3.0;
        return _score;
    }

  private:
    // The written position within a beat that the swing moves to the fraction `u` of the beat.
    double swung_position(double u) const {
        // The inverse of the bend in beat_time, for events that must fall at an exact fraction of
        // the beat despite the swing. With swing 1/6 the middle moves to 2/3, so asking for 2/3
        // gives 0.5 and asking for 5/6 gives 0.75. Without swing the result is `u` itself.
        const double mid = 0.5 + _style.swing;
        return u < mid ? u / mid * 0.5 : 0.5 + (u - mid) / (1.0 - mid) * 0.5;
    }

    // Turns a scale index into a pitch, seven indices to the octave and negative ones going below
    // `base`. In major, index 9 is two degrees into the next octave, base + 16, and index -1 is
    // base - 1.
    int degree_pitch(int idx, int base) const {
        return base + 12 * floor_div(idx, 7) + _scale[floor_mod(idx, 7)];
    }

    // Lays out the form: a four-bar intro, a body taken from a repeating cycle, and a four-bar
    // outro.
    void plan_sections() {
        const double bar_sec = _score.beat_sec * _style.beats_per_bar;
        // Rounds the song to whole four-bar phrases. At 120 bpm in four, a bar lasts 2 seconds, so
        // a target of 90 seconds is 45 bars and becomes 44.
        int total = static_cast<int>(std::lround(_style.target_seconds / bar_sec / 4.0)) * 4;
        // 28 bars is the intro, one verse, one chorus, one break and the outro: 4 + 8 + 8 + 4 + 4.
        total = std::max(total, 28);
        struct Plan {
            SectionKind kind;
            int bars;
            float intensity;
        };
        std::vector<Plan> plan;
        plan.push_back({SectionKind::Intro, 4, 0.3f});
        const Plan cycle[] = {{SectionKind::Verse, 8, 0.55f}, {SectionKind::Chorus, 8, 0.8f},
                              {SectionKind::Break, 4, 0.35f}, {SectionKind::Verse, 8, 0.6f},
                              {SectionKind::Climax, 8, 1.0f}, {SectionKind::Chorus, 8, 0.85f},
                              {SectionKind::Break, 4, 0.4f},  {SectionKind::Climax, 8, 1.0f}};
        // Counts the bars planned so far, the intro included. `body` is therefore the bar where
        // the outro must begin, not the length of the middle part.
        int used = 4;
        const int body = total - 4;
        for (int i = 0; used < body; ++i) {
            Plan p = cycle[i % 8];
            // Cuts the last section to the room left. With 32 bars in total the body ends at bar
            // 28, and the second verse, starting at bar 24, gets four bars instead of eight. All
            // lengths are multiples of four, so the cut still leaves whole phrases for the lead.
            p.bars = std::min(p.bars, body - used);
            if (p.bars < 4) break;
            plan.push_back(p);
            used += p.bars;
        }
        plan.push_back({SectionKind::Outro, 4, 0.4f});
        int bar = 0;
        for (const Plan& p : plan) {
            Section s;
            s.kind = p.kind, s.bar0 = bar, s.bars = p.bars, s.intensity = p.intensity;
            // Both ends come from the same beat conversion, so one section ends exactly when the
            // next begins.
            s.t0 = _score.beat_time(bar * _style.beats_per_bar);
            s.t1 = _score.beat_time((bar + p.bars) * _style.beats_per_bar);
            _score.sections.push_back(s);
            bar += p.bars;
        }
        _score.bar_chord_root.assign(bar, 0);
        // The progression runs through the whole song without restarting at sections. The stored
        // values are scale degrees counted from 0, not pitches. `prog_len` must not be zero.
        for (int b = 0; b < bar; ++b) _score.bar_chord_root[b] = _style.progression[b % _style.prog_len];
    }

    // Outside the song the answer is degree 0, the home chord, so a caller may ask for the
    // following bar without checking the range.
    int chord_of_bar(int bar) const {
        if (bar < 0 || bar >= static_cast<int>(_score.bar_chord_root.size())) return 0;
        return _score.bar_chord_root[bar];
    }

    // Chord tones (scale indices) of a degree.
    std::vector<int> chord_indices(int degree) const {
        // Stacks every second scale step on the degree. The indices can pass 6, as in 5, 7, 9 for
        // degree 5; degree_pitch carries them into the next octave.
        std::vector<int> c = {degree, degree + 2, degree + 4};
        if (_style.sevenths) c.push_back(degree + 6);
        return c;
    }

    // Moves each chord tone by octaves into the twelve semitones from `low` up and sorts them, so
    // successive chords stay in one register instead of jumping with their roots. With a major
    // scale, root 48 and low 62, the home chord 60, 64, 67 becomes 64, 67, 72. The first entry is
    // thus the lowest tone, not always the chord's root.
    std::vector<int> voicing(int degree, int low) {
        std::vector<int> pitches;
        for (int idx : chord_indices(degree)) {
            int p = degree_pitch(idx, _style.root + 12);
            while (p < low) p += 12;
            while (p >= low + 12) p -= 12;
            pitches.push_back(p);
        }
        std::sort(pitches.begin(), pitches.end());
        return pitches;
    }

    // Places a tone given in beats. Both ends go through beat_time, so swing changes the length
    // too: with swing 0.1 an eighth on the beat lasts 0.6 of a beat and the one after it 0.4.
    void add_tone(Bus bus, Timbre timbre, double beat, double beats, double midi, float vel, float pan) {
        ToneEvent e;
        e.t = _score.beat_time(beat);
        e.dur = _score.beat_time(beat + beats) - e.t;
        e.midi = midi, e.vel = vel, e.pan = pan, e.timbre = timbre, e.bus = bus;
        _score.tones.push_back(e);
    }

    // Places a drum hit. The role sets gain, pan and lift, and the kit chooses the sound for that
    // role. `sound` replaces only the sound, which lets a closed hat be played with the place and
    // level of percussion.
    void add_drum(DrumRole role, double beat, float vel, double pitch = 45.0,
                  std::optional<Drum> sound = std::nullopt) {
        Drum d = _kit.kick;
        switch (role) {
            case DrumRole::Kick:
                d = _kit.kick;
                break;
            case DrumRole::Snare:
                d = _kit.snare;
                break;
            case DrumRole::Hat:
                d = _kit.hat;
                break;
            case DrumRole::OpenHat:
                d = _kit.open_hat;
                break;
            case DrumRole::Crash:
                d = _kit.crash;
                break;
            case DrumRole::Tom:
                d = _kit.tom;
                break;
            case DrumRole::Perc:
                d = _kit.perc;
                break;
            case DrumRole::Ride:
                d = _kit.ride;
                break;
        }
        if (sound) d = *sound;
        DrumEvent e;
        e.t = _score.beat_time(beat);
        // The top tier's cymbals and percussion ride on top of the mix, where the hands can follow them.
        const bool bright = role == DrumRole::Hat || role == DrumRole::OpenHat || role == DrumRole::Ride ||
                            role == DrumRole::Perc;
        const float lift = _top_tier && bright ? 1.6f : 1.0f;
        e.drum = d, e.role = role, e.vel = vel * role_gain(role) * lift, e.pan = role_pan(role),
        e.beat = beat;
        e.pitch = pitch;
        // Tuned drums follow the key and ignore the caller's pitch. Timpani play the root in the
        // kick role and root - 5, the fifth of the key an octave down, in the tom role.
        if (d == Drum::Timpani)
            e.pitch = role == DrumRole::Tom ? _style.root + 7 - 12 : _style.root - 12 + 12;
        if (d == Drum::Taiko || d == Drum::KickChip) e.pitch = _style.root;
        _score.drums.push_back(e);
    }

    // Writes all parts but the lead for one bar. `bar` counts from the start of the song and fixes
    // the time and the chord; `bar_in_section` decides on fills, crashes and where a break's kick
    // returns.
    void compose_bar(const Section& s, int bar, int bar_in_section) {
        const int bpb = _style.beats_per_bar;
        const double b0 = static_cast<double>(bar) * bpb;
        // Reduces the intensity to the three pattern levels. With the planned values, intro,
        // breaks and outro get level 0, verses and choruses level 1, and the climax, at 1.0, is
        // the one section at level 2.
        const int level = s.intensity < 0.5f ? 0 : s.intensity < 0.9f ? 1 : 2;
        const bool last_bar = bar_in_section == s.bars - 1;
        const bool outro = s.kind == SectionKind::Outro;
        if (outro && bar_in_section >= 2) return;  // the ending is written by compose_ending
        // Drums.
        const int steps = bpb * 4;
        // A fill takes the last beat of a section to lead into the next one. Intro and outro go
        // without, and so do the swing and ambient styles.
        const bool fill = last_bar && s.kind != SectionKind::Intro && !outro &&
                          _style.drums != DrumStyle::Swing && _style.drums != DrumStyle::Ambient;
        // The slow song of the top tier picks up its pace in its choruses and its climax: the hats
        // roll on sixteenth-note triplets, which its shuffle's off-beats already fall on.
        const bool triplet_roll =
            _top_tier && _style.bpm < 120 && (level == 2 || s.kind == SectionKind::Chorus) && !outro;
        for (const RolePattern& rp : drum_patterns(_style.drums)) {
            const char* pat = rp.level[level];
            const int len = static_cast<int>(std::strlen(pat));
            // An empty text means silence, and skipping it here also keeps the `st % len` below
            // from dividing by zero. While the triplet roll plays, the hat pattern is left out
            // because the roll takes its place.
            if (len == 0 || (triplet_roll && rp.role == DrumRole::Hat)) continue;
            // A break drops its kick until its last bar, where the kick's return announces the
            // next section.
            if (s.kind == SectionKind::Break && rp.role == DrumRole::Kick && bar_in_section < s.bars - 1)
                continue;
            for (int st = 0; st < steps; ++st) {
                char c = pat[st % len];
                if (c == '.') continue;
                // Clears the last four sixteenths for the fill. The hat goes on through it and
                // keeps the pulse.
                if (fill && st >= steps - 4 && rp.role != DrumRole::Hat) continue;
                float vel = c == 'X' ? 1.0f : c == 'x' ? 0.85f : 0.4f;
                // The top tier's cymbal ghosts are played, not only felt: the hands follow them.
                if (_top_tier && c == 'o' && (rp.role == DrumRole::Hat || rp.role == DrumRole::Ride))
                    vel = 0.65f;
                // Hat strokes between the eighths are softer, so the line has a pulse: a plain hit
                // falls from 0.85 to about 0.6.
                if (rp.role == DrumRole::Hat && st % 2 == 1) vel *= 0.7f;
                add_drum(rp.role, b0 + st * 0.25, vel);
            }
        }
        // The top tier keeps a cymbal going on eighths, on sixteenths at full strength, also in
        // the styles whose own patterns leave it out.
        if (_top_tier && level >= 1 && !outro) {
            // Looks at the text of the current level rather than the mere presence of the role,
            // because a style may list a hat that is silent at this level.
            bool has_hat = false;
            for (const RolePattern& rp : drum_patterns(_style.drums))
                has_hat |= rp.role == DrumRole::Hat && std::strlen(rp.level[level]) > 0;
            // The substitute hat is accented by position: 0.85 on the beat, 0.7 halfway through
            // it, and 0.5 on the sixteenths between, which are reached only at level 2.
            if (!has_hat)
                for (int st = 0; st < steps; st += level == 2 ? 1 : 2)
                    add_drum(DrumRole::Hat, b0 + st * 0.25, st % 2 ? 0.5f : st % 4 ? 0.7f : 0.85f);
            // A slow song climbs on sixteenths: a second closed hat, on the other side, plays the
            // steps between the first one's eighths.
            if (_style.bpm < 120 && !triplet_roll)
                for (int st = 1; st < steps; st += 2)
                    add_drum(DrumRole::Perc, b0 + st * 0.25, st % 4 == 3 ? 0.9f : 0.8f, 45.0,
                             Drum::HatClosed);
        }
        // Six strokes per beat, with the beat and the third of the beat accented. Their positions
        // pass through swung_position first so that beat_time puts them back evenly: with swing
        // 1/6 the fifth stroke, due at 2/3, is written at 0.5 and swung to 2/3. Writing k / 6.0
        // directly would make the roll uneven.
        if (triplet_roll)
            for (int k = 0; k < bpb * 6; ++k)
                add_drum(DrumRole::Perc, b0 + k / 6 + swung_position((k % 6) / 6.0),
                         k % 6 == 0   ? 1.4f
                         : k % 3 == 0 ? 1.3f
                                      : 1.2f,
                         45.0, Drum::HatClosed);
        // Four sixteenths on the last beat, growing from 0.55 to 0.91 while the requested pitch
        // falls three semitones at a time, from root + 12 to root + 3. The war and orchestral kits
        // play it on toms, the others on the snare role.
        if (fill) {
            DrumRole fr =
                (_style.kit == Kit::War || _style.kit == Kit::Orchestral) ? DrumRole::Tom : DrumRole::Snare;
            for (int k = 0; k < 4; ++k)
                add_drum(fr, b0 + bpb - 1 + k * 0.25, 0.55f + 0.12f * k, _style.root + 12 - 3 * k);
        }
        // A crash opens verses, choruses and climaxes. The other sections lie below the threshold
        // and begin without one.
        if (bar_in_section == 0 && s.intensity >= 0.55f) add_drum(DrumRole::Crash, b0, 0.9f);
        // Every step draws a number whether or not it adds a hit, so the glitch extra also shifts
        // the random choices made later in the song, the lead's included.
        if (_style.extra == Extra::Glitch && level == 2) {
            for (int st = 0; st < steps; ++st)
                if (_rng.randf() < 0.12) add_drum(DrumRole::Perc, b0 + st * 0.25, 0.5f);
        }

        // Harmony.
        const int deg = chord_of_bar(bar);
        // The bass needs the coming chord for its walking line, which leads into it.
        const int next_deg = chord_of_bar(bar + 1);
        compose_bass(s, b0, deg, next_deg, level);
        compose_chords(s, b0, deg, level, bar);
        if (_style.arp && s.intensity >= 0.55f) compose_arp(b0, deg, level);
    }

    // Writes one bar of bass. Note positions are in beats from the bar line, and most lengths stop
    // slightly short so that repeated notes are struck again instead of running together.
    void compose_bass(const Section& s, double b0, int deg, int next_deg, int level) {
        const int bpb = _style.beats_per_bar;
        const Timbre tb = _style.bass_timbre;
        int root = degree_pitch(deg, _style.root);
        // Roots more than a fifth above the key drop an octave, which keeps the line low. In major
        // with root 36, degree 5 would be 45 and is played as 33.
        if (root > _style.root + 7) root -= 12;
        // Moves the fifth and the third by the same octave as the root, so they stay above it. In
        // that example the fifth goes from 52 to 40, seven semitones over 33.
        const int fifth = degree_pitch(deg + 4, _style.root) - (degree_pitch(deg, _style.root) - root);
        const int third = degree_pitch(deg + 2, _style.root) - (degree_pitch(deg, _style.root) - root);
        const float v = 0.75f + 0.1f * level;
        auto note = [&](double beat, double beats, int midi, float vel) {
            add_tone(Bus::Bass, tb, b0 + beat, beats, midi, vel, 0.0f);
        };
        // The intro holds one soft root per bar in place of the style's figure. Sub and pedal
        // basses keep their own patterns.
        if (s.kind == SectionKind::Intro && level == 0 && _style.bass != BassStyle::Sub &&
            _style.bass != BassStyle::Pedal) {
            note(0, bpb * 0.95, root, v * 0.8f);
            return;
        }
        switch (_style.bass) {
            case BassStyle::Roots:
                if (level < 2)
                    note(0, bpb * 0.95, root, v);
                else {
                    note(0, 1.9, root, v);
                    // The lower bound keeps the second note a full beat long in short bars: 1.9
                    // beats in a four-beat bar, but 1.0 instead of 0.9 in a three-beat one.
                    note(2, std::max(1.0, bpb - 2.1), fifth, v * 0.9f);
                }
                break;
            case BassStyle::Eighths:
                for (int k = 0; k < bpb * 2; ++k) note(k * 0.5, 0.42, root, (k % 2 == 0 ? v : v * 0.8f));
                break;
            case BassStyle::Octaves:
                for (int k = 0; k < bpb * 2; ++k)
                    note(k * 0.5, 0.42, root + (k % 2) * 12, (k % 2 == 0 ? v : v * 0.85f));
                break;
            case BassStyle::Walking: {
                int next_root = degree_pitch(next_deg, _style.root);
                if (next_root > _style.root + 7) next_root -= 12;
                // Root, third and fifth, then a note one semitone above or below the next bar's
                // root, so that a four-beat bar slides into the coming chord. The side is drawn
                // afresh for each bar.
                const int line[4] = {root, third, fifth, next_root + ((_rng.randi() & 1) ? 1 : -1)};
                for (int k = 0; k < bpb; ++k) note(k, 0.9, line[k % 4], v * (k == 0 ? 1.0f : 0.85f));
                break;
            }
            case BassStyle::Arp: {
                const int seq[4] = {root, fifth, root + 12, fifth};
                for (int k = 0; k < bpb * 2; ++k)
                    note(k * 0.5, 0.4, seq[k % 4], v * (k % 2 == 0 ? 1.0f : 0.8f));
                break;
            }
            case BassStyle::OomPah:
                // `b0 / bpb` is the bar number in the song: even bars take the root and odd bars
                // the fifth an octave lower. The later beats are left to the chords.
                note(0, 0.9, (static_cast<int>(b0) / bpb) % 2 ? fifth - 12 : root, v);
                break;
            case BassStyle::Sub:
                if (level < 2)
                    note(0, bpb * 0.96, root, v);
                else {
                    note(0, 1.4, root, v);
                    note(1.5, 1.4, root, v * 0.9f);
                    note(3.0, std::max(0.5, bpb - 3.1), root + 12 * (bpb > 3 ? 0 : 0), v * 0.85f);
                }
                break;
            case BassStyle::Acid: {
                // The figure is drawn once and kept for the whole song, so the line is
                // recognisable while its root follows the chords. 0 is a rest, 1 the root and 2
                // the root an octave up. The steps on the beat are raised to at least 1, so the
                // pulse is never lost.
                if (_acid.empty()) {
                    for (int k = 0; k < bpb * 4; ++k) {
                        int cell = _rng.randf() < 0.72 ? 1 + (_rng.randf() < 0.28 ? 1 : 0) : 0;
                        _acid.push_back(k % 4 == 0 ? std::max(cell, 1) : cell);
                    }
                }
                for (int k = 0; k < bpb * 4; ++k) {
                    // At low strength the sixteenths between the eighths are left out, which thins
                    // the same figure instead of changing it.
                    if (_acid[k] == 0 || (level == 0 && k % 2 == 1)) continue;
                    note(k * 0.25, 0.22, root + (_acid[k] == 2 ? 12 : 0), v * (k % 4 == 0 ? 1.0f : 0.7f));
                }
                break;
            }
            case BassStyle::Syncopated: {
                const double pos[] = {0, 0.75, 1.5, 2.5, 3.0, 3.5};
                const int offs[] = {0, 0, 12, 0, 7, 10};
                for (int k = 0; k < 6; ++k)
                    if (pos[k] < bpb)
                        note(pos[k], 0.4, k == 4 ? fifth : root + (offs[k] == 12 ? 12 : 0),
                             v * (k == 0 ? 1.0f : 0.8f));
                break;
            }
            case BassStyle::Pedal: {
                // Holds the root of the key, alternating with its fifth, whatever chord the other
                // parts play; that clash is what makes it a pedal.
                const int tonic = _style.root;
                for (int k = 0; k < bpb; ++k)
                    note(k, 0.85, k % 2 == 0 ? tonic : tonic + 7, v * (k == 0 ? 1.0f : 0.8f));
                break;
            }
            case BassStyle::Gallop: {
                for (int k = 0; k < bpb; ++k) {
                    note(k, 0.45, root, v);
                    if (level >= 1) {
                        note(k + 0.5, 0.22, root, v * 0.75f);
                        note(k + 0.75, 0.22, root, v * 0.75f);
                    }
                }
                break;
            }
        }
    }

    // Writes one bar of accompaniment from a single voicing of the bar's chord, with the style
    // choosing the rhythm. The level mainly raises the volume, from 0.42 to 0.58.
    void compose_chords(const Section& s, double b0, int deg, int level, int bar) {
        const int bpb = _style.beats_per_bar;
        const Timbre tc = _style.chord_timbre;
        const std::vector<int> v = voicing(deg, _style.root + 14);
        const float base = 0.42f + 0.08f * level;
        // Plays all tones of the voicing, spread across the stereo field from -0.25 for the lowest
        // to 0.25 for the highest. `strum` delays each tone behind the one below it, in beats.
        auto chord = [&](double beat, double beats, float vel, double strum = 0.0) {
            for (size_t i = 0; i < v.size(); ++i) {
                float pan = (static_cast<float>(i) / std::max<size_t>(1, v.size() - 1) - 0.5f) * 0.5f;
                add_tone(Bus::Chords, tc, b0 + beat + strum * i, beats, v[i], vel, pan);
            }
        };
        switch (_style.comp) {
            case CompStyle::Pad:
            case CompStyle::Sustain:
                chord(0, bpb * 0.98, base);
                if (_style.comp == CompStyle::Sustain && level == 2)
                    add_tone(Bus::Chords, tc, b0, bpb * 0.98, v[0] + 12, base * 0.8f, 0.2f);
                break;
            case CompStyle::Stabs:
                for (int k = 0; k < bpb; ++k) chord(k + 0.5, 0.22, base);
                break;
            case CompStyle::Arpeggio: {
                std::vector<int> tones = v;
                tones.push_back(v[0] + 12);
                // From 150 bpm the figure runs in eighths instead of sixteenths, so fast songs do
                // not become a blur.
                const int per = _style.bpm >= 150 ? 2 : 4;
                for (int k = 0; k < bpb * per; ++k) {
                    int i = k % static_cast<int>(tones.size());
                    // Every second pass runs downward. With four tones the order is 0 1 2 3 3 2 1
                    // 0, so the outer tones sound twice at each turn.
                    if ((k / static_cast<int>(tones.size())) % 2 == 1)
                        i = static_cast<int>(tones.size()) - 1 - i;
                    add_tone(Bus::Chords, tc, b0 + k * (1.0 / per), 0.9 / per, tones[i], base * 0.8f,
                             (k % 2 ? 0.25f : -0.25f));
                }
                break;
            }
            case CompStyle::JazzComp: {
                // Three comping rhythms, one drawn for each bar; -1 marks a slot with no chord.
                const double rhythms[3][3] = {{0.0, 1.5, -1}, {0.5, 2.5, -1}, {0.0, 2.0, 3.5}};
                const double* r = rhythms[_rng.randi() % 3];
                for (int k = 0; k < 3; ++k)
                    if (r[k] >= 0.0) chord(r[k], 0.6, base * 0.9f);
                break;
            }
            case CompStyle::Waltz:
                // The lowest tone an octave down takes the first beat alone, and short chords fill
                // the remaining beats.
                add_tone(Bus::Chords, tc, b0, 0.9, v[0] - 12, base, 0.0f);
                for (int k = 1; k < bpb; ++k) chord(k, 0.45, base * 0.85f);
                break;
            case CompStyle::Strum: {
                // Positions past the end of the bar are skipped. The strum is meant in seconds, 12
                // milliseconds per string, and dividing by the beat length gives the beats that
                // `chord` expects, so its speed does not follow the tempo.
                const double pos[] = {0, 1.5, 2.5, 3.0};
                for (double p : pos)
                    if (p < bpb)
                        chord(p, p == 0 ? 1.4 : 0.9, base * (p == 0 ? 1.0f : 0.8f), 0.012 / _score.beat_sec);
                break;
            }
            case CompStyle::Pulse8:
                // Pulsing chords sit under the lead and the drums, not on top of them.
                for (int k = 0; k < bpb * 2; ++k) chord(k * 0.5, 0.4, base * (k % 2 ? 0.5f : 0.62f));
                break;
            case CompStyle::Piano: {
                // With a kick on every beat the chords go between the beats; otherwise one falls
                // on the downbeat and a longer one follows at 1.5.
                if (_style.drums == DrumStyle::FourFloor) {
                    for (int k = 0; k < bpb; ++k) chord(k + 0.5, 0.4, base);
                } else {
                    chord(0, 1.4, base);
                    chord(1.5, 2.0, base * 0.85f);
                }
                break;
            }
        }
        (void)s;
        (void)bar;
    }

    // A broken chord about an octave above the accompaniment, its notes alternating between the
    // two sides.
    void compose_arp(double b0, int deg, int level) {
        const int bpb = _style.beats_per_bar;
        std::vector<int> v = voicing(deg, _style.root + 26);
        v.push_back(v[0] + 12);
        const int per = _style.bpm >= 140 ? 2 : (level == 2 ? 4 : 2);
        const int n = static_cast<int>(v.size());
        for (int k = 0; k < bpb * per; ++k) {
            // Steps through the tones by twos and shifts every third note up by one, which gives 0
            // 2 1 2 0 3 with four tones. That pattern is six notes long, so it moves against the
            // beat instead of repeating with it.
            int i = (k * 2) % n;
            if (k % 3 == 2) i = (i + 1) % n;
            add_tone(Bus::Arp, _style.arp_timbre, b0 + k * (1.0 / per), 0.8 / per, v[i],
                     0.35f + 0.05f * level, (k % 2 ? 0.45f : -0.45f));
        }
    }

    // One note of a phrase: where it starts, counted in beats from the start of the phrase, and
    // its written length in beats.
    struct Cell {
        double start, len;
    };

    // A tune that can return: rhythm and pitches for the even phrases of a section (a) and for the
    // odd ones (b). The pitches are empty until a phrase has been sung once.
    struct Motif {
        std::vector<Cell> rhythm_a, rhythm_b;
        std::vector<int> pitches_a, pitches_b;  // scale indices, as first sung
    };

    // The written rhythm of one four-bar phrase at a density.
    std::vector<Cell> phrase_rhythm(int density) {
        // Building blocks by density, from sparse to busy. Each list holds note lengths in beats,
        // and a negative one is a rest of that length. An entry that appears twice is chosen twice
        // as often.
        static const std::vector<std::vector<double>> CELLS[4] = {
            {{2.0}, {1.0}, {1.5, 0.5}, {-1.0}, {2.0}},
            {{1.0}, {0.5, 0.5}, {0.75, 0.25}, {1.5, 0.5}, {1.0}},
            {{0.5, 0.5}, {0.25, 0.25, 0.5}, {0.5, 0.25, 0.25}, {0.75, 0.25}, {1.0}},
            {{0.25, 0.25, 0.25, 0.25},
             {0.25, 0.25, 0.5},
             {0.5, 0.25, 0.25},
             {0.5, 0.5},
             {0.25, 0.25, 0.25, 0.25}},
        };
        // Syncopations: three-sixteenth groups across the beat, notes struck just before or after
        // it, a long note tied over the beat between two short ones.
        static const std::vector<std::vector<double>> OFFBEAT = {
            {0.75, 0.75, 0.5}, {-0.25, 0.25, 0.5},      {0.5, 1.0, 0.5},
            {0.25, 0.5, 0.25}, {-0.5, 0.5, 0.25, 0.75},
        };
        const int bpb = _style.beats_per_bar;
        const double total = 4.0 * bpb;
        // The last two beats are kept for the closing note, 1.5 beats long, and a half-beat
        // breath. In four that is 14 beats of cells, then a note from 14 to 15.5.
        const double end_body = total - 2.0;
        std::vector<Cell> out;
        double pos = 0.0;
        while (pos < end_body - 1e-9) {
            int d = density;
            // Now and then a cell comes from the next sparser set, so that a phrase is not equally
            // busy throughout.
            if (d > 0 && _rng.randf() < 0.3) d -= 1;
            // The top tier's leads play against the beat about every other cell.
            const bool offbeat = _top_tier && density >= 2 && _rng.randf() < 0.45;
            const auto& set = offbeat ? OFFBEAT : CELLS[d];
            const auto& cell = set[_rng.randi() % set.size()];
            double span = 0.0;
            for (double l : cell) span += std::fabs(l);
            // A cell that does not fit is replaced by one note filling the gap: at beat 13 of a
            // 14-beat body, a two-beat cell becomes a single one-beat note.
            if (pos + span > end_body + 1e-9) {
                out.push_back({pos, end_body - pos});
                pos = end_body;
                break;
            }
            // A whole cell is sometimes silenced but still takes up its time. The first cell is
            // exempt, so a phrase is not delayed by a random rest at its start.
            bool rest = (pos > 0.0 && _rng.randf() < 0.07);
            double p = pos;
            for (double l : cell) {
                if (l > 0 && !rest) out.push_back({p, l});
                p += std::fabs(l);
            }
            pos += span;
        }
        out.push_back({end_body, 1.5});
        return out;
    }

    // Finds the chord tone closest to a scale index, trying five octaves of each tone. On a tie
    // the tone tried first wins: for index 3 over degree 0 both 2 and 4 are one step away, and the
    // result is 2.
    int nearest_chord_index(int idx, int degree) const {
        int best = idx, best_d = 99;
        for (int c : chord_indices(degree)) {
            for (int oct = -2; oct <= 2; ++oct) {
                int cand = c + 7 * oct;
                int d = std::abs(cand - idx);
                if (d < best_d) best_d = d, best = cand;
            }
        }
        return best;
    }

    // Sings one section in four-bar phrases. A returning verse, chorus or climax takes rhythm and
    // pitches from _motifs; otherwise the line is a random walk from the last index sung, fitted
    // to the chords.
    void compose_lead(const Section& s) {
        const int bpb = _style.beats_per_bar;
        int offset = 0;
        switch (s.kind) {
            case SectionKind::Intro:
                offset = -2;
                break;
            case SectionKind::Verse:
                offset = -1;
                break;
            case SectionKind::Chorus:
                offset = 0;
                break;
            case SectionKind::Break:
                offset = -1;
                break;
            case SectionKind::Climax:
                offset = 1;
                break;
            case SectionKind::Outro:
                offset = -2;
                break;
        }
        // The section shifts the style's density, so a climax is busier than a verse. The clamp
        // keeps the value a valid index into the cell sets.
        int density = std::clamp(_style.lead_density + offset, 0, 3);
        if (_style.bpm >= 150 && density == 3) density = 2;
        const int lead_base = _style.root + 24;
        // Sections of one kind sing the same tune each time they come back (the hook returns);
        // only the intro and the breaks improvise afresh.
        const int key = static_cast<int>(s.kind) * 4 + density;
        const bool reusable =
            s.kind == SectionKind::Verse || s.kind == SectionKind::Chorus || s.kind == SectionKind::Climax;
        auto found = _motifs.find(key);
        const bool reuse = reusable && found != _motifs.end();
        // The braces matter: they make the two rhythms draw from the generator in a fixed order, a
        // then b. The motif is a copy, so what is learned below is lost unless it is stored at the
        // end.
        Motif motif = reuse ? found->second : Motif{phrase_rhythm(density), phrase_rhythm(density), {}, {}};
        int phrases = s.bars / 4;
        int first = 0;
        if (s.kind == SectionKind::Intro) first = phrases - 1;  // only the last phrase of the intro sings
        for (int ph = first; ph < phrases; ++ph) {
            const bool b_side = ph % 2 == 1;
            const std::vector<Cell>& rhythm = b_side ? motif.rhythm_b : motif.rhythm_a;
            // Refers into the local motif, so filling it below completes the tune that is saved
            // after the last phrase.
            std::vector<int>& stored = b_side ? motif.pitches_b : motif.pitches_a;
            const double pb0 = static_cast<double>(s.bar0 + ph * 4) * bpb;
            // The last phrase of a section varies its ending so repeats do not feel looped.
            const bool last_phrase = ph == phrases - 1 && phrases > 2;
            std::vector<int> pitches;
            for (size_t i = 0; i < rhythm.size(); ++i) {
                const Cell& c = rhythm[i];
                const double beat = pb0 + c.start;
                // The harmony of a note is that of the bar where it starts, even if it is held
                // into the next. The small addition keeps a note on the bar line from being
                // counted in the bar before through rounding.
                const int bar = static_cast<int>(std::floor(beat / bpb + 1e-9));
                const int deg = chord_of_bar(bar);
                // Notes on a beat, and notes at least a beat long, stand out enough to need a
                // chord tone; short ones between beats may be passing notes.
                const bool strong = std::fabs(c.start - std::round(c.start)) < 1e-9 || c.len >= 1.0;
                int idx;
                if (i < stored.size() && !(last_phrase && i + 3 >= rhythm.size())) {
                    idx = stored[i];
                } else {
                    // Repeated entries weight the choice: six of the eleven move by a single step,
                    // so leaps are rare.
                    int step_choices[] = {-2, -1, -1, 0, 1, 1, 2, 1, -1, 3, -3};
                    int step = step_choices[_rng.randi() % 11];
                    idx = _idx + step;
                    // Near the edges of the range the walk is turned back by two to four steps, so
                    // the melody does not stick to its highest or lowest note.
                    if (idx > 11) idx -= 2 + static_cast<int>(_rng.randi() % 3);
                    if (idx < -2) idx += 2 + static_cast<int>(_rng.randi() % 3);
                }
                // This also applies to remembered pitches, so a returning tune bends to the chords
                // now beneath it. The closing note of a phrase gets the same treatment even when
                // it is weak.
                if (strong) idx = nearest_chord_index(idx, deg);
                if (i + 1 == rhythm.size()) idx = nearest_chord_index(idx, deg);
                idx = std::clamp(idx, -3, 12);
                // Carried into the next phrase and section, so a new phrase sets off from where
                // the last one stopped; the ending uses it as well.
                _idx = idx;
                pitches.push_back(idx);
                LeadNote n;
                n.beat = beat;
                n.beats = c.len;
                n.t = _score.beat_time(beat);
                // Long notes are held almost to their full length whatever the style's gate, so
                // that a short gate does not cut phrase endings off.
                double gate = c.len >= 1.5 ? 0.95 : _style.lead_gate;
                n.dur = _score.beat_time(beat + c.len * gate) - n.t;
                n.midi = degree_pitch(idx, lead_base);
                n.vel = strong ? 0.85f : 0.72f;
                n.phrase = _phrase_counter;
                n.phrase_end = i + 1 == rhythm.size();
                _score.lead.push_back(n);
            }
            // Only the first singing is remembered, after its pitches were fitted to the chords;
            // later phrases leave the stored tune alone.
            if (stored.empty()) stored = pitches;
            ++_phrase_counter;
        }
        // Saved under the section's key the first time only. Intros and breaks are not kept.
        if (reusable && !reuse) _motifs[key] = motif;
    }

    // Writes the final chord on the third bar of the outro, where compose_bar stops. Every part
    // holds for one and a half bars, on degree 0 whatever the progression. The plan must already
    // exist, since the last section is taken to be the outro.
    void compose_ending() {
        const Section& outro = _score.sections.back();
        const int bpb = _style.beats_per_bar;
        const double b = static_cast<double>(outro.bar0 + 2) * bpb;
        const std::vector<int> v = voicing(_style.progression[0] == 0 ? 0 : 0, _style.root + 14);
        for (size_t i = 0; i < v.size(); ++i)
            add_tone(Bus::Chords, _style.chord_timbre, b, bpb * 1.5, v[i], 0.5f, 0.0f);
        add_tone(Bus::Bass, _style.bass_timbre, b, bpb * 1.5, _style.root, 0.85f, 0.0f);
        add_drum(DrumRole::Kick, b, 1.0f);
        add_drum(DrumRole::Crash, b, 1.0f);
        LeadNote n;
        n.beat = b;
        n.beats = bpb * 1.5;
        n.t = _score.beat_time(b);
        n.dur = _score.beat_time(b + bpb * 1.5) - n.t;
        // Index 7 is the key note an octave above the lead's base. If the melody ended low, below
        // index 3, it is taken an octave lower, so the last step is not a large leap.
        n.midi = degree_pitch(7, _style.root + 24) - 12 * (_idx < 3 ? 1 : 0);
        n.vel = 0.85f;
        n.phrase = _phrase_counter++;
        n.phrase_end = true;
        _score.lead.push_back(n);
    }

    const SongStyle& _style;
    Rng _rng;
    bool _top_tier = false;
    const int* _scale = MAJOR;
    DrumKitMap _kit{};
    Score _score;
    // Scale index of the last lead note, and the starting point of the next. The first phrase sets
    // off from 4, the fifth of the scale.
    int _idx = 4;
    int _phrase_counter = 0;
    // The acid bass figure, one entry per sixteenth of a bar; empty until that bass first plays
    // its own pattern.
    std::vector<int> _acid;
    std::map<int, Motif> _motifs;
};

}  // namespace

// Returns a table of seven semitone offsets with static lifetime, so the caller may keep the
// pointer and must not free it. A value outside the listed modes gives the major scale.
const int* mode_intervals(Mode mode) {
    switch (mode) {
        case Mode::Major:
            return MAJOR;
        case Mode::Minor:
            return MINOR;
        case Mode::Dorian:
            return DORIAN;
        case Mode::Mixolydian:
            return MIXOLYDIAN;
        case Mode::HarmonicMinor:
            return HARMONIC_MINOR;
        case Mode::Phrygian:
            return PHRYGIAN;
        case Mode::Lydian:
            return LYDIAN;
    }
    return MAJOR;
}

// Each call uses a new Composer, so no melody, bass figure or random state passes from one song to
// the next.
Score compose_song(const SongStyle& style, int index) {
    return Composer(style, index).compose();
}

}  // namespace qv::assetgen
