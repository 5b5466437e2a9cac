#include "tools/assetgen/chart_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/rng.h"

namespace qv::assetgen {
namespace {

const char* const ACCENTS[] = {"#00F5D4", "#6C63FF", "#FF3D9A", "#7BE0FF",
                               "#FF9E3D", "#C7B9FF", "#B4FF39", "#FFD166"};
const char* const DIFF_KEYS[] = {"EZ", "HD", "IN"};

enum class Src { Lead, Kick, Snare, Tom, Crash, Hat, Arp, Bass, Chord };

struct Cand {
    double t = 0.0;
    double beat = 0.0;
    int grid = 3;  // 0 downbeat, 1 beat, 2 eighth, 3 sixteenth or finer
    float strength = 0.0f;
    Src src = Src::Hat;
    int lead = -1;  // index into score.lead when the lead sings here
    int section = 0;
    bool accent = false;  // a crash lands here
};

struct Note {
    double t = 0.0;
    std::string type = "tap";
    double dur = 0.0;
    double lane = 0.0;
    int dir = 1;
    VariantArray path;
    Src src = Src::Hat;
    int lead = -1;
    bool accent = false;
};

double round_to(double v, double step) {
    return std::round(v / step) * step;
}

// Lanes are fifths (k / 5, k in -4..4); snapping by k keeps exact halves going up the same way the game does.
double snap_lane(double l) {
    const double k = std::clamp(std::floor(std::clamp(l, -1.0, 1.0) * 5.0 + 0.5), -4.0, 4.0);
    return k == 0.0 ? 0.0 : k / 5.0;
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

class ChartMaker {
  public:
    ChartMaker(const SongStyle& style, int index, const Score& score, const std::vector<int>& melody,
               const std::vector<double>& onsets)
        : _style(style),
          _index(index),
          _tier(song_tier(index)),
          _score(score),
          _melody(melody),
          _onsets(onsets) {
        collect_candidates();
    }

    Variant difficulty(int diff) {
        // A harder difficulty always has more notes than the one below it: loosen the spacing until it does.
        std::vector<Note> notes;
        for (int attempt = 0; attempt < 4; ++attempt) {
            Rng rng(0xC4A27u + 131u * _index + 17u * diff + 1000u * attempt);
            notes = select_notes(diff, rng, 1.0 + 0.3 * attempt);
            assign_types(diff, notes, rng);
            if (notes.size() > _prev_count) break;
        }
        _prev_count = notes.size();
        Rng rng(0xE7E27u + 131u * _index + 17u * diff);
        VariantArray arr;
        for (const Note& n : notes) arr.push_back(note_variant(n));
        VariantDict d;
        d.set("name", Variant(diff == 0 ? "EASY" : diff == 1 ? "HARD" : "INSANE"));
        const int levels[3] = {1 + static_cast<int>(std::lround(5.0 * _index / 24.0)),
                               5 + static_cast<int>(std::lround(5.0 * _index / 24.0)),
                               9 + static_cast<int>(std::lround(6.0 * _index / 24.0))};
        d.set("level", Variant(levels[diff]));
        d.set("lines", Variant(line_count(diff)));
        d.set("notes", Variant(std::move(arr)));
        d.set("events", Variant(line_events(diff, rng)));
        return Variant(std::move(d));
    }

  private:
    void collect_candidates() {
        const int bpb = _score.beats_per_bar;
        auto section_of = [&](double t) {
            for (size_t i = 0; i < _score.sections.size(); ++i)
                if (t < _score.sections[i].t1 - 1e-6) return static_cast<int>(i);
            return static_cast<int>(_score.sections.size()) - 1;
        };
        std::vector<Cand> raw;
        for (size_t i = 0; i < _score.lead.size(); ++i) {
            const LeadNote& n = _score.lead[i];
            Cand c;
            c.t = n.t, c.beat = n.beat, c.grid = grid_of(n.beat, bpb), c.strength = 1.0f * n.vel,
            c.src = Src::Lead;
            c.lead = static_cast<int>(i);
            raw.push_back(c);
        }
        for (const DrumEvent& d : _score.drums) {
            Cand c;
            c.t = d.t, c.beat = d.beat, c.grid = grid_of(d.beat, bpb);
            switch (d.role) {
                case DrumRole::Kick:
                    c.src = Src::Kick, c.strength = 0.95f * d.vel;
                    break;
                case DrumRole::Snare:
                    c.src = Src::Snare, c.strength = 1.05f * d.vel;
                    break;
                case DrumRole::Tom:
                    c.src = Src::Tom, c.strength = 0.9f * d.vel;
                    break;
                case DrumRole::Crash:
                    c.src = Src::Crash, c.strength = 1.2f * d.vel, c.accent = true;
                    break;
                default:
                    c.src = Src::Hat, c.strength = 0.8f * d.vel;
                    break;
            }
            if (c.strength < 0.3f) continue;  // ghost notes are felt, not played
            raw.push_back(c);
        }
        for (const ToneEvent& e : _score.tones) {
            if (e.bus == Bus::Lead || timbre_is_soft(e.timbre)) continue;
            Cand c;
            c.t = e.t, c.beat = (e.t - _score.start) / _score.beat_sec;
            c.src = e.bus == Bus::Arp ? Src::Arp : e.bus == Bus::Bass ? Src::Bass : Src::Chord;
            c.strength = e.bus == Bus::Arp ? 0.4f : e.bus == Bus::Bass ? 0.45f : 0.35f;
            c.beat = std::round(c.beat * 4.0) / 4.0;
            c.grid = grid_of(c.beat, bpb);
            raw.push_back(c);
        }
        std::sort(raw.begin(), raw.end(), [](const Cand& a, const Cand& b) { return a.t < b.t; });
        // Merge attacks that coincide: one candidate per moment, keeping the strongest source and the lead.
        for (const Cand& c : raw) {
            if (!_cands.empty() && std::fabs(_cands.back().t - c.t) < 0.004) {
                Cand& m = _cands.back();
                if (c.lead >= 0) m.lead = c.lead;
                const bool accent = m.accent || c.accent;
                if (c.strength > m.strength) {
                    int lead = m.lead;
                    double t = m.t;
                    m = c;
                    m.lead = lead;
                    m.t = t;
                }
                m.accent = accent;
                m.strength = std::max(m.strength, c.strength) + 0.15f;
                continue;
            }
            _cands.push_back(c);
        }
        std::vector<Cand> kept;
        for (Cand& c : _cands) {
            c.t = round_to(c.t, 0.0001);  // the time as written, so lanes agree with what the game computes
            if (!heard(c.t)) continue;
            c.section = section_of(c.t);
            kept.push_back(c);
        }
        _cands = std::move(kept);
    }

    int line_count(int diff) const {
        static const int LINES[4][3] = {{1, 1, 2}, {1, 2, 3}, {2, 3, 3}, {2, 3, 3}};
        return LINES[_tier][diff];
    }

    bool allowed(const std::string& type, int diff) const {
        if (type == "tap" || type == "hold") return true;
        if (type == "drag") return diff > 0 || _tier >= 1;
        if (type == "flick") return diff == 2 || (diff == 1 && _tier >= 1) || _tier >= 2;
        // pulse and trace
        return (diff == 2 && _tier >= 1) || (diff == 1 && _tier >= 2) || _tier >= 3;
    }

    std::vector<Note> select_notes(int diff, Rng& rng, double loosen) {
        const int i = _index;
        const int max_grid = diff == 0   ? (_style.bpm < 100 && _tier >= 1 ? 2 : 1)
                             : diff == 1 ? (_tier >= 2 ? 3 : 2)
                                         : 3;
        const double min_gap = (diff == 0   ? 0.34 - 0.004 * i
                                : diff == 1 ? 0.2 - 0.003 * i
                                            : 0.13 - 0.0018 * i) /
                               loosen;
        const double density = (diff == 0   ? 0.9 + 0.045 * i
                                : diff == 1 ? 1.7 + 0.09 * i
                                            : 2.6 + 0.17 * i) *
                               loosen;
        std::vector<double> accepted;
        std::vector<const Cand*> chosen;
        for (size_t s = 0; s < _score.sections.size(); ++s) {
            const Section& sec = _score.sections[s];
            std::vector<const Cand*> pool;
            for (const Cand& c : _cands)
                if (c.section == static_cast<int>(s) && c.grid <= max_grid) pool.push_back(&c);
            auto score_of = [&](const Cand* c) {
                float g = c->grid == 0 ? 0.6f : c->grid == 1 ? 0.35f : c->grid == 2 ? 0.12f : 0.0f;
                return c->strength + g + (c->lead >= 0 ? 0.25f : 0.0f);
            };
            std::stable_sort(pool.begin(), pool.end(),
                             [&](const Cand* a, const Cand* b) { return score_of(a) > score_of(b); });
            const double span = std::max(0.0, std::min(sec.t1, _score.last_note_end) - sec.t0);
            const double mult = 0.45 + 0.65 * sec.intensity;
            const size_t quota = static_cast<size_t>(std::lround(density * mult * span));
            size_t taken = 0;
            for (const Cand* c : pool) {
                if (taken >= quota) break;
                bool ok = true;
                for (double a : accepted)
                    if (std::fabs(a - c->t) < min_gap - 1e-6) ok = false;
                if (!ok) continue;
                accepted.push_back(c->t);
                chosen.push_back(c);
                ++taken;
            }
        }
        (void)rng;
        std::sort(chosen.begin(), chosen.end(), [](const Cand* a, const Cand* b) { return a->t < b->t; });
        std::vector<Note> notes;
        for (const Cand* c : chosen) {
            Note n;
            n.t = c->t, n.src = c->src, n.lead = c->lead, n.accent = c->accent;
            n.lane = lane_for(*c);
            notes.push_back(n);
        }
        return notes;
    }

    bool heard(double t) const {
        auto it = std::lower_bound(_onsets.begin(), _onsets.end(), t - 0.006);
        return it != _onsets.end() && *it <= t + 0.006;
    }

    double lane_for(const Cand& c) const {
        double ml = melody_lane(_melody, c.t);
        if (!std::isnan(ml)) return snap_lane(ml);
        switch (c.src) {
            case Src::Kick:
                return -0.4;
            case Src::Snare:
                return 0.4;
            case Src::Tom:
                return -0.6;
            case Src::Crash:
                return 0.0;
            case Src::Hat:
                return 0.6;
            case Src::Arp:
                return (static_cast<long>(std::lround(c.beat * 4)) % 2) ? 0.6 : -0.6;
            default:
                return 0.0;
        }
    }

    void assign_types(int diff, std::vector<Note>& notes, Rng& rng) {
        // Traces follow short sung runs: at most one per eight bars, in the livelier sections.
        if (allowed("trace", diff)) {
            double next_allowed = 0.0;
            const double bar_sec = _score.beat_sec * _score.beats_per_bar;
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
                if (t1 - t0 < 1.0 || !heard(t0)) continue;
                int sec = 0;
                for (size_t s = 0; s < _score.sections.size(); ++s)
                    if (t0 >= _score.sections[s].t0) sec = static_cast<int>(s);
                if (_score.sections[sec].intensity < 0.55f) continue;
                if (rng.randf() > 0.55) {
                    next_allowed = t0 + 2.0 * bar_sec;
                    continue;
                }
                Note tr;
                tr.t = t0, tr.type = "trace", tr.dur = t1 - t0, tr.lead = static_cast<int>(k),
                tr.src = Src::Lead;
                tr.lane = snap_lane(melody_lane(_melody, t0));
                const int points = 12;
                for (int p = 0; p < points; ++p) {
                    double tp = t0 + tr.dur * p / (points - 1);
                    double ml = melody_lane(_melody, std::min(tp, t1 - 0.01));
                    if (std::isnan(ml)) ml = tr.lane;
                    double x = round_to(ml * 480.0, 0.1);
                    double y = round_to(-28.0 * std::sin(PI_HALF * 2.0 * p / (points - 1)), 0.1);
                    tr.path.emplace_back(VariantArray{Variant(x), Variant(y)});
                }
                std::erase_if(notes, [&](const Note& n) { return n.t > t0 - 0.12 && n.t < t1 + 0.12; });
                notes.push_back(std::move(tr));
                next_allowed = t0 + 8.0 * bar_sec;
            }
            std::sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.t < b.t; });
        }
        // Holds on long sung notes.
        const double hold_p = diff == 0 ? 0.75 : diff == 1 ? 0.55 : 0.4;
        for (size_t k = 0; k < notes.size(); ++k) {
            Note& n = notes[k];
            if (n.type != "tap" || n.lead < 0) continue;
            const LeadNote& ln = _score.lead[n.lead];
            if (ln.beats < 1.5 || ln.dur < 0.4 || rng.randf() > hold_p) continue;
            n.type = "hold";
            n.dur = ln.dur;
        }
        // Nothing starts inside a hold or a trace.
        std::vector<Note> kept;
        double busy_until = -1.0;
        for (Note& n : notes) {
            if (n.t < busy_until + 0.1) continue;
            if (n.type == "hold" || n.type == "trace") busy_until = n.t + n.dur;
            kept.push_back(std::move(n));
        }
        notes = std::move(kept);
        // Flicks close phrases, pulses mark the big accents, drags fill quick runs.
        int pulse_side = 1;
        for (size_t k = 0; k < notes.size(); ++k) {
            Note& n = notes[k];
            if (n.type != "tap") continue;
            const double gap_prev = k > 0 ? n.t - notes[k - 1].t : 9.0;
            const bool phrase_end = n.lead >= 0 && _score.lead[n.lead].phrase_end;
            if (n.accent && allowed("pulse", diff) && rng.randf() < 0.8) {
                n.type = "pulse";
                n.dir = n.lane < 0.0 ? -1 : n.lane > 0.0 ? 1 : (pulse_side = -pulse_side);
            } else if (phrase_end && allowed("flick", diff) && rng.randf() < 0.6) {
                n.type = "flick";
            } else if (allowed("drag", diff) &&
                       gap_prev <= (diff == 2   ? 0.2
                                    : diff == 1 ? 0.3
                                                : 0.45) &&
                       k > 0 && notes[k - 1].type != "hold" && notes[k - 1].type != "trace" &&
                       rng.randf() < (diff == 0 ? 0.3 : 0.45)) {
                n.type = "drag";
            }
        }
    }

    static constexpr double PI_HALF = 1.5707963267948966;

    Variant note_variant(const Note& n) const {
        VariantDict d;
        d.set("t", Variant(round_to(n.t, 0.0001)));
        d.set("type", Variant(n.type));
        d.set("lane", Variant(n.lane));
        if (n.type == "hold" || n.type == "trace") d.set("dur", Variant(round_to(n.dur, 0.0001)));
        if (n.type == "pulse") d.set("dir", Variant(n.dir));
        if (n.type == "trace") {
            d.set("lineY", Variant(0));
            d.set("path", Variant(n.path));
        }
        return Variant(std::move(d));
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
        ev(0.0, 0, 0, 0, 0, 0, 0);
        const double amp = 0.35 + 0.2 * diff + 0.15 * _tier;
        const double beat = _score.beat_sec;
        const int bpb = _score.beats_per_bar;
        for (const Section& s : _score.sections) {
            const bool calm = s.kind == SectionKind::Intro || s.kind == SectionKind::Outro;
            int split = 0;
            if (lines >= 2 && !calm) split = s.intensity >= 0.8f ? lines - 1 : s.intensity >= 0.5f ? 1 : 0;
            for (int ph = 0; ph < s.bars; ph += 4) {
                const double t = _score.beat_time(static_cast<double>((s.bar0 + ph) * bpb));
                const double a = calm ? 0.2 * amp : amp * s.intensity;
                const double x = rng.randf_range(-150.0, 150.0) * a;
                const double y = rng.randf_range(-60.0, 60.0) * a;
                const double rot = rng.randf_range(-14.0, 14.0) * a;
                const double curve = rng.randf_range(-110.0, 110.0) * a;
                ev(t, x, y, rot, curve, split, std::min(8.0, 2.0 * beat));
                // In the climax the line bends on each bar's downbeat and springs back within the beat.
                if (s.kind == SectionKind::Climax && diff >= 1) {
                    for (int b = 1; b < 4 && ph + b < s.bars; ++b) {
                        const double tb = _score.beat_time(static_cast<double>((s.bar0 + ph + b) * bpb));
                        const double side = (b % 2 ? 1.0 : -1.0);
                        ev(tb, x, y, rot + side * 4.0 * a, curve + side * 70.0 * a, split, 0.08);
                        ev(tb + beat, x, y, rot, curve, split, 0.6 * beat);
                    }
                }
            }
        }
        ev(_score.sections.back().t0 + 2.0 * bpb * beat, 0, 0, 0, 0, 0, std::min(8.0, 2.0 * beat));
        return events;
    }

    const SongStyle& _style;
    int _index;
    int _tier;
    const Score& _score;
    const std::vector<int>& _melody;
    const std::vector<double>& _onsets;
    std::vector<Cand> _cands;
    size_t _prev_count = 0;
};

}  // namespace

Variant build_chart(const SongStyle& style, int index, const Score& score, const std::vector<int>& melody,
                    const std::vector<double>& onsets, double audio_seconds) {
    ChartMaker maker(style, index, score, melody, onsets);
    VariantDict c;
    c.set("id", Variant(style.id));
    c.set("title", Variant(style.title));
    c.set("subtitle", Variant(style.subtitle_zh));
    c.set("tagline", Variant(style.tagline_zh));
    c.set("artist", Variant("Quorvale Sound Lab"));
    c.set("chapter", Variant(std::string(style.sector_name) + " // " + style.chapter_zh));
    c.set("sector", Variant(index + 1));
    c.set("sector_name", Variant(style.sector_name));
    c.set("accent", Variant(ACCENTS[index % 8]));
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
    return Variant(std::move(c));
}

}  // namespace qv::assetgen
