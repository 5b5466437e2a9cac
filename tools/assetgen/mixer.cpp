#include "tools/assetgen/mixer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <deque>

#include "tools/assetgen/loudness_meter.h"

namespace qv::assetgen {

void StereoBuffer::add_mono(const std::vector<float>& mono, size_t start, float gain, float pan) {
    const float a = static_cast<float>((std::clamp(pan, -1.0f, 1.0f) + 1.0) * 0.25 * PI);
    const float gl = gain * std::cos(a) * 1.41421356f;
    const float gr = gain * std::sin(a) * 1.41421356f;
    const size_t n = std::min(mono.size(), start < l.size() ? l.size() - start : 0);
    for (size_t i = 0; i < n; ++i) {
        l[start + i] += mono[i] * gl;
        r[start + i] += mono[i] * gr;
    }
}

namespace {

// A small Schroeder reverb: parallel damped combs into series allpasses, per channel.
class Reverb {
  public:
    explicit Reverb(int spread) {
        const int combs[4] = {1116, 1188, 1277, 1356};
        const int aps[2] = {556, 441};
        for (int i = 0; i < 4; ++i) _comb[i].assign(combs[i] + spread, 0.0f);
        for (int i = 0; i < 2; ++i) _ap[i].assign(aps[i] + spread, 0.0f);
    }
    float process(float x) {
        float out = 0.0f;
        for (int i = 0; i < 4; ++i) {
            auto& buf = _comb[i];
            size_t& p = _comb_pos[i];
            float y = buf[p];
            _comb_lp[i] = y * 0.7f + _comb_lp[i] * 0.3f;
            buf[p] = x + _comb_lp[i] * 0.8f;
            p = (p + 1) % buf.size();
            out += y;
        }
        for (int i = 0; i < 2; ++i) {
            auto& buf = _ap[i];
            size_t& p = _ap_pos[i];
            float b = buf[p];
            float y = -out + b;
            buf[p] = out + b * 0.5f;
            p = (p + 1) % buf.size();
            out = y;
        }
        return out * 0.25f;
    }

  private:
    std::array<std::vector<float>, 4> _comb;
    std::array<std::vector<float>, 2> _ap;
    std::array<size_t, 4> _comb_pos{};
    std::array<size_t, 2> _ap_pos{};
    std::array<float, 4> _comb_lp{};
};

void apply_delay(StereoBuffer& wet_in, StereoBuffer& out, double delay_sec, float feedback, float mix) {
    const size_t d = static_cast<size_t>(delay_sec * SAMPLE_RATE);
    if (d == 0 || mix <= 0.0f) return;
    std::vector<float> bl(d, 0.0f), br(d, 0.0f);
    size_t p = 0;
    float lpl = 0.0f, lpr = 0.0f;
    for (size_t i = 0; i < wet_in.size(); ++i) {
        float yl = bl[p], yr = br[p];
        lpl = lpl * 0.4f + yr * 0.6f;  // ping-pong: each repeat crosses sides
        lpr = lpr * 0.4f + yl * 0.6f;
        bl[p] = wet_in.l[i] + lpl * feedback;
        br[p] = wet_in.r[i] + lpr * feedback;
        p = (p + 1) % d;
        out.l[i] += yl * mix;
        out.r[i] += yr * mix;
    }
}

float bus_gain(Bus bus) {
    switch (bus) {
        case Bus::Bass:
            return 0.55f;
        case Bus::Chords:
            return 0.26f;
        case Bus::Lead:
            return 0.5f;
        case Bus::Arp:
            return 0.22f;
        case Bus::Drums:
            return 0.75f;
    }
    return 0.5f;
}

}  // namespace

namespace {

void scale(StereoBuffer& buf, double gain) {
    for (size_t i = 0; i < buf.size(); ++i) {
        buf.l[i] = static_cast<float>(buf.l[i] * gain);
        buf.r[i] = static_cast<float>(buf.r[i] * gain);
    }
}

void limit_peaks(StereoBuffer& buf, double ceiling) {
    const size_t n = buf.size();
    // Look-ahead peak limiter: the gain reaches its floor before the peak arrives, then recovers slowly.
    const size_t look = 96;
    const float thr = static_cast<float>(ceiling);
    std::vector<float> want(n);
    for (size_t i = 0; i < n; ++i) {
        float p = std::max(std::fabs(buf.l[i]), std::fabs(buf.r[i]));
        want[i] = p > thr ? thr / p : 1.0f;
    }
    std::deque<size_t> window;
    std::vector<float> gmin(n);
    for (size_t i = n; i-- > 0;) {
        while (!window.empty() && want[window.back()] >= want[i]) window.pop_back();
        window.push_back(i);
        while (window.front() > i + look) window.pop_front();
        gmin[i] = want[window.front()];
    }
    const float release = 1.0f - std::exp(-1.0f / (0.08f * SAMPLE_RATE));
    const float attack = 1.0f - std::exp(-1.0f / (0.0008f * SAMPLE_RATE));
    float g = 1.0f;
    for (size_t i = 0; i < n; ++i) {
        float target = gmin[i];
        g += (target < g ? attack : release) * (target - g);
        g = std::min(g, 1.0f);
        float lo = std::min(g, want[i]);  // never let a sample through above the ceiling
        buf.l[i] *= lo;
        buf.r[i] *= lo;
    }
}

}  // namespace

void master_signal(StereoBuffer& buf, double target_lufs, double ceiling) {
    if (buf.size() == 0) return;
    // Loudness as a listener's meter reads it, so songs of any bass weight play equally loud.
    const double lufs = LoudnessMeter::integrated_lufs(buf.l, buf.r, SAMPLE_RATE);
    if (lufs <= -70.0) return;
    const StereoBuffer raw = buf;
    double gain = std::pow(10.0, (target_lufs - lufs) / 20.0);
    scale(buf, gain);
    limit_peaks(buf, ceiling);
    // The limiter takes some loudness off a song with sharp peaks: give it back once, within reason.
    const double short_db = target_lufs - LoudnessMeter::integrated_lufs(buf.l, buf.r, SAMPLE_RATE);
    if (short_db > 0.3) {
        buf = raw;
        gain *= std::pow(10.0, std::min(short_db, 1.5) / 20.0);
        scale(buf, gain);
        limit_peaks(buf, ceiling);
    }
}

namespace {

constexpr double RADIO_DIP = 0.45;  // -5 dB

constexpr size_t ATTACK_SAMPLES = SAMPLE_RATE / 100;  // 10 ms
constexpr double UPPER_HZ = 800.0;                    // attacks heard over the bass

// The energy of an event's first 10 ms, whole and above UPPER_HZ.
struct Attack {
    double full = 0.0, upper = 0.0;
};

Attack attack_energy(const std::vector<float>& s, float gain) {
    Attack a;
    Svf hp;
    hp.set(UPPER_HZ, 0.7);
    const size_t n = std::min(s.size(), ATTACK_SAMPLES);
    for (size_t i = 0; i < n; ++i) {
        hp.process(s[i]);
        a.full += static_cast<double>(s[i]) * s[i];
        a.upper += hp.high * hp.high;
    }
    const double g2 = static_cast<double>(gain) * gain / ATTACK_SAMPLES;
    a.full *= g2, a.upper *= g2;
    return a;
}

// Mean square of a signal over the 30 ms before t (up to 3 ms before it).
double bed_energy(const std::vector<float>& mono, double t) {
    const long at = std::lround(t * SAMPLE_RATE);
    const long a = std::max(0L, at - SAMPLE_RATE * 30 / 1000), b = std::max(0L, at - SAMPLE_RATE * 3 / 1000);
    double e = 0.0;
    for (long i = a; i < b && i < static_cast<long>(mono.size()); ++i)
        e += static_cast<double>(mono[i]) * mono[i];
    return e / std::max(1L, b - a);
}

// How far an attack stands out of the mix before it: the clearer of the whole band and the band
// above the bass, where a hat or a pluck is heard even over a loud bass line.
float clarity_db(const Attack& a, const std::vector<float>& mix, const std::vector<float>& upper, double t) {
    const double full = 10.0 * std::log10((a.full + 1e-12) / (bed_energy(mix, t) + 1e-9));
    const double high = 10.0 * std::log10((a.upper + 1e-12) / (bed_energy(upper, t) + 1e-9));
    return static_cast<float>(std::max(full, high));
}

// Cookbook shelving filter (shelf slope 1), direct form I.
class Shelf {
  public:
    Shelf(double hz, double gain_db, bool high) {
        const double A = std::pow(10.0, gain_db / 40.0), w = TAU * hz / SAMPLE_RATE;
        const double c = std::cos(w), alpha = std::sin(w) / 2.0 * std::sqrt(2.0),
                     r = 2.0 * std::sqrt(A) * alpha;
        const double sg = high ? -1.0 : 1.0;
        const double a0 = (A + 1) + sg * (A - 1) * c + r;
        _b0 = A * ((A + 1) - sg * (A - 1) * c + r) / a0;
        _b1 = sg * 2 * A * ((A - 1) - sg * (A + 1) * c) / a0;
        _b2 = A * ((A + 1) - sg * (A - 1) * c - r) / a0;
        _a1 = -sg * 2 * ((A - 1) + sg * (A + 1) * c) / a0;
        _a2 = ((A + 1) + sg * (A - 1) * c - r) / a0;
    }
    float run(float x) {
        const double y = _b0 * x + _b1 * _x1 + _b2 * _x2 - _a1 * _y1 - _a2 * _y2;
        _x2 = _x1, _x1 = x, _y2 = _y1, _y1 = y;
        return static_cast<float>(y);
    }
    // How much the filter scales the power of a sine at `hz`.
    [[nodiscard]] double power_gain(double hz) const {
        const std::complex<double> z1 = std::polar(1.0, -TAU * hz / SAMPLE_RATE), z2 = z1 * z1;
        return std::norm((_b0 + _b1 * z1 + _b2 * z2) / (1.0 + _a1 * z1 + _a2 * z2));
    }

  private:
    double _b0, _b1, _b2, _a1, _a2, _x1 = 0, _x2 = 0, _y1 = 0, _y2 = 0;
};

// The long-term power spectrum of a signal: Hann-windowed frames, their power averaged per bin.
constexpr int SPECTRUM_SIZE = 4096;

std::vector<double> mean_power_spectrum(const std::vector<float>& mono) {
    std::vector<double> power(SPECTRUM_SIZE / 2 + 1, 0.0), hann(SPECTRUM_SIZE);
    for (int i = 0; i < SPECTRUM_SIZE; ++i) hann[i] = 0.5 - 0.5 * std::cos(TAU * i / SPECTRUM_SIZE);
    std::vector<std::complex<double>> buf(SPECTRUM_SIZE);
    for (size_t at = 0; at + SPECTRUM_SIZE <= mono.size(); at += SPECTRUM_SIZE) {
        for (int i = 0; i < SPECTRUM_SIZE; ++i) buf[i] = mono[at + i] * hann[i];
        fft(buf);
        for (size_t k = 0; k < power.size(); ++k) power[k] += std::norm(buf[k]);
    }
    return power;
}

// Shares of the power below 150 Hz and above 2 kHz, read from the spectrum (so the bands add up to
// the whole), after a low and a high shelf.
struct Shares {
    double low = 0.0, high = 0.0;
};

Shares band_shares(const std::vector<double>& power, const Shelf& lo, const Shelf& hi) {
    double e_low = 0.0, e_high = 0.0, e_all = 0.0;
    for (size_t k = 0; k < power.size(); ++k) {
        const double hz = static_cast<double>(k) * SAMPLE_RATE / SPECTRUM_SIZE;
        const double e = power[k] * lo.power_gain(hz) * hi.power_gain(hz);
        e_all += e;
        if (hz < 150.0) e_low += e;
        if (hz > 2000.0) e_high += e;
    }
    const double all = std::max(e_all, 1e-12);
    return {e_low / all, e_high / all};
}

// Each family's mastering colour: the most of its power it keeps below 150 Hz, and the share above
// 2 kHz it is brought to (or, for the acoustic families, lifted to at least).
struct Colour {
    double low_max, high;
    bool high_exact;
};

Colour family_colour(Family family) {
    switch (family) {
        case Family::Synthwave:
            return {0.30, 0.20, true};  // bright saws over a round bass
        case Family::Jazz:
            return {0.25, 0.07, false};
        case Family::BassMusic:
            return {0.33, 0.09, true};  // the heaviest low end, a dark top
        case Family::Orchestral:
            return {0.26, 0.06, true};  // warm strings and brass, no hiss
        case Family::Chip:
            return {0.28, 0.07, false};
        case Family::Acoustic:
            return {0.28, 0.07, false};
        case Family::Club:
            return {0.30, 0.22, true};  // hats and open cymbals up front
        case Family::Ambient:
            return {0.30, 0.10, false};  // bells in the dark
        case Family::Lofi:
            return {0.30, 0.05, true};  // dusty, rolled off
    }
    return {0.33, 0.07, false};
}

// A mastering tilt: a low shelf at 150 Hz and a high shelf at 2.5 kHz, each set by halving the
// search. A third of the power below 150 Hz is about where club and pop masters carry their kick
// and bass, the acoustic and orchestral families less; past a half, the bass outweighs the whole
// song above it, and once the song is brought to a loudness (which a meter, like the ear, hears
// little of in the bass) the hats, the chords and the lead are left quiet.
void balance_bands(StereoBuffer& mix, Family family) {
    const Colour colour = family_colour(family);
    const size_t n = mix.size();
    std::vector<float> mono(n);
    for (size_t i = 0; i < n; ++i) mono[i] = 0.5f * (mix.l[i] + mix.r[i]);
    const std::vector<double> power = mean_power_spectrum(mono);
    auto shares = [&](double low_db, double high_db) {
        return band_shares(power, Shelf(150, low_db, false), Shelf(2500, high_db, true));
    };
    double low_db = 0.0, high_db = 0.0;
    if (shares(0.0, 0.0).low > colour.low_max) {
        double lo = -18.0, hi = 0.0;
        for (int k = 0; k < 8; ++k) {
            const double mid = 0.5 * (lo + hi);
            (shares(mid, 0.0).low > colour.low_max ? hi : lo) = mid;
        }
        low_db = lo;
    }
    const double high_now = shares(low_db, 0.0).high;
    if (high_now < colour.high || (colour.high_exact && high_now > colour.high)) {
        double lo = colour.high_exact ? -9.0 : 0.0, hi = 9.0;
        for (int k = 0; k < 7; ++k) {
            const double mid = 0.5 * (lo + hi);
            (shares(low_db, mid).high < colour.high ? lo : hi) = mid;
        }
        high_db = 0.5 * (lo + hi);
        // A cut of the treble must not push the bass back over its ceiling.
        while (shares(low_db, high_db).low > colour.low_max + 0.005 && low_db > -18.0) low_db -= 0.5;
    }
    Shelf ll(150, low_db, false), lr(150, low_db, false), hl(2500, high_db, true), hr(2500, high_db, true);
    for (size_t i = 0; i < n; ++i) {
        mix.l[i] = hl.run(ll.run(mix.l[i]));
        mix.r[i] = hr.run(lr.run(mix.r[i]));
    }
}

// Tone shapes of the families: a family's mixes differ from the others' in the middle of the range,
// where a mix's tone colour is heard, not only in the bass and treble the mastering sets. Shapes are
// broad (no ringing filter smears an attack) and leave the drums alone, whose attacks most notes
// follow: the chord bed, all tonal parts, or the whole mix once its attacks are read.
struct BedStage {
    enum class Kind { Bell, High, Low } kind;
    double hz, gain_db, q;
};

std::vector<BedStage> chord_shape(Family family) {
    using K = BedStage::Kind;
    switch (family) {
        case Family::Orchestral:
            // A string section's body: no sub-bass and a soft top, the hall bringing its middle forward.
            return {{K::High, 220, 0, 0.7}, {K::Low, 2600, 0, 0.7}};
        default:
            return {};
    }
}

std::vector<BedStage> voice_shape(Family family) {
    using K = BedStage::Kind;
    switch (family) {
        case Family::Synthwave:
            // Scooped saws: weight and sizzle, the middle hollowed out.
            return {{K::Bell, 900, -10, 0.6}, {K::Bell, 5000, 8, 0.7}};
        default:
            return {};
    }
}

std::vector<BedStage> hall_shape(Family family) {
    using K = BedStage::Kind;
    switch (family) {
        case Family::Orchestral:
            // The hall: the whole orchestra's middle and presence forward.
            return {{K::Bell, 1400, 7, 0.5}, {K::Bell, 2000, 6, 0.8}};
        case Family::Ambient:
            // Glassy: the bells' and the choir's air lifted over their dark bed.
            return {{K::Bell, 3000, 6, 0.5}};
        default:
            return {};
    }
}

void shape_bed(StereoBuffer& bed, const std::vector<BedStage>& stages) {
    for (const BedStage& st : stages) {
        const double k = 1.0 / st.q, lift = std::pow(10.0, st.gain_db / 20.0) - 1.0;
        for (std::vector<float>* ch : {&bed.l, &bed.r}) {
            Svf f;
            f.set(st.hz, st.q);
            for (float& x : *ch) {
                f.process(x);
                x = static_cast<float>(st.kind == BedStage::Kind::High  ? f.high
                                       : st.kind == BedStage::Kind::Low ? f.low
                                                                        : x + lift * k * f.band);
            }
        }
    }
}

}  // namespace

StereoBuffer render_score(const Score& score, const SongStyle& style, int index, AttackMap* attacks) {
    const size_t n = static_cast<size_t>(score.length * SAMPLE_RATE);
    StereoBuffer dry, send_rev, send_delay;
    dry.resize(n);
    send_rev.resize(n);
    send_delay.resize(n);
    StereoBuffer chords, bass;
    chords.resize(n);
    // In the top tier the pads and the bass make room for every kick and snare, so the drums
    // and the lead stand out as attacks.
    const bool top_tier = song_tier(index) == 3;
    if (top_tier) bass.resize(n);
    uint32_t seed = 1000u + static_cast<uint32_t>(index) * 7777u;
    const bool electronic = style.kit == Kit::Electronic || style.kit == Kit::E808;
    std::vector<Attack> tone_attack(score.tones.size()), drum_attack(score.drums.size());
    for (size_t ti = 0; ti < score.tones.size(); ++ti) {
        const ToneEvent& e = score.tones[ti];
        const double bright = 0.75 + 0.5 * e.vel;
        std::vector<float> s = render_tone(e.timbre, e.midi, e.dur, e.vel, ++seed, bright);
        const size_t at = static_cast<size_t>(std::llround(e.t * SAMPLE_RATE));
        const float g = bus_gain(e.bus);
        tone_attack[ti] = attack_energy(s, g);
        if (e.bus == Bus::Chords) {
            chords.add_mono(s, at, g, e.pan);
            continue;
        }
        if (top_tier && e.bus == Bus::Bass) {
            bass.add_mono(s, at, g, e.pan);
            continue;
        }
        dry.add_mono(s, at, g, e.pan);
        if (e.bus != Bus::Bass) send_rev.add_mono(s, at, g * style.reverb, e.pan);
        if (e.bus == Bus::Lead || e.bus == Bus::Arp) send_delay.add_mono(s, at, g * style.delay, e.pan);
    }
    shape_bed(chords, chord_shape(song_family(index)));
    // Chords duck under the kick in electronic styles, the pumping those styles are known for.
    std::vector<float> duck(n, 1.0f);
    if (electronic || top_tier) {
        for (const DrumEvent& d : score.drums) {
            if (d.role != DrumRole::Kick && !(top_tier && d.role == DrumRole::Snare)) continue;
            size_t at = static_cast<size_t>(std::llround(d.t * SAMPLE_RATE));
            for (size_t i = 0; i < static_cast<size_t>(0.3 * SAMPLE_RATE) && at + i < n; ++i) {
                float t = static_cast<float>(i) / SAMPLE_RATE;
                float v = 1.0f - 0.55f * std::exp(-t / 0.09f);
                duck[at + i] = std::min(duck[at + i], v);
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        float cl = chords.l[i] * duck[i], cr = chords.r[i] * duck[i];
        dry.l[i] += cl;
        dry.r[i] += cr;
        send_rev.l[i] += cl * style.reverb * 1.2f;
        send_rev.r[i] += cr * style.reverb * 1.2f;
    }
    if (top_tier)
        for (size_t i = 0; i < n; ++i) {
            const float d = 0.3f + 0.7f * duck[i];  // the bass dips less than the pads
            dry.l[i] += bass.l[i] * d;
            dry.r[i] += bass.r[i] * d;
        }
    chords = StereoBuffer{};
    bass = StereoBuffer{};
    const std::vector<BedStage> bed = voice_shape(song_family(index));
    shape_bed(dry, bed);
    shape_bed(send_rev, bed);
    shape_bed(send_delay, bed);
    // Through a broken radio the band plays, but the beat is in the room: the kit stays out of
    // the radio's narrow band, so its hats keep their top and its kick its weight.
    const bool radio = style.extra == Extra::Static;
    StereoBuffer room;
    if (radio) room.resize(n);
    StereoBuffer& kit = radio ? room : dry;
    for (size_t di = 0; di < score.drums.size(); ++di) {
        const DrumEvent& d = score.drums[di];
        std::vector<float> s = render_drum(d.drum, d.vel, d.pitch, ++seed);
        const size_t at = static_cast<size_t>(std::llround(d.t * SAMPLE_RATE));
        drum_attack[di] = attack_energy(s, bus_gain(Bus::Drums));
        kit.add_mono(s, at, bus_gain(Bus::Drums), d.pan);
        if (d.role != DrumRole::Kick)
            send_rev.add_mono(s, at, bus_gain(Bus::Drums) * style.reverb * 0.5f, d.pan);
    }
    // Extra layers.
    Noise noise(0xC0FFEEu + index);
    if (style.extra == Extra::Wind || style.extra == Extra::Rain || style.extra == Extra::Static) {
        Svf fl, fr;
        for (size_t i = 0; i < n; ++i) {
            double t = static_cast<double>(i) / SAMPLE_RATE;
            if (i % 64 == 0) {
                double sweep = style.extra == Extra::Wind
                                   ? 500 + 400 * std::sin(TAU * t / 7.3) + 250 * std::sin(TAU * t / 2.9)
                                   : 5000.0;
                fl.set(sweep, style.extra == Extra::Wind ? 2.5 : 0.5);
                fr.set(sweep * 1.07, style.extra == Extra::Wind ? 2.5 : 0.5);
            }
            fl.process(noise.next());
            fr.process(noise.next());
            float amp = style.extra == Extra::Wind
                            ? static_cast<float>(0.05 * (0.6 + 0.4 * std::sin(TAU * t / 5.1)))
                        : style.extra == Extra::Rain ? 0.005f
                                                     : 0.012f;  // rain stays under the attacks
            float vl = static_cast<float>(style.extra == Extra::Wind ? fl.band : fl.high) * amp;
            float vr = static_cast<float>(style.extra == Extra::Wind ? fr.band : fr.high) * amp;
            if (style.extra == Extra::Static && noise.next() > 0.9993f) {
                vl += 0.08f * noise.next();  // crackle
                vr += 0.08f * noise.next();
            }
            dry.l[i] += vl;
            dry.r[i] += vr;
        }
    }
    // Sends.
    Reverb rl(0), rr(23);
    for (size_t i = 0; i < n; ++i) {
        dry.l[i] += rl.process(send_rev.l[i]);
        dry.r[i] += rr.process(send_rev.r[i]);
    }
    const double delay_beats = style.extra == Extra::Echo ? 1.0 : 0.75;
    apply_delay(send_delay, dry, delay_beats * score.beat_sec, style.extra == Extra::Echo ? 0.55f : 0.35f,
                1.0f);
    // A broken radio: band-limited and a touch saturated.
    if (style.extra == Extra::Static) {
        Svf hl, hr, ll, lr;
        hl.set(250, 0.7), hr.set(250, 0.7), ll.set(5200, 0.7), lr.set(5200, 0.7);
        // In the choruses and the climax the radio sinks under the drums in the room, whose hats
        // roll there.
        std::vector<float> band(n, 1.0f);
        for (const Section& s : score.sections) {
            if (s.kind != SectionKind::Climax && s.kind != SectionKind::Chorus) continue;
            const double ramp = 0.15;
            for (size_t i = static_cast<size_t>(std::max(0.0, s.t0 - ramp) * SAMPLE_RATE);
                 i < n && i < static_cast<size_t>((s.t1 + ramp) * SAMPLE_RATE); ++i) {
                const double t = static_cast<double>(i) / SAMPLE_RATE;
                const double in = std::clamp(std::min(t - (s.t0 - ramp), s.t1 + ramp - t) / ramp, 0.0, 1.0);
                band[i] = static_cast<float>(1.0 - RADIO_DIP * in);
            }
        }
        for (size_t i = 0; i < n; ++i) {
            hl.process(dry.l[i]), hr.process(dry.r[i]);
            ll.process(hl.high), lr.process(hr.high);
            dry.l[i] =
                static_cast<float>((std::tanh(ll.low * 1.5) / 1.5 + 0.25 * dry.l[i]) * band[i] + room.l[i]);
            dry.r[i] =
                static_cast<float>((std::tanh(lr.low * 1.5) / 1.5 + 0.25 * dry.r[i]) * band[i] + room.r[i]);
        }
        room = StereoBuffer{};
    }
    // DC and rumble out.
    Svf dl, dr;
    dl.set(28, 0.7), dr.set(28, 0.7);
    for (size_t i = 0; i < n; ++i) {
        dl.process(dry.l[i]), dr.process(dry.r[i]);
        dry.l[i] = static_cast<float>(dl.high);
        dry.r[i] = static_cast<float>(dr.high);
    }
    balance_bands(dry, song_family(index));
    // Fade the last half second so the file ends in silence.
    const size_t fade = static_cast<size_t>(0.5 * SAMPLE_RATE);
    for (size_t i = 0; i < fade && i < n; ++i) {
        float g = static_cast<float>(i) / fade;
        dry.l[n - 1 - i] *= g;
        dry.r[n - 1 - i] *= g;
    }
    if (attacks) {
        std::vector<float> mono(n), upper(n);
        Svf hp;
        hp.set(UPPER_HZ, 0.7);
        for (size_t i = 0; i < n; ++i) {
            mono[i] = 0.5f * (dry.l[i] + dry.r[i]);
            hp.process(mono[i]);
            upper[i] = static_cast<float>(hp.high);
        }
        attacks->tone_db.resize(score.tones.size());
        attacks->drum_db.resize(score.drums.size());
        for (size_t i = 0; i < score.tones.size(); ++i)
            attacks->tone_db[i] = clarity_db(tone_attack[i], mono, upper, score.tones[i].t);
        for (size_t i = 0; i < score.drums.size(); ++i)
            attacks->drum_db[i] = clarity_db(drum_attack[i], mono, upper, score.drums[i].t);
    }
    // Once the attacks are read: the hall's lift of the middle would count against the orchestra's
    // own attacks, which it raises as much as the bed around them.
    shape_bed(dry, hall_shape(song_family(index)));
    master_signal(dry, -14.5, 0.78);  // headroom for the coder's overshoot on sharp attacks
    return dry;
}

}  // namespace qv::assetgen
