#include "tools/assetgen/chart_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "game/data/note_kind.h"
#include "game/data/palette.h"
#include "platform/core/rng.h"
#include "tools/assetgen/composer.h"

namespace qv::assetgen {
namespace {

const char* const DIFF_KEYS[] = {"EZ", "HD", "IN"};

double round_to(double v, double step) {
    return std::round(v / step) * step;
}

int grid_of(double beat, int bpb) {
    double f = beat - std::floor(beat);
    if (f < 1e-6 || f > 1.0 - 1e-6) {
        long b = std::lround(beat);
        return b % bpb == 0 ? 0 : 1;
    }
    if (std::fabs(f - 0.5) < 1e-6) return 2;
    return 3;
}

struct MelodyStats {
    double lo = 0.0, hi = 0.0;
};

// Where the play screen puts the lines at 1920 x 1080: the middle line rests 745 px down, the other
// slots 120 px above and below it, each 560 px to either side; the HUD's bottom band starts at 846 px.
// The lowest point of a line that carries notes must stay LINE_ROOM_BELOW px under the rest height,
// which leaves a margin above the band after the play's own drift (16 px) and sway (1.5 degrees).
constexpr double LINE_HALF = 560.0;
constexpr double LOW_SLOT_OFFSET = 120.0;
constexpr double LINE_ROOM_BELOW = 846.0 - 745.0 - 24.0 - 16.0 - 15.0 - 6.0;
constexpr double LINE_LIFT_MAX = 150.0;  // how far up a pose may be moved to clear the band
// A trace on the low slot hangs below the touch band's room even from the highest plain lift, and
// flattening the line does not shorten it: such a pose may go this far up.
constexpr double TRACE_LIFT_MAX = 200.0;
// A trace hangs its path, unbowed, from its slot: up to four columns to either side and 46 px down,
// drawn as a band about 10 px thick to either side of the path.
constexpr double TRACE_REACH_X = 4 * 0.2 * 480.0 * 0.9;
constexpr double TRACE_REACH_Y = 46.0 + 10.0;
// The touch layout draws the field at 2/3 (a 1280 x 720 content base, whatever the window) with lines
// 820 px to either side, and its bottom band (hint panel, tilt gauge) starts 40 px under the middle
// line's rest height, lifted 8 px by the window's safe bottom. The hint panel is narrower than a line,
// but a line moved sideways brings any of its points over it, so the whole line counts; it keeps 8 px
// above the band after the drift (16 px on screen) and the sway.
constexpr double TOUCH_SCALE = 720.0 / 1080.0;
constexpr double TOUCH_LINE_HALF = 820.0;
constexpr double SWAY_SIN = 0.02618;  // sin(1.5 degrees)
constexpr double TOUCH_ROOM_BELOW =
    (40.0 - 8.0 - 8.0 - 16.0) / TOUCH_SCALE - TOUCH_LINE_HALF * SWAY_SIN - 6.0;

// Where one layout's bottom band meets a line: the columns it spans, the line's half width there
// (for the bow), the room a carrying line has below its slot's rest height, and a trace's reach down.
struct BandRoom {
    double half, bow_half, room, trace_y;
};
constexpr std::array<BandRoom, 2> BANDS = {{
    {LINE_HALF, LINE_HALF, LINE_ROOM_BELOW, TRACE_REACH_Y},
    {TOUCH_LINE_HALF, TOUCH_LINE_HALF, TOUCH_ROOM_BELOW, 46.0 + 10.0 / TOUCH_SCALE},
}};

struct LinePose {
    double y = 0.0, rot = 0.0, curve = 0.0;
};

// The lowest point of a line of this pose below its slot's rest height, in px (y grows downwards),
// over the band's columns: the line bows by -curve * (1 - (x / bow half)^2) and turns clockwise by
// rot. With traces, their reach counts too.
double lowest_point(const LinePose& p, bool traces, const BandRoom& band) {
    const double r = p.rot * 3.14159265358979323846 / 180.0;
    double low = -1.0e9;
    for (int k = 0; k <= 32; ++k) {
        const double u = -1.0 + k / 16.0;
        const double lx = u * band.half;
        const double f = lx / band.bow_half;
        const double ly = -p.curve * (1.0 - f * f);
        low = std::max(low, p.y + lx * std::sin(r) + ly * std::cos(r));
        if (traces) low = std::max(low, p.y + u * TRACE_REACH_X * std::sin(r) + band.trace_y * std::cos(r));
    }
    return low;
}

// Moves a pose (and the bends played around it, +-bend) up, then flattens it, until every variant
// keeps its lowest point, on the slot `offset` px below the middle, within the room of every layout.
void fit_line_pose(LinePose& pose, LinePose& bend, double offset, bool traces) {
    auto worst = [&](double scale) {  // how far the worst variant reaches past its room
        double over = -1.0e9;
        for (int side = -1; side <= 1; ++side)
            for (const BandRoom& band : BANDS)
                over = std::max(over, lowest_point({pose.y, scale * (pose.rot + side * bend.rot),
                                                    scale * (pose.curve + side * bend.curve)},
                                                   traces, band) +
                                          offset - band.room);
        return over;
    };
    const double over = worst(1.0);
    if (over <= 0.0) return;
    pose.y = std::max(pose.y - over, std::min(pose.y, -(traces ? TRACE_LIFT_MAX : LINE_LIFT_MAX)));
    if (worst(1.0) <= 0.0) return;
    double lo = 0.0, hi = 1.0;  // worst(lo) fits: the pose is lifted past the room when flat
    for (int i = 0; i < 24; ++i) {
        const double mid = 0.5 * (lo + hi);
        (worst(mid) <= 0.0 ? lo : hi) = mid;
    }
    pose.rot *= lo;
    pose.curve *= lo;
    bend.rot *= lo;
    bend.curve *= lo;
}

MelodyStats melody_stats(const std::vector<int>& samples) {
    std::vector<int> v;
    for (int s : samples)
        if (s > 0) v.push_back(s);
    MelodyStats st;
    if (v.size() < 8) return st;
    std::sort(v.begin(), v.end());
    st.lo = v[static_cast<size_t>(v.size() * 0.05)];
    st.hi = v[static_cast<size_t>(v.size() * 0.95)];
    return st;
}

double raw_pitch(const std::vector<int>& samples, double t) {
    if (samples.empty()) return std::numeric_limits<double>::quiet_NaN();
    const long c = std::lround(t / MELODY_STEP);
    double best = std::numeric_limits<double>::quiet_NaN(), best_d = 1e9;
    for (long k = c - 8; k <= c + 8; ++k) {
        if (k < 0 || k >= static_cast<long>(samples.size()) || samples[k] <= 0) continue;
        double d = std::fabs(k * MELODY_STEP - t);
        if (d < 0.4 && d < best_d) best_d = d, best = samples[k];
    }
    return best;
}

}  // namespace

std::vector<int> melody_samples(const Score& score) {
    const size_t n = static_cast<size_t>(std::ceil(score.length / MELODY_STEP)) + 1;
    std::vector<int> out(n, 0);
    for (const LeadNote& note : score.lead) {
        size_t k0 = static_cast<size_t>(std::ceil(note.t / MELODY_STEP - 1e-9));
        for (size_t k = k0; k < n && k * MELODY_STEP < note.t + note.dur; ++k) out[k] = note.midi;
    }
    return out;
}

double melody_lane(const std::vector<int>& samples, double t) {
    const MelodyStats st = melody_stats(samples);
    if (st.hi - st.lo < 3.0) return std::numeric_limits<double>::quiet_NaN();
    const double raw = raw_pitch(samples, t);
    if (std::isnan(raw)) return raw;
    const double u = std::clamp((raw - st.lo) / (st.hi - st.lo), 0.0, 1.0);
    return -0.8 + 1.6 * u;
}

Variant build_melody(const std::vector<int>& samples) {
    VariantDict d;
    d.set("step", MELODY_STEP);
    VariantArray midi;
    midi.reserve(samples.size());
    for (int s : samples) midi.emplace_back(s);
    d.set("midi", Variant(std::move(midi)));
    return Variant(std::move(d));
}

namespace {

// The play screen's column rules at the default note speed on a 1920 x 1080 desktop: a column takes
// a new note only two clear times after its last one ended.
double clear_time(int diff) {
    const double approach[] = {1.75, 1.5, 1.32};
    return 100.0 / (920.0 / (approach[diff] / 1.1));
}

struct Moment {
    double t = 0.0;
    double beat = 0.0;
    int grid = 3;  // 0 downbeat, 1 beat, 2 eighth, 3 sixteenth or finer
    int section = 0;
    float strength = 0.0f;
    float clarity_db = -99.0f;  // how far the attack stands out of the mix
    int lead = -1;              // index into score.lead when the lead sings here
    bool kick = false, snare = false, tom = false, crash = false, hat = false, bass = false, arp = false,
         chord = false;
};

struct Note {
    double t = 0.0;
    NoteKind type = NoteKind::Tap;
    double dur = 0.0;
    int col = 4;
    int target = 4;
    int dir = 1;
    VariantArray path;
    const Moment* m = nullptr;
    int partner = -1;  // the other note of a two-note chord
};

double lane_of(int col) {
    return col == 4 ? 0.0 : (col - 4) / 5.0;
}

class ChartMaker {
  public:
    ChartMaker(const SongStyle& style, int index, const Score& score, const AttackMap& attacks,
               const std::vector<double>& onsets)
        : _style(style), _index(index), _tier(song_tier(index)), _score(score), _onsets(onsets) {
        collect_moments(attacks);
        std::vector<int> v;
        for (const LeadNote& n : score.lead) v.push_back(n.midi);
        std::sort(v.begin(), v.end());
        if (!v.empty()) _lead_lo = v[v.size() / 20], _lead_hi = std::max(v[v.size() * 19 / 20], _lead_lo + 1);
    }

    // Builds the three difficulties, hardest first so the easier ones can keep its lanes.
    void build() {
        for (int diff = 2; diff >= 0; --diff) {
            std::vector<Note> notes;
            for (int attempt = 0; attempt < 6; ++attempt) {
                Rng rng(0xC4A27u + 131u * _index + 17u * diff + 1000u * attempt);
                // An easier difficulty has clearly fewer notes than the one above it.
                notes = select(diff, rng, diff == 2 ? 1.0 : 1.0 - 0.14 * attempt);
                assign_types(diff, notes, rng);
                assign_lanes(diff, notes);
                if (diff == 2 || notes.size() * 5 <= _charts[diff + 1].size() * 4) break;
            }
            _charts[diff] = std::move(notes);
        }
        build_curve();
    }

    Variant difficulty(int diff) {
        const std::vector<Note>& notes = _charts[diff];
        VariantArray arr;
        for (const Note& n : notes) arr.push_back(note_variant(n));
        VariantDict d;
        d.set("name", Variant(diff == 0 ? "EASY" : diff == 1 ? "HARD" : "INSANE"));
        d.set("level", Variant(level_of(diff)));
        d.set("lines", Variant(line_count(diff)));
        d.set("notes", Variant(std::move(arr)));
        Rng rng(0xE7E27u + 131u * _index + 17u * diff);
        d.set("events", Variant(line_events(diff, rng)));
        return Variant(std::move(d));
    }

    const std::vector<int>& curve() const { return _curve; }

  private:
    // --- moments: attacks of the score that the mix lets through ---------------------------------

    void collect_moments(const AttackMap& attacks) {
        const int bpb = _score.beats_per_bar;
        struct Ev {
            double t, beat;
            float strength, db;
            int lead;
            char kind;  // L lead, K kick, S snare, T tom, C crash, H hat, B bass, A arp, P chord
        };
        std::vector<Ev> evs;
        for (size_t i = 0; i < _score.lead.size(); ++i) {
            const LeadNote& n = _score.lead[i];
            float db = -99.0f;
            for (size_t k = 0; k < _score.tones.size(); ++k)
                if (_score.tones[k].bus == Bus::Lead && std::fabs(_score.tones[k].t - n.t) < 1e-6) {
                    db = k < attacks.tone_db.size() ? attacks.tone_db[k] : 0.0f;
                    break;
                }
            evs.push_back({n.t, n.beat, n.vel, db, static_cast<int>(i), 'L'});
        }
        for (size_t i = 0; i < _score.drums.size(); ++i) {
            const DrumEvent& d = _score.drums[i];
            if (d.vel < 0.3f * 0.3f) continue;
            const float db = i < attacks.drum_db.size() ? attacks.drum_db[i] : 0.0f;
            char kind = 'H';
            float k = 0.8f;
            switch (d.role) {
                case DrumRole::Kick:
                    kind = 'K', k = 0.95f;
                    break;
                case DrumRole::Snare:
                    kind = 'S', k = 1.05f;
                    break;
                case DrumRole::Tom:
                    kind = 'T', k = 0.9f;
                    break;
                case DrumRole::Crash:
                    kind = 'C', k = 1.2f;
                    break;
                default:
                    break;
            }
            // Ghost notes are felt, not played; a plain hat, ride or shaker stroke is played.
            if (kind == 'H' ? d.vel < 0.2f : k * d.vel < 0.3f && kind != 'K' && kind != 'S') continue;
            evs.push_back({d.t, d.beat, k * d.vel, db, -1, kind});
        }
        for (size_t i = 0; i < _score.tones.size(); ++i) {
            const ToneEvent& e = _score.tones[i];
            if (e.bus == Bus::Lead || timbre_is_soft(e.timbre)) continue;
            const double beat = (e.t - _score.start) / _score.beat_sec;
            const double grid_beat = std::round(beat * 4.0) / 4.0;
            // Only tones on the written grid: the later strings of a strum are not where it strikes.
            if (std::fabs(_score.beat_time(grid_beat) - e.t) > 0.002) continue;
            const float db = i < attacks.tone_db.size() ? attacks.tone_db[i] : 0.0f;
            const char kind = e.bus == Bus::Arp ? 'A' : e.bus == Bus::Bass ? 'B' : 'P';
            evs.push_back({e.t, grid_beat, kind == 'A' ? 0.4f : kind == 'B' ? 0.45f : 0.35f, db, -1, kind});
        }
        std::sort(evs.begin(), evs.end(), [](const Ev& a, const Ev& b) { return a.t < b.t; });
        std::vector<Moment> raw;
        std::vector<double> energy;
        for (const Ev& e : evs) {
            if (raw.empty() || e.t - raw.back().t >= 0.004) {
                Moment m;
                m.t = e.t, m.beat = e.beat;
                raw.push_back(m);
                energy.push_back(0.0);
            }
            Moment& m = raw.back();
            m.strength = std::max(m.strength, e.strength) + (energy.back() > 0.0 ? 0.15f : 0.0f);
            energy.back() += std::pow(10.0, e.db / 10.0);
            switch (e.kind) {
                case 'L':
                    m.lead = e.lead, m.beat = e.beat;
                    break;
                case 'K':
                    m.kick = true;
                    break;
                case 'S':
                    m.snare = true;
                    break;
                case 'T':
                    m.tom = true;
                    break;
                case 'C':
                    m.crash = true;
                    break;
                case 'H':
                    m.hat = true;
                    break;
                case 'B':
                    m.bass = true;
                    break;
                case 'A':
                    m.arp = true;
                    break;
                default:
                    m.chord = true;
                    break;
            }
        }
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i].clarity_db = static_cast<float>(10.0 * std::log10(energy[i] + 1e-12));
        for (size_t i = 0; i < raw.size(); ++i) {
            Moment& m = raw[i];
            // Two attacks closer than a listener can part are one: keep only the clearer of a flam.
            bool masked = false;
            for (size_t j = i; j-- > 0 && raw[i].t - raw[j].t < FLAM_SEC;)
                masked |= raw[j].clarity_db >= m.clarity_db;
            for (size_t j = i + 1; j < raw.size() && raw[j].t - raw[i].t < FLAM_SEC; ++j)
                masked |= raw[j].clarity_db > m.clarity_db;
            if (masked) continue;
            m.t = round_to(m.t, 0.0001);  // the time as written, so lanes agree with what the game computes
            m.grid = grid_of(std::round(m.beat * 4.0) / 4.0, bpb);
            // A note needs an attack the listener hears: a clear rise over the mix, which the
            // generator's own onset detector also finds within a few milliseconds.
            // A lone cymbal or shaker is a thin sound: it must stand out further to be heard.
            const bool thin = m.hat && !(m.kick || m.snare || m.tom || m.crash || m.lead >= 0 || m.bass ||
                                         m.arp || m.chord);
            if (m.clarity_db < (thin ? THIN_CLARITY_MIN_DB : CLARITY_MIN_DB) || !heard(m.t)) continue;
            m.section = section_of(m.t);
            _moments.push_back(m);
        }
    }

    static constexpr float CLARITY_MIN_DB = 2.0f;
    static constexpr float THIN_CLARITY_MIN_DB = 6.0f;
    static constexpr float STANDOUT_DB = 9.0f;
    static constexpr double FLAM_SEC = 0.03;

    int section_of(double t) const {
        for (size_t i = 0; i < _score.sections.size(); ++i)
            if (t < _score.sections[i].t1 - 1e-6) return static_cast<int>(i);
        return static_cast<int>(_score.sections.size()) - 1;
    }

    bool heard(double t) const {
        auto it = std::lower_bound(_onsets.begin(), _onsets.end(), t - 0.005);
        return it != _onsets.end() && *it <= t + 0.005;
    }

    int line_count(int diff) const {
        static const int LINES[4][3] = {{1, 1, 2}, {1, 2, 3}, {2, 3, 3}, {2, 3, 3}};
        return LINES[_tier][diff];
    }

    bool allowed(NoteKind type, int diff) const {
        if (type == NoteKind::Tap || type == NoteKind::Hold) return true;
        if (type == NoteKind::Drag) return diff > 0 || _tier >= 1;
        if (type == NoteKind::Flick) return diff == 2 || (diff == 1 && _tier >= 1) || _tier >= 2;
        return (diff == 2 && _tier >= 1) || (diff == 1 && _tier >= 2) || _tier >= 3;  // pulse, trace
    }

    bool chords_allowed(int diff) const { return _tier >= 1 && diff >= 1; }
    bool layering_allowed(int diff) const { return (_tier >= 1 && diff == 2) || (_tier >= 2 && diff == 1); }

    // --- which moments become notes -------------------------------------------------------------

    std::vector<Note> select(int diff, Rng& rng, double scale) {
        const double i = _index;
        const int max_grid = diff == 0   ? (_style.bpm < 100 && _tier >= 1 ? 2 : 1)
                             : diff == 1 ? (_tier >= 2 ? 3 : 2)
                                         : 3;
        const double min_gap = diff == 0 ? 0.36 - 0.004 * i : diff == 1 ? 0.2 - 0.003 * i : 0.14 - 0.0022 * i;
        // The advanced tier's clear, busy mixes would out-chart the expert tier, and the beginners'
        // clear mixes the intermediate tier: hold both back a little.
        const double tier_scale = diff == 2 && _tier == 2 ? 0.6 : diff == 2 && _tier == 0 ? 0.72 : 1.0;
        const double density = (diff == 0    ? 0.75 + 0.045 * i + (_tier == 3 ? 0.3 : 0.0)
                                : diff == 1  ? 1.45 + 0.09 * i
                                : _tier == 3 ? 3.4 + 0.16 * i
                                             : 2.3 + 0.16 * i) *
                               scale * tier_scale;
        std::vector<const Moment*> chosen;
        std::vector<double> taken_t;
        for (size_t s = 0; s < _score.sections.size(); ++s) {
            const Section& sec = _score.sections[s];
            std::vector<const Moment*> pool;
            for (const Moment& m : _moments)
                if (m.section == static_cast<int>(s) && m.grid <= max_grid) pool.push_back(&m);
            auto score_of = [&](const Moment* m) {
                float g = m->grid == 0 ? 0.6f : m->grid == 1 ? 0.35f : m->grid == 2 ? 0.12f : 0.0f;
                // How far the attack stands out of the mix counts as much as what plays it: the
                // chart follows what the player hears.
                return m->strength + g + (m->lead >= 0 ? 0.25f : 0.0f) +
                       0.07f * std::min(m->clarity_db, 24.0f);
            };
            std::stable_sort(pool.begin(), pool.end(),
                             [&](const Moment* a, const Moment* b) { return score_of(a) > score_of(b); });
            const double span = std::max(0.0, std::min(sec.t1, _score.last_note_end) - sec.t0);
            // Bursts: the climaxes of the hardest charts run at twice the spacing density.
            const bool burst = diff == 2 && _tier >= 2 && sec.kind == SectionKind::Climax;
            const double gap = burst ? min_gap * 0.8 : min_gap;
            const size_t quota = static_cast<size_t>(
                std::lround(density * (0.45 + 0.65 * sec.intensity) * (burst ? 1.25 : 1.0) * span));
            size_t taken = 0;
            for (const Moment* m : pool) {
                if (taken >= quota) break;
                auto it = std::lower_bound(taken_t.begin(), taken_t.end(), m->t - gap + 1e-6);
                if (it != taken_t.end() && *it < m->t + gap - 1e-6) continue;
                taken_t.insert(it, m->t);
                chosen.push_back(m);
                ++taken;
            }
        }
        (void)rng;
        // The hardest chart follows the music: every attack that stands out clearly gets a note
        // where the spacing allows, whatever the quota.
        if (diff == 2) {
            std::vector<const Moment*> clear;
            for (const Moment& m : _moments)
                if (m.clarity_db >= STANDOUT_DB && m.grid <= max_grid) clear.push_back(&m);
            std::stable_sort(clear.begin(), clear.end(),
                             [](const Moment* a, const Moment* b) { return a->clarity_db > b->clarity_db; });
            for (const Moment* m : clear) {
                auto it = std::lower_bound(taken_t.begin(), taken_t.end(), m->t - min_gap + 1e-6);
                if (it != taken_t.end() && *it < m->t + min_gap - 1e-6) continue;
                taken_t.insert(it, m->t);
                chosen.push_back(m);
            }
        }
        std::sort(chosen.begin(), chosen.end(), [](const Moment* a, const Moment* b) { return a->t < b->t; });
        std::vector<Note> notes;
        for (const Moment* m : chosen) {
            Note n;
            n.t = m->t, n.m = m;
            notes.push_back(n);
        }
        return notes;
    }

    // --- note types -------------------------------------------------------------------------------

    void assign_types(int diff, std::vector<Note>& notes, Rng& rng) {
        const double bar_sec = _score.beat_sec * _score.beats_per_bar;
        std::vector<Note> traces;
        // Traces follow short sung runs: at most one per eight bars, in the livelier sections.
        if (allowed(NoteKind::Trace, diff)) {
            double next_allowed = 0.0;
            for (size_t k = 0; k + 3 < _score.lead.size(); ++k) {
                const LeadNote& a = _score.lead[k];
                if (a.t < next_allowed) continue;
                size_t e = k;
                while (e + 1 < _score.lead.size() && _score.lead[e + 1].phrase == a.phrase &&
                       _score.lead[e + 1].t - (_score.lead[e].t + _score.lead[e].dur) <
                           0.5 * _score.beat_sec &&
                       _score.lead[e + 1].t + _score.lead[e + 1].dur - a.t < 3.2)
                    ++e;
                if (e - k < 3) continue;
                const double t0 = round_to(a.t, 0.0001), t1 = _score.lead[e].t + _score.lead[e].dur;
                const Moment* m = moment_at(t0);
                if (t1 - t0 < 1.0 || !m) continue;
                if (_score.sections[section_of(t0)].intensity < 0.55f) continue;
                if (rng.randf() > 0.55) {
                    next_allowed = t0 + 2.0 * bar_sec;
                    continue;
                }
                traces.push_back(make_trace(t0, t1, k, e, rng, m));
                std::erase_if(notes, [&](const Note& n) { return n.t > t0 - 0.12 && n.t < t1 + 0.12; });
                next_allowed = t0 + 8.0 * bar_sec;
            }
        }
        // Holds on sung notes, as long as the note is sung.
        // The top tier's hardest charts are played mostly with the fingertips.
        const double hold_p = diff == 0 ? 0.75 : diff == 1 ? 0.6 : _tier == 3 ? 0.25 : 0.5;
        const double min_beats = diff == 0 ? 1.5 : 0.5;
        for (Note& n : notes) {
            if (!n.m || n.m->lead < 0) continue;
            const LeadNote& ln = _score.lead[n.m->lead];
            if (ln.beats < min_beats || ln.dur < 0.25 || rng.randf() > hold_p) continue;
            // A held tone: the hold lasts as long as the voice stays on the pitch, through repeats.
            double end = ln.t + ln.dur;
            for (size_t j = static_cast<size_t>(n.m->lead) + 1; j < _score.lead.size(); ++j) {
                const LeadNote& next = _score.lead[j];
                if (next.phrase != ln.phrase || next.midi != ln.midi || next.t - end > 0.6 * _score.beat_sec)
                    break;
                end = next.t + next.dur;
            }
            n.type = NoteKind::Hold;
            n.dur = round_to(std::min(end - ln.t, 6.0), 0.0001);
        }
        // Inside a hold: taps for the other hand, only where layering is allowed; drum hits only,
        // except on the hardest charts of the upper tiers, where the free hand plays every accent.
        std::vector<Note> kept;
        double busy_until = -1.0, busy_start = -1.0;
        const bool free_hand_plays_all = diff == 2 && _tier >= 2;
        for (Note& n : notes) {
            if (n.t < busy_until + 0.1) {
                const bool drum = n.m && (n.m->kick || n.m->snare || n.m->crash || n.m->tom);
                // The free hand of the hardest chart still plays what stands out of the music.
                const bool standout = diff == 2 && n.m && n.m->clarity_db >= STANDOUT_DB;
                if (!((layering_allowed(diff) && (drum || free_hand_plays_all)) || standout) ||
                    n.t - busy_start < 0.2 || n.t > busy_until - 0.05)
                    continue;
                n.type = NoteKind::Tap;
                n.dur = 0.0;
                kept.push_back(std::move(n));
                continue;
            }
            if (n.type == NoteKind::Hold) busy_until = n.t + n.dur, busy_start = n.t;
            kept.push_back(std::move(n));
        }
        notes = std::move(kept);
        // Flicks close phrases, pulses mark the big accents, drags fill quick runs, chords land on
        // crashes and on the downbeats of the loud sections.
        const size_t base = notes.size();
        int chords = 0;
        double long_until = -1.0;  // end of the latest hold begun before this note
        for (size_t k = 0; k < base; ++k) {
            Note& n = notes[k];
            // Two hands: while an earlier hold runs, one of them is on it.
            const bool inside_hold = long_until > n.t + 1e-6;
            if (n.type == NoteKind::Hold) long_until = std::max(long_until, n.t + n.dur);
            if (n.type != NoteKind::Tap || !n.m) continue;
            const double gap_prev = k > 0 ? n.t - notes[k - 1].t : 9.0;
            const bool phrase_end = n.m->lead >= 0 && _score.lead[n.m->lead].phrase_end;
            const float intensity = _score.sections[n.m->section].intensity;
            const bool big =
                n.m->crash || (n.m->grid == 0 && n.m->kick && intensity >= 0.8f) ||
                (diff == 2 && n.m->snare && n.m->grid <= 1 && intensity >= 0.95f && _tier >= 2) ||
                (diff == 2 && _tier >= 3 && n.m->grid <= 1 && (n.m->snare || n.m->kick) &&
                 intensity >= 0.6f) ||
                (diff == 2 && _tier >= 3 && n.m->grid <= 2 && n.m->snare && n.m->lead >= 0 &&
                 intensity >= 0.8f);
            if (n.m->crash && allowed(NoteKind::Pulse, diff) && rng.randf() < 0.5) {
                n.type = NoteKind::Pulse;
            } else if (big && chords_allowed(diff) && !inside_hold && gap_prev >= 0.12 &&
                       chords * (diff < 2     ? 12
                                 : _tier >= 3 ? 3
                                              : 6) <
                           static_cast<int>(base)) {
                Note second = n;
                n.partner = static_cast<int>(notes.size());
                second.partner = static_cast<int>(k);
                notes.push_back(second);
                ++chords;
            } else if (phrase_end && allowed(NoteKind::Flick, diff) && rng.randf() < 0.6) {
                n.type = NoteKind::Flick;
            } else if (allowed(NoteKind::Drag, diff) &&
                       gap_prev <= (diff == 2   ? 0.2
                                    : diff == 1 ? 0.3
                                                : 0.45) &&
                       k > 0 && notes[k - 1].type == NoteKind::Tap &&
                       rng.randf() < (diff == 0 ? 0.3 : 0.45)) {
                n.type = NoteKind::Drag;
            }
        }
        for (Note& tr : traces) notes.push_back(std::move(tr));
        sort_notes(notes);
        // Pulses take turns leaning left and right.
        int side = (_index % 2) ? 1 : -1;
        for (Note& n : notes)
            if (n.type == NoteKind::Pulse) n.dir = side, side = -side;
    }

    static void sort_notes(std::vector<Note>& notes) {
        std::vector<size_t> order(notes.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return notes[a].t < notes[b].t; });
        std::vector<int> where(notes.size());
        for (size_t i = 0; i < order.size(); ++i) where[order[i]] = static_cast<int>(i);
        std::vector<Note> out;
        for (size_t i : order) {
            out.push_back(notes[i]);
            if (out.back().partner >= 0) out.back().partner = where[out.back().partner];
        }
        notes = std::move(out);
    }

    const Moment* moment_at(double t) const {
        auto it = std::lower_bound(_moments.begin(), _moments.end(), t - 1e-4,
                                   [](const Moment& m, double v) { return m.t < v; });
        return it != _moments.end() && std::fabs(it->t - t) < 1e-4 ? &*it : nullptr;
    }

    int pitch_col(int midi) const {
        return std::clamp(static_cast<int>(std::lround(8.0 * (midi - _lead_lo) / (_lead_hi - _lead_lo))), 0,
                          8);
    }

    Note make_trace(double t0, double t1, size_t k, size_t e, Rng& rng, const Moment* m) {
        Note tr;
        tr.t = t0, tr.type = NoteKind::Trace, tr.dur = round_to(t1 - t0, 0.0001), tr.m = m;
        // The ribbon follows the sung run's contour; its shape and detail change from trace to trace.
        const int points =
            6 + static_cast<int>(rng.randi() % 4) * 3 + static_cast<int>(std::min(6.0, tr.dur * 2.0));
        const int shape = static_cast<int>(rng.randi() % 4);
        const double amp = rng.randf_range(18.0, 46.0) * (rng.randf() < 0.5 ? -1.0 : 1.0);
        for (int p = 0; p < points; ++p) {
            const double u = static_cast<double>(p) / (points - 1);
            const double tp = t0 + tr.dur * u;
            size_t j = k;
            while (j < e && _score.lead[j + 1].t <= tp) ++j;
            const double x = round_to((pitch_col(_score.lead[j].midi) - 4) * 0.2 * 480.0 * 0.9, 0.1);
            double y = 0.0;
            switch (shape) {
                case 0:
                    y = -std::sin(PI_ * u);
                    break;  // an arch
                case 1:
                    y = std::sin(2.0 * PI_ * u);
                    break;  // an S
                case 2:
                    y = (p % 2 ? 1.0 : -1.0) * (0.3 + 0.7 * u);
                    break;  // a widening zigzag
                default:
                    y = 2.0 * u - 1.0;
                    break;  // a climb
            }
            tr.path.emplace_back(VariantArray{Variant(x), Variant(round_to(amp * y, 0.1))});
        }
        tr.col = tr.target = pitch_col(_score.lead[k].midi);
        return tr;
    }

    static constexpr double PI_ = 3.14159265358979323846;

    // --- lanes: where the hands go ------------------------------------------------------------------

    int target_of(const Note& n, int k) const {
        if (!n.m) return 4;
        if (n.m->lead >= 0) return pitch_col(_score.lead[n.m->lead].midi);
        if (n.m->crash) return 4;
        if (n.m->snare) return 6;
        if (n.m->kick) return 2;
        if (n.m->tom) return (k % 2) ? 1 : 7;
        if (n.m->hat) return 5;
        if (n.m->arp) return (k % 2) ? 6 : 2;
        return 3;
    }

    void assign_lanes(int diff, std::vector<Note>& notes) {
        const double clear = clear_time(diff);
        std::array<double, 9> busy;
        busy.fill(-1000.0);
        int prev_col = -1, prev2_col = -1, run = 0;
        double prev_t = -10.0;
        const std::map<long, int>* shared = diff < 2 ? &_lanes_in : nullptr;
        auto reach = [&](double dt) { return dt <= 0.2 ? 2 : dt <= 0.42 ? 3 : 8; };
        auto ok = [&](int c, double t, int from, double dt) {
            if (c < 0 || c > 8 || busy[c] + clear > t + 1e-9) return false;
            if (from >= 0 && std::abs(c - from) > reach(dt)) return false;
            return true;
        };
        std::vector<Note> out;
        for (size_t k = 0; k < notes.size(); ++k) {
            Note& n = notes[k];
            if (n.type == NoteKind::Trace) {
                out.push_back(n);
                continue;
            }
            if (n.partner >= 0 && static_cast<size_t>(n.partner) < k) continue;  // placed with its first note
            const double dt = n.t - prev_t;
            const int target = target_of(n, static_cast<int>(k));
            int want_shared = -1;
            if (shared) {
                auto it = shared->find(std::lround(n.t * 10000.0));
                if (it != shared->end()) want_shared = it->second;
            }
            auto cost = [&](int c) {
                double v = std::abs(c - target);
                if (c == prev_col) v += 1.5;
                if (c == prev2_col && dt < 0.3) v += 0.8;  // no accidental trills
                if (want_shared >= 0 && c != want_shared) v += 4.0;
                return v;
            };
            if (n.partner >= 0) {
                // Two notes at once, one per hand, two columns apart: the lower one is read first.
                int best = -1;
                double best_cost = 1e9;
                for (int a = 0; a + 2 <= 8; ++a) {
                    const int b = a + 2;
                    if (!ok(a, n.t, prev_col, dt) || !ok(b, n.t, -1, 0.0)) continue;
                    if (a == prev_col && run >= 3) continue;
                    const double v =
                        std::abs(a - (target - 1)) + std::abs(b - (target + 1)) + (a == prev_col ? 1.5 : 0.0);
                    if (v < best_cost) best_cost = v, best = a;
                }
                if (best < 0) continue;  // no room for both hands here: leave the chord out
                Note first = n, second = notes[n.partner];
                first.col = best, second.col = best + 2;
                first.partner = second.partner = -2;  // re-linked after the filter
                for (Note* x : {&first, &second}) busy[x->col] = x->t + x->dur + clear;
                run = first.col == prev_col ? run + 1 : 1;
                prev2_col = first.col, prev_col = second.col, run = 1, prev_t = n.t;
                out.push_back(first);
                out.push_back(second);
                continue;
            }
            int best = -1;
            double best_cost = 1e9;
            for (int c = 0; c <= 8; ++c) {
                if (!ok(c, n.t, prev_col, dt)) continue;
                if (c == prev_col && run >= 3) continue;
                const double v = cost(c);
                if (v < best_cost) best_cost = v, best = c;
            }
            if (best < 0) continue;  // every reachable column is still busy: the note is left out
            n.col = best;
            if (n.type == NoteKind::Pulse) n.dir = best < 4 ? -1 : best > 4 ? 1 : n.dir;
            busy[best] = n.t + n.dur + clear;
            run = best == prev_col ? run + 1 : 1;
            prev2_col = prev_col, prev_col = best, prev_t = n.t;
            out.push_back(n);
        }
        notes = std::move(out);
        // Pulses lean to alternate sides; each sits on its own side of the field.
        int side = (_index % 2) ? 1 : -1;
        for (Note& n : notes)
            if (n.type == NoteKind::Pulse) n.dir = side, side = -side;
        if (diff == 2) {
            for (const Note& n : notes)
                if (n.type != NoteKind::Trace && n.partner != -2)
                    _lanes_in[std::lround(n.t * 10000.0)] = n.col;
        }
    }

    // --- the melody curve the game reads lanes from -------------------------------------------------

    // Nine pitches of the song's scale, one per column, that the game's lane mapping sends back to
    // exactly those columns (the lowest is the curve's 5 % pitch and the highest its 95 % pitch).
    std::array<int, 9> column_pitches() const {
        const int* scale = mode_intervals(_style.mode);
        auto degree = [&](int d) { return _style.root + 24 + 12 * (d / 7) + scale[d % 7]; };
        std::array<int, 9> best{};
        double best_margin = -1.0;
        for (int d0 = 0; d0 < 7; ++d0) {
            std::array<int, 9> p{};
            for (int c = 0; c < 9; ++c) p[c] = degree(d0 + c) - 5;
            double margin = 1.0;
            for (int c = 0; c < 9; ++c) {
                const double x = 8.0 * (p[c] - p[0]) / (p[8] - p[0]);
                margin = std::min(margin, 0.5 - std::fabs(x - c));
            }
            if (margin > best_margin) best_margin = margin, best = p;
        }
        if (best_margin < 0.05)
            for (int c = 0; c < 9; ++c) best[c] = _style.root + 19 + 2 * c;  // whole tones map exactly
        return best;
    }

    void build_curve() {
        const size_t n = static_cast<size_t>(std::ceil(_score.length / MELODY_STEP)) + 1;
        const std::array<int, 9> pitch = column_pitches();
        std::vector<int> col(n, -1);        // wanted column per sample, -1 none
        std::vector<char> banned(n, 0);     // must stay unvoiced
        std::vector<char> near_note(n, 0);  // within reach of a note's lookup
        struct Probe {
            double t;
            int col;
        };
        std::vector<Probe> probes;
        for (int d = 0; d < 3; ++d)
            for (const Note& x : _charts[d]) {
                const long c = std::lround(x.t / MELODY_STEP);
                for (long k = c - 9; k <= c + 9; ++k)
                    if (k >= 0 && k < static_cast<long>(n)) near_note[k] = 1;
                probes.push_back({x.t, x.col});
                if (x.type == NoteKind::Trace) continue;
                if (x.partner == -2) {
                    // Two lanes at one moment: no voiced sample may answer for it.
                    for (long k = c - 8; k <= c + 8; ++k)
                        if (k >= 0 && k < static_cast<long>(n) && std::fabs(k * MELODY_STEP - x.t) < 0.4)
                            banned[k] = 1;
                    continue;
                }
                if (c < 0 || c >= static_cast<long>(n)) continue;
                if (col[c] >= 0 && col[c] != x.col) banned[c] = 1;
                col[c] = x.col;
            }
        std::vector<int> voiced(n, -1);
        for (size_t k = 0; k < n; ++k)
            if (col[k] >= 0 && !banned[k]) voiced[k] = col[k];
        // Silence every sample that would hand some note another lane than its own, until none does.
        for (bool changed = true; changed;) {
            changed = false;
            for (const Probe& p : probes) {
                const long c = std::lround(p.t / MELODY_STEP);
                long found = -1;
                double best = 1e9;
                for (long k = c - 8; k <= c + 8; ++k) {
                    if (k < 0 || k >= static_cast<long>(n) || voiced[k] < 0) continue;
                    const double dist = std::fabs(k * MELODY_STEP - p.t);
                    if (dist < 0.4 && dist < best) best = dist, found = k;
                }
                if (found >= 0 && voiced[found] != p.col) voiced[found] = -1, changed = true;
            }
        }
        // Pin the curve's 5 % and 95 % pitches to the outer columns with samples no note reaches.
        auto counts = [&](int& total, int& low, int& high) {
            total = low = high = 0;
            for (int v : voiced)
                if (v >= 0) ++total, low += v == 0, high += v == 8;
        };
        std::vector<size_t> free;
        for (size_t k = n; k-- > 0;)
            if (!near_note[k] && voiced[k] < 0 && k * MELODY_STEP > 0.3) free.push_back(k);
        size_t next_free = 0;
        for (int guard = 0; guard < 400; ++guard) {
            int total, low, high;
            counts(total, low, high);
            const bool lo_ok = low > total / 20, hi_ok = high >= total - (total * 19) / 20;
            if (lo_ok && hi_ok && total >= 8) break;
            if (next_free >= free.size()) {
                // No room left to pin the range: the chart's own lanes stand everywhere.
                std::fill(voiced.begin(), voiced.end(), -1);
                for (size_t j = 0; j < free.size(); ++j) voiced[free[j]] = j % 2 ? 8 : 0;
                break;
            }
            const bool low_next = !lo_ok || (hi_ok && total < 8 && next_free % 2 == 1);
            voiced[free[next_free]] = low_next ? 0 : 8;
            ++next_free;
        }
        _curve.assign(n, 0);
        for (size_t k = 0; k < n; ++k)
            if (voiced[k] >= 0) _curve[k] = pitch[voiced[k]];
    }

    // --- levels -------------------------------------------------------------------------------------

    // The level follows the measured density, one rule for every chart, and always rises with
    // the difficulty.
    int level_of(int diff) const {
        const std::vector<Note>& notes = _charts[diff];
        int level = 1;
        if (notes.size() >= 2) {
            const double nps = notes.size() / std::max(1.0, notes.back().t - notes.front().t);
            level = std::max(1, static_cast<int>(std::lround(1.8 * nps + 0.1)));
        }
        return diff > 0 ? std::max(level, level_of(diff - 1) + 1) : level;
    }

    Variant note_variant(const Note& n) const {
        VariantDict d;
        d.set("t", Variant(round_to(n.t, 0.0001)));
        d.set("type", Variant(note_kind_name(n.type)));
        d.set("lane", Variant(lane_of(n.col)));
        if (n.type == NoteKind::Hold || n.type == NoteKind::Trace)
            d.set("dur", Variant(round_to(n.dur, 0.0001)));
        if (n.type == NoteKind::Pulse) d.set("dir", Variant(n.dir));
        if (n.type == NoteKind::Trace) {
            d.set("lineY", Variant(0));
            d.set("path", Variant(n.path));
        }
        return Variant(std::move(d));
    }

    // Whether a trace of the difficulty shows or runs between a and b (s): it shows up to 2 s before
    // its time, a little more than its approach at the default note speed.
    bool traces_between(int diff, double a, double b) const {
        return std::any_of(_charts[diff].begin(), _charts[diff].end(), [&](const Note& n) {
            return n.type == NoteKind::Trace && n.t - 2.0 <= b && n.t + n.dur >= a;
        });
    }

    VariantArray line_events(int diff, Rng& rng) {
        VariantArray events;
        const int lines = line_count(diff);
        auto ev = [&](double t, double x, double y, double rot, double curve, int split, double dur) {
            VariantDict e;
            e.set("t", Variant(round_to(t, 0.0001)));
            e.set("x", Variant(round_to(x, 0.1)));
            e.set("y", Variant(round_to(y, 0.1)));
            e.set("rot", Variant(round_to(rot, 0.1)));
            e.set("curve", Variant(round_to(curve, 0.1)));
            e.set("split", Variant(split));
            e.set("dur", Variant(round_to(dur, 0.001)));
            e.set("line", Variant(-1));
            events.emplace_back(std::move(e));
        };
        // The line starts and ends at rest, lifted as far as the touch band asks while it carries notes.
        auto rest = [&](double a, double b) {
            LinePose pose, bend;
            fit_line_pose(pose, bend, 0.0, traces_between(diff, a, b));
            return pose;
        };
        const double first_pose_t =
            _score.sections.empty()
                ? 0.0
                : _score.beat_time(static_cast<double>(_score.sections.front().bar0 * _score.beats_per_bar));
        const LinePose start = rest(0.0, first_pose_t);
        ev(0.0, 0, start.y, start.rot, start.curve, 0, 0);
        const double amp = 0.35 + 0.2 * diff + 0.15 * _tier;
        const double beat = _score.beat_sec;
        const int bpb = _score.beats_per_bar;
        // The lowest slot shown: the low one whenever the lines are split. A pose eases in while the
        // previous split still shows, so it must clear the band on the previous split's slots too.
        auto low_offset = [&](int split) { return lines >= 2 && split > 0 ? LOW_SLOT_OFFSET : 0.0; };
        int last_split = 0;
        for (const Section& s : _score.sections) {
            const bool calm = s.kind == SectionKind::Intro || s.kind == SectionKind::Outro;
            int split = 0;
            if (lines >= 2 && !calm) split = s.intensity >= 0.8f ? lines - 1 : s.intensity >= 0.5f ? 1 : 0;
            for (int ph = 0; ph < s.bars; ph += 4) {
                const double t = _score.beat_time(static_cast<double>((s.bar0 + ph) * bpb));
                const double a = calm ? 0.2 * amp : amp * s.intensity;
                const double x = rng.randf_range(-150.0, 150.0) * a;
                LinePose pose;
                pose.y = rng.randf_range(-60.0, 60.0) * a;
                pose.rot = rng.randf_range(-14.0, 14.0) * a;
                pose.curve = rng.randf_range(-110.0, 110.0) * a;
                // In the climax the line bends on each bar's downbeat and springs back within the beat.
                const bool bends = s.kind == SectionKind::Climax && diff >= 1;
                const bool traces = traces_between(diff, t - 2.0 * beat, t + 4.0 * bpb * beat);
                LinePose bend{0.0, bends ? 4.0 * a : 0.0, bends ? 70.0 * a : 0.0};
                fit_line_pose(pose, bend, std::max(low_offset(split), low_offset(last_split)), traces);
                last_split = split;
                ev(t, x, pose.y, pose.rot, pose.curve, split, std::min(8.0, 2.0 * beat));
                if (bends) {
                    for (int b = 1; b < 4 && ph + b < s.bars; ++b) {
                        const double tb = _score.beat_time(static_cast<double>((s.bar0 + ph + b) * bpb));
                        const double side = (b % 2 ? 1.0 : -1.0);
                        ev(tb, x, pose.y, pose.rot + side * bend.rot, pose.curve + side * bend.curve, split,
                           0.08);
                        ev(tb + beat, x, pose.y, pose.rot, pose.curve, split, 0.6 * beat);
                    }
                }
            }
        }
        const double end_t = _score.sections.back().t0 + 2.0 * bpb * beat;
        const LinePose end = rest(end_t - 2.0 * beat, 1.0e9);
        ev(end_t, 0, end.y, end.rot, end.curve, 0, std::min(8.0, 2.0 * beat));
        return events;
    }

    const SongStyle& _style;
    int _index;
    int _tier;
    const Score& _score;
    const std::vector<double>& _onsets;
    std::vector<Moment> _moments;
    std::array<std::vector<Note>, 3> _charts;
    std::map<long, int> _lanes_in;
    std::vector<int> _curve;
    int _lead_lo = 60, _lead_hi = 72;
};

}  // namespace

ChartFiles build_chart(const SongStyle& style, int index, const Score& score, const AttackMap& attacks,
                       const std::vector<double>& onsets, double audio_seconds) {
    ChartMaker maker(style, index, score, attacks, onsets);
    maker.build();
    VariantDict c;
    c.set("id", Variant(style.id));
    c.set("title", Variant(style.title));
    c.set("subtitle", Variant(style.subtitle_zh));
    c.set("tagline", Variant(style.tagline_zh));
    c.set("artist", Variant("Quorvale Sound Lab"));
    c.set("chapter", Variant(std::string(style.sector_name) + " // " + style.chapter_zh));
    c.set("sector", Variant(index + 1));
    c.set("sector_name", Variant(style.sector_name));
    c.set("accent", Variant(std::string(
                        palette::SONG_ACCENTS[static_cast<size_t>(index) % palette::SONG_ACCENTS.size()])));
    c.set("bpm", Variant(style.bpm));
    c.set("duration", Variant(round_to(audio_seconds, 0.001)));
    double preview = 0.3;
    for (const Section& s : score.sections)
        if (s.kind == SectionKind::Chorus) {
            preview = s.t0 / audio_seconds;
            break;
        }
    c.set("preview", Variant(round_to(std::clamp(preview, 0.1, 0.6), 0.001)));
    c.set("audio", Variant(std::string("assets/audio/") + style.id + ".ogg"));
    VariantDict diffs;
    for (int d = 0; d < 3; ++d) diffs.set(DIFF_KEYS[d], maker.difficulty(d));
    c.set("difficulties", Variant(std::move(diffs)));
    return {Variant(std::move(c)), maker.curve()};
}

}  // namespace qv::assetgen
