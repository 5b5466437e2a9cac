/*
 * Turns a note or a drum hit into a mono float buffer at SAMPLE_RATE. For notes, render_tone picks
 * one of four methods by timbre and passes its settings: oscillators and filters described by a
 * Patch, a plucked string, two-operator FM, or a sum of sines. Drum hits are built in render_drum
 * from swept tones, square waves and filtered noise. Phases, filters and noise generators are
 * locals, so nothing carries over between calls and the same arguments give the same samples. Tone
 * buffers run past the held time to make room for the release.
 */
#include "tools/assetgen/instrument.h"

#include <algorithm>
#include <cmath>

#include "tools/assetgen/dsp.h"

namespace qv::assetgen {
namespace {

// Settings of one render_subtractive voice. A timbre overrides only some of them, so changing a
// default here alters each timbre that leaves it alone. Attack, decay and release are in seconds;
// decay and release are time constants, after which 37 percent of the distance is left.
struct Patch {
    enum class Osc { Saw, Square, Pulse, Triangle, Sine } osc = Osc::Saw;
    double a = 0.003, d = 0.3, s = 0.6, r = 0.15;
    double cutoff = 6.0;      // multiple of the fundamental
    double cutoff_env = 0.0;  // extra multiple at the envelope peak
    double env_decay = 0.2;   // seconds of the filter envelope
    // Resonance of the first filter; the second one is fixed at 0.7.
    double q = 0.8;
    int voices = 1;
    // Offset of the two outermost voices; a single voice ignores it.
    double detune_cents = 0.0;
    // Depth in semitones, rate in hertz, delay in seconds.
    double vibrato = 0.0, vibrato_rate = 5.0, vibrato_delay = 0.3;
    // Level of the noise mixed in before the filters; it fades with a time constant of 80 ms.
    double noise = 0.0;
    double drive = 0.0;
    double sub = 0.0;    // sine one octave down
    double chiff = 0.0;  // a 2.5 ms burst of breath or pick noise on top of the attack
};

// Sums the oscillators, sends them through two low-pass filters and optional saturation, then
// applies the amplitude envelope. The cutoff is a multiple of the note's frequency, so the tone
// colour stays similar from low to high notes.
std::vector<float> render_subtractive(const Patch& p, double midi, double dur, float vel, uint32_t seed,
                                      double bright) {
    const double f0 = midi_hz(midi);
    // Five release time constants bring the level down to exp(-5), about 0.7 percent, before the
    // buffer ends.
    const size_t n = static_cast<size_t>((dur + p.r * 5.0 + 0.01) * SAMPLE_RATE);
    std::vector<float> out(n);
    Noise noise(seed * 2654435761u + 1);
    std::vector<double> phase(p.voices);
    // Voices start 0.37 of a cycle apart so their edges do not coincide. The phase has to stay
    // within 0 to 1, where poly_blep looks for the jumps.
    for (int v = 0; v < p.voices; ++v) phase[v] = std::fmod(v * 0.37 + (seed % 97) * 0.01, 1.0);
    double sub_phase = 0.0;
    std::vector<double> detune(p.voices, 1.0);
    for (int v = 0; v < p.voices; ++v) {
        // Spreads the voices evenly: five voices at 18 cents get -18, -9, 0, 9 and 18. The test
        // keeps a single voice from dividing by zero.
        double det = p.voices > 1 ? p.detune_cents * (2.0 * v / (p.voices - 1) - 1.0) : 0.0;
        detune[v] = std::pow(2.0, det / 1200.0);
    }
    Svf filter;
    Svf filter2;
    const double cut_base = p.cutoff * bright;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        const double env = adsr(t, dur, p.a, p.d, p.s, p.r);
        // The coefficients are refreshed every 16 samples, about 0.36 ms, which spares a tan per
        // sample. The pass at i = 0 sets both filters before they are first used.
        if (i % 16 == 0) {
            double fenv = std::exp(-t / p.env_decay);
            double cut = f0 * (cut_base + p.cutoff_env * bright * fenv);
            filter.set(cut, p.q);
            filter2.set(cut, 0.7);
        }
        double vib = 1.0;
        if (p.vibrato > 0.0 && t > p.vibrato_delay) {
            // Fades the vibrato in over 0.4 s after the delay. A depth of 0.15 swings the pitch up
            // to 15 cents either way.
            double depth = p.vibrato * std::fmin(1.0, (t - p.vibrato_delay) / 0.4);
            vib = std::pow(2.0, depth * std::sin(TAU * p.vibrato_rate * t) / 12.0);
        }
        double sum = 0.0;
        for (int v = 0; v < p.voices; ++v) {
            double f = f0 * vib * detune[v];
            double dt = f / SAMPLE_RATE;
            double ph = phase[v];
            double s = 0.0;
            switch (p.osc) {
                case Patch::Osc::Saw:
                    s = saw_wave(ph, dt);
                    break;
                case Patch::Osc::Square:
                    s = pulse_wave(ph, dt, 0.5);
                    break;
                case Patch::Osc::Pulse:
                    s = pulse_wave(ph, dt, 0.25);
                    break;
                case Patch::Osc::Triangle:
                    // Rises from -1 at phase 0 to 1 at phase 0.5 and falls back. It has corners
                    // but no jumps, so it goes without poly_blep.
                    s = 1.0 - 4.0 * std::fabs(ph - 0.5);
                    break;
                case Patch::Osc::Sine:
                    s = std::sin(TAU * ph);
                    break;
            }
            sum += s;
            ph += dt;
            if (ph >= 1.0) ph -= 1.0;
            phase[v] = ph;
        }
        // Detuned voices drift in and out of step, so their powers add rather than their peaks;
        // the root keeps loudness roughly even across voice counts.
        sum /= std::sqrt(static_cast<double>(p.voices));
        if (p.sub > 0.0) {
            sum += p.sub * std::sin(TAU * sub_phase);
            // Follows f0 without vibrato, so the low end stays steady.
            sub_phase += f0 * 0.5 / SAMPLE_RATE;
            if (sub_phase >= 1.0) sub_phase -= 1.0;
        }
        if (p.noise > 0.0) sum += p.noise * noise.next() * std::exp(-t / 0.08);
        // Two 12 dB per octave stages in series give a 24 dB slope.
        filter.process(sum);
        filter2.process(filter.low);
        double y = filter2.low;
        // The divisor maps an input of 1 back to 1, so drive lifts quiet parts and flattens peaks.
        // At 1.5, small signals grow about 2.5 times.
        if (p.drive > 0.0) y = std::tanh(y * (1.0 + p.drive)) / std::tanh(1.0 + p.drive);
        // The chiff bypasses filter and envelope, so it sounds at once even under a slow attack.
        // Its noise is drawn on each sample, even at chiff 0, from the generator that p.noise also
        // uses; changing the number or order of draws changes the sound.
        out[i] = static_cast<float>((y * env + p.chiff * noise.next() * std::exp(-t / 0.0025)) * vel);
    }
    return out;
}

// Karplus-Strong plucked string: a noise burst circulating through a lowpass and an allpass tuner.
std::vector<float> render_string(double midi, double dur, float vel, uint32_t seed, double damping,
                                 double brightness, double body, double release) {
    const double f0 = midi_hz(midi);
    const double period = SAMPLE_RATE / f0;
    // Weight of the neighbouring sample in the averaging lowpass: 0 leaves the highs alone, 0.5 is
    // a plain mean and dulls them fastest.
    const double s = 0.5 * std::clamp(damping, 0.0, 1.0);
    // For A4 the period is 100.227 samples; at a damping of 0.25, s is 0.125 and len is
    // floor(100.002) = 100. Taking off 0.1 keeps frac between 0.1 and 1.1 while len is not forced
    // up to 2, so c stays between about -0.05 and 0.82, where the allpass is stable.
    const int len = std::max(2, static_cast<int>(std::floor(period - s - 0.1)));
    const double frac = period - len - s;
    const double c = (1.0 - frac) / (1.0 + frac);
    std::vector<double> line(static_cast<size_t>(len), 0.0);
    Noise noise(seed * 747796405u + 3);
    Svf shaper;
    // At a brightness of 0.7 the burst is cut at 11.8 times the note's frequency, and never above
    // 16 kHz.
    shaper.set(std::fmin(f0 * (2.0 + 14.0 * brightness), 16000.0), 0.6);
    double mean = 0.0;
    for (double& v : line) {
        shaper.process(noise.next());
        v = shaper.low;
        mean += v;
    }
    // A constant offset would pass the average and the allpass unchanged and linger in the loop,
    // so it is taken out of the burst first.
    mean /= len;
    for (double& v : line) v -= mean;
    // Time to fall by 60 dB, from 3.1 s at damping 0 to 0.6 s at damping 1. The loop goes round
    // about f0 times a second, so the root in the next line spreads that fall over t60 * f0
    // rounds. The averaging makes the highs die sooner.
    const double t60 = 0.6 + 2.5 * (1.0 - damping);
    const double loss = std::pow(0.001, 1.0 / (t60 * f0));
    const size_t n = static_cast<size_t>((dur + release * 5.0 + 0.01) * SAMPLE_RATE);
    std::vector<float> out(n);
    Svf body_f;
    body_f.set(f0 * 2.5 + 180.0, 1.2);
    double ap_x1 = 0.0, ap_y1 = 0.0, peak = 1e-9;
    int idx = 0;
    for (size_t i = 0; i < n; ++i) {
        const double cur = line[idx];
        const double nxt = line[(idx + 1) % len];
        const double lp = (1.0 - s) * cur + s * nxt;
        const double ap = c * lp + ap_x1 - c * ap_y1;
        ap_x1 = lp;
        ap_y1 = ap;
        // The filtered sample replaces the one just read and comes round again len steps later,
        // duller and quieter each time.
        line[idx] = ap * loss;
        idx = (idx + 1) % len;
        body_f.process(cur);
        // The body resonance colours the output only; it is not fed back, so it does not affect
        // how long the string rings.
        const double o = cur + body * body_f.band;
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        const double env = t < dur ? 1.0 : std::exp(-(t - dur) / release);
        out[i] = static_cast<float>(o * env);
        // Measured over the first four rounds and before the release envelope, so a very short
        // note is not boosted. The start value of 1e-9 keeps the division below finite.
        if (i < static_cast<size_t>(len) * 4) peak = std::fmax(peak, std::fabs(o));
    }
    const float g = static_cast<float>(vel / peak * 0.8);
    for (float& v : out) v *= g;
    return out;
}

// Two-operator FM: electric piano, bells and vibraphone.
std::vector<float> render_fm(double midi, double dur, float vel, double ratio, double index,
                             double index_decay, double amp_decay, double release, double tremolo,
                             double bright, double mallet = 0.0) {
    // The modulator runs at ratio times the note and bends the carrier's phase by up to idx
    // radians. As idx decays the sidebands fade and the tone moves towards a pure sine, while
    // amp_decay governs loudness separately.
    const double f0 = midi_hz(midi);
    const size_t n = static_cast<size_t>((dur + release * 5.0 + 0.01) * SAMPLE_RATE);
    std::vector<float> out(n);
    double pc = 0.0, pm = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        double idx = index * bright * std::exp(-t / index_decay);
        double m = std::sin(TAU * pm) * idx;
        double s = std::sin(TAU * pc + m);
        double env = std::fmin(1.0, t / 0.0015) * std::exp(-t / amp_decay);
        if (t > dur) env *= std::exp(-(t - dur) / release);
        // Swings the level between 1 and 1 - tremolo, 5.5 times a second.
        if (tremolo > 0.0) env *= 1.0 - tremolo * (0.5 + 0.5 * std::sin(TAU * 5.5 * t));
        // The mallet's knock: a high inharmonic partial gone within a few milliseconds.
        if (mallet > 0.0)
            s += mallet * std::sin(TAU * f0 * 7.13 * t) * std::exp(-t / 0.003) / std::fmax(env, 0.05);
        // The mallet term was divided by env and is multiplied by it here, so the knock keeps its
        // own level and decay. The floor of 0.05 matters at t = 0, where env is 0.
        out[i] = static_cast<float>(s * env * vel);
        pc += f0 / SAMPLE_RATE;
        pm += f0 * ratio / SAMPLE_RATE;
        if (pc >= 1.0) pc -= 1.0;
        if (pm >= 1.0) pm -= 1.0;
    }
    return out;
}

// Additive partials with their own decays: marimba, organ, piano and choir colours.
std::vector<float> render_additive(double midi, double dur, float vel, const double* ratios,
                                   const double* amps, const double* decays, int count, double attack,
                                   double release) {
    // The three tables must each hold count entries; each partial is rendered over the whole
    // buffer and added in.
    const double f0 = midi_hz(midi);
    const size_t n = static_cast<size_t>((dur + release * 5.0 + 0.01) * SAMPLE_RATE);
    std::vector<float> out(n);
    for (int k = 0; k < count; ++k) {
        const double f = f0 * ratios[k];
        // Partials above half the sample rate would fold back as false lower tones. The top piano
        // partial, 8.03 times the note, drops out from MIDI note 99 upwards.
        if (f > SAMPLE_RATE * 0.45) continue;
        const double inc = f / SAMPLE_RATE;
        double ph = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / SAMPLE_RATE;
            // A decay of 0 marks a partial that holds its level until the release.
            double env = std::fmin(1.0, t / attack) * (decays[k] > 0.0 ? std::exp(-t / decays[k]) : 1.0);
            if (t > dur) env *= std::exp(-(t - dur) / release);
            out[i] += static_cast<float>(amps[k] * env * std::sin(TAU * ph));
            ph += inc;
            if (ph >= 1.0) ph -= 1.0;
        }
    }
    for (float& v : out) v *= vel;
    return out;
}

}  // namespace

// A fixed list, not derived from attack times: Strings, Pad and Choir rise over 0.18 to 0.35 s,
// but Reese opens in 5 ms. A new timbre counts as not soft until it is added here.
bool timbre_is_soft(Timbre timbre) {
    return timbre == Timbre::Strings || timbre == Timbre::Pad || timbre == Timbre::Choir ||
           timbre == Timbre::Reese;
}

// The factor on vel is each timbre's own level trim. The bright argument acts on the Patch and FM
// timbres and, through damping, on Pluck; the additive timbres and the other strings ignore it. A
// value matching no case gives an empty buffer.
std::vector<float> render_tone(Timbre timbre, double midi, double dur, float vel, uint32_t seed,
                               double bright) {
    Patch p;
    switch (timbre) {
        case Timbre::Square:
            p.osc = Patch::Osc::Square, p.a = 0.001, p.d = 0.2, p.s = 0.7, p.r = 0.04, p.cutoff = 30,
            p.q = 0.6;
            p.vibrato = 0.15, p.vibrato_rate = 6.0, p.vibrato_delay = 0.25, p.chiff = 0.12;
            return render_subtractive(p, midi, dur, vel * 0.5f, seed, bright);
        case Timbre::Pulse:
            p.osc = Patch::Osc::Pulse, p.a = 0.001, p.d = 0.15, p.s = 0.6, p.r = 0.03, p.cutoff = 30,
            p.q = 0.6, p.chiff = 0.12;
            return render_subtractive(p, midi, dur, vel * 0.5f, seed, bright);
        case Timbre::Triangle:
        case Timbre::ChipBass:
            p.osc = Patch::Osc::Triangle, p.a = 0.001, p.d = 0.3, p.s = 0.85, p.r = 0.03, p.cutoff = 40,
            p.q = 0.6;
            return render_subtractive(p, midi, dur, vel * 0.9f, seed, bright);
        case Timbre::Saw:
            p.osc = Patch::Osc::Saw, p.a = 0.002, p.d = 0.25, p.s = 0.65, p.r = 0.12, p.cutoff = 3.0,
            p.cutoff_env = 8.0, p.env_decay = 0.18, p.q = 1.0, p.voices = 2, p.detune_cents = 7;
            p.vibrato = 0.12, p.vibrato_delay = 0.35, p.chiff = 0.2;
            return render_subtractive(p, midi, dur, vel * 0.45f, seed, bright);
        case Timbre::SuperSaw:
            p.osc = Patch::Osc::Saw, p.a = 0.003, p.d = 0.4, p.s = 0.75, p.r = 0.25, p.cutoff = 5.0,
            p.cutoff_env = 6.0, p.env_decay = 0.3, p.q = 0.8, p.voices = 5, p.detune_cents = 18;
            return render_subtractive(p, midi, dur, vel * 0.35f, seed, bright);
        case Timbre::Sine:
            p.osc = Patch::Osc::Sine, p.a = 0.002, p.d = 0.5, p.s = 0.7, p.r = 0.2, p.cutoff = 20;
            return render_subtractive(p, midi, dur, vel * 0.8f, seed, bright);
        case Timbre::Flute:
            p.osc = Patch::Osc::Triangle, p.a = 0.004, p.d = 0.3, p.s = 0.8, p.r = 0.12, p.cutoff = 4.0,
            p.cutoff_env = 3.0, p.env_decay = 0.05, p.noise = 0.5, p.vibrato = 0.18, p.vibrato_delay = 0.2;
            p.chiff = 0.4;  // the tongue: a flute note starts with a clear puff
            return render_subtractive(p, midi, dur, vel * 0.7f, seed, bright);
        case Timbre::Brass:
            p.osc = Patch::Osc::Saw, p.a = 0.004, p.d = 0.3, p.s = 0.7, p.r = 0.15, p.cutoff = 1.5,
            p.cutoff_env = 7.0, p.env_decay = 0.12, p.q = 0.9, p.voices = 3, p.detune_cents = 6,
            p.drive = 0.6;
            p.vibrato = 0.1, p.vibrato_delay = 0.4, p.chiff = 0.3, p.a = 0.002;
            return render_subtractive(p, midi, dur, vel * 0.5f, seed, bright);
        case Timbre::Strings:
            p.osc = Patch::Osc::Saw, p.a = 0.18, p.d = 0.5, p.s = 0.85, p.r = 0.45, p.cutoff = 3.5,
            p.cutoff_env = 1.0, p.env_decay = 0.5, p.q = 0.7, p.voices = 5, p.detune_cents = 12;
            p.vibrato = 0.08, p.vibrato_delay = 0.3;
            return render_subtractive(p, midi, dur, vel * 0.35f, seed, bright);
        case Timbre::Pad:
            p.osc = Patch::Osc::Saw, p.a = 0.35, p.d = 1.0, p.s = 0.8, p.r = 0.8, p.cutoff = 2.0,
            p.cutoff_env = 1.5, p.env_decay = 1.5, p.q = 0.9, p.voices = 5, p.detune_cents = 16;
            return render_subtractive(p, midi, dur, vel * 0.3f, seed, bright);
        case Timbre::Choir: {
            const double r[] = {1, 2, 3, 4, 5, 6};
            const double a[] = {1.0, 0.5, 0.35, 0.12, 0.18, 0.06};
            const double d[] = {0, 0, 0, 0, 0, 0};
            auto out = render_additive(midi, dur, vel * 0.3f, r, a, d, 6, 0.25, 0.6);
            return out;
        }
        case Timbre::AcidBass:
            // At bright 1 the cutoff starts at 15.5 times the note, is near 6.7 after 90 ms and
            // settles at 1.5. The high q makes that sweep ring.
            p.osc = Patch::Osc::Saw, p.a = 0.001, p.d = 0.2, p.s = 0.5, p.r = 0.04, p.cutoff = 1.5,
            p.cutoff_env = 14.0, p.env_decay = 0.09, p.q = 4.0, p.drive = 1.5;
            return render_subtractive(p, midi, dur, vel * 0.6f, seed, bright);
        case Timbre::SynthBass:
            p.osc = Patch::Osc::Square, p.a = 0.001, p.d = 0.25, p.s = 0.6, p.r = 0.05, p.cutoff = 1.5,
            p.cutoff_env = 6.0, p.env_decay = 0.08, p.q = 1.2, p.sub = 0.6, p.drive = 0.4;
            return render_subtractive(p, midi, dur, vel * 0.6f, seed, bright);
        case Timbre::SubBass:
            p.osc = Patch::Osc::Sine, p.a = 0.002, p.d = 0.6, p.s = 0.85, p.r = 0.08, p.cutoff = 10,
            p.drive = 0.5;
            return render_subtractive(p, midi, dur, vel * 1.0f, seed, bright);
        case Timbre::Reese:
            p.osc = Patch::Osc::Saw, p.a = 0.005, p.d = 0.5, p.s = 0.9, p.r = 0.08, p.cutoff = 2.5,
            p.cutoff_env = 2.0, p.env_decay = 0.2, p.q = 1.0, p.voices = 3, p.detune_cents = 22, p.sub = 0.7;
            return render_subtractive(p, midi, dur, vel * 0.6f, seed, bright);
        case Timbre::Organ: {
            const double r[] = {0.5, 1, 2, 3, 4, 6};
            const double a[] = {0.5, 1.0, 0.7, 0.4, 0.3, 0.15};
            // Only the top partial decays, which gives the start of an otherwise steady tone a
            // short accent.
            const double d[] = {0, 0, 0, 0, 0, 0.12};
            return render_additive(midi, dur, vel * 0.25f, r, a, d, 6, 0.004, 0.06);
        }
        case Timbre::Marimba: {
            const double r[] = {1, 3.93, 9.2};
            const double a[] = {1.0, 0.35, 0.1};
            const double d[] = {0.45, 0.08, 0.03};
            // The cap keeps the buffer to at most 0.6 + 5 * 0.1 + 0.01 = 1.11 s, however long the
            // note.
            return render_additive(midi, std::min(dur, 0.6), vel * 0.8f, r, a, d, 3, 0.001, 0.1);
        }
        case Timbre::Piano: {
            // The ratios are stretched slightly, as in stiff piano strings, and higher partials
            // decay sooner, so the note mellows as it rings.
            const double r[] = {1, 2.001, 3.003, 4.006, 5.01, 6.02, 8.03};
            const double a[] = {1.0, 0.6, 0.35, 0.25, 0.12, 0.08, 0.04};
            const double d[] = {1.6, 0.9, 0.6, 0.45, 0.3, 0.25, 0.15};
            return render_additive(midi, dur, vel * 0.45f, r, a, d, 7, 0.0015, 0.25);
        }
        case Timbre::EPiano:
            return render_fm(midi, dur, vel * 0.7f, 1.0, 1.8, 0.35, 1.4, 0.2, 0.12, bright);
        case Timbre::Bell:
            // The ratio 3.5 puts sidebands between the harmonics, which sounds metallic; the 4.0
            // of Vibes keeps them on whole multiples.
            return render_fm(midi, dur, vel * 0.6f, 3.5, 2.6, 0.6, 1.2, 0.6, 0.0, bright, 0.25);
        case Timbre::Vibes:
            return render_fm(midi, dur, vel * 0.7f, 4.0, 0.8, 0.2, 1.6, 0.4, 0.25, bright, 0.35);
        // Brightness is folded into the index, 4.2 at bright 1, and 1.0 is passed on so that it is
        // not applied twice.
        case Timbre::Growl: {
            // The modulator an octave up leaves only odd partials: hollow, unlike a saw's full row.
            std::vector<float> out = render_fm(midi, dur, vel * 0.6f, 2.0, 3.5 * (0.8 + 0.4 * bright), 0.15,
                                               1.2, 0.1, 0.0, 1.0, 0.3);
            // A breath of noise on the attack, so each note strikes even under the pads.
            Noise noise(seed * 2654435761u + 5);
            // Ends after 661 samples, or sooner in a shorter buffer; by then the noise is down to
            // exp(-6), about 0.25 percent.
            for (size_t i = 0; i < out.size() && i < static_cast<size_t>(0.015 * SAMPLE_RATE); ++i)
                out[i] += static_cast<float>(0.3 * vel * noise.next() *
                                             std::exp(-static_cast<double>(i) / SAMPLE_RATE / 0.0025));
            return out;
        }
        case Timbre::Blip:
            return render_fm(midi, std::min(dur, 0.3), vel * 0.6f, 3.0, 1.2, 0.03, 0.15, 0.05, 0.0, bright,
                             0.2);
        case Timbre::Pluck:
            // A duller setting means more damping: 0.35 at bright 1, 0.6 at bright 0.5.
            return render_string(midi, std::min(dur, 0.9), vel, seed, 0.35 + 0.5 * (1.0 - bright), 0.9, 0.0,
                                 0.1);
        case Timbre::Guitar:
            return render_string(midi, dur, vel, seed, 0.25, 0.7, 0.6, 0.12);
        case Timbre::Lute:
            return render_string(midi, std::min(dur, 0.7), vel, seed, 0.4, 0.85, 0.8, 0.08);
        case Timbre::Harp:
            // Lets the string ring 0.6 s beyond the given duration before the release begins.
            return render_string(midi, dur + 0.6, vel, seed, 0.2, 0.6, 0.3, 0.4);
        case Timbre::Pizz:
            return render_string(midi, std::min(dur, 0.25), vel, seed, 0.7, 0.5, 0.9, 0.06);
        case Timbre::Upright:
            return render_string(midi, dur, vel, seed, 0.8, 0.3, 1.2, 0.08);
    }
    return {};
}

// The length of a hit depends on the drum alone. The pitch is a MIDI note that only Tom and
// Timpani use. Related drums share one loop and differ in the numbers set ahead of it.
std::vector<float> render_drum(Drum drum, float vel, double pitch, uint32_t seed) {
    Noise noise(seed * 2891336453u + 7);
    auto make = [](double seconds) { return std::vector<float>(static_cast<size_t>(seconds * SAMPLE_RATE)); };
    std::vector<float> out;
    switch (drum) {
        case Drum::Kick:
        case Drum::Kick808:
        case Drum::Taiko:
        case Drum::FrameDrum:
        case Drum::Tom: {
            // The plain kick's values, overridden below for the others. The pitch falls from f_hi
            // to f_lo with time constant pd and the level with ad; click and nz are the levels of
            // the attack noise and the skin noise.
            double f_hi = 160, f_lo = 50, pd = 0.035, ad = 0.32, click = 0.7, len = 0.6, nz = 0.0;
            if (drum == Drum::Kick808) f_hi = 130, f_lo = 44, pd = 0.05, ad = 0.8, click = 0.7, len = 1.4;
            if (drum == Drum::Taiko)
                f_hi = 110, f_lo = 62, pd = 0.06, ad = 0.55, click = 0.8, len = 1.2, nz = 0.35;
            if (drum == Drum::FrameDrum)
                f_hi = 140, f_lo = 95, pd = 0.04, ad = 0.22, click = 0.8, len = 0.5, nz = 0.3;
            if (drum == Drum::Tom) {
                // f_lo has to be set before f_hi reads it, which the comma operator guarantees.
                // Pitch 45 is 110 Hz, so the sweep starts at 187 Hz.
                f_lo = midi_hz(pitch), f_hi = f_lo * 1.7, pd = 0.05, ad = 0.35, click = 0.6, len = 0.8,
                nz = 0.2;
            }
            out = make(len);
            double ph = 0.0;
            Svf nf;
            nf.set(900, 0.7);
            for (size_t i = 0; i < out.size(); ++i) {
                double t = static_cast<double>(i) / SAMPLE_RATE;
                // The plain kick starts at 160 Hz, is near 90 Hz after 35 ms and settles at 50 Hz.
                // The phase is summed step by step because the frequency keeps moving.
                double f = f_lo + (f_hi - f_lo) * std::exp(-t / pd);
                ph += f / SAMPLE_RATE;
                double body = std::sin(TAU * ph) * std::exp(-t / ad);
                double n = noise.next();
                nf.process(n);
                double c = click * n * std::exp(-t / 0.0025);
                double skin = nz * nf.band * std::exp(-t / 0.09);
                double s = body + c + skin;
                if (drum == Drum::Kick808) s = std::tanh(1.6 * s);
                // Starts at a fifth of the level and is full after 0.32 ms, which softens the
                // first step but keeps the strike sharp.
                out[i] = static_cast<float>(s * vel * std::fmin(1.0, t / 0.0004 + 0.2));
            }
            break;
        }
        case Drum::KickChip: {
            out = make(0.2);
            double ph = 0.0;
            for (size_t i = 0; i < out.size(); ++i) {
                double t = static_cast<double>(i) / SAMPLE_RATE;
                // Sweeps a square wave from 220 Hz down to 40 Hz; its edges are left hard, without
                // poly_blep.
                double f = 40 + 180 * std::exp(-t / 0.025);
                ph += f / SAMPLE_RATE;
                if (ph >= 1.0) ph -= 1.0;
                double s = (ph < 0.5 ? 1.0 : -1.0) * std::exp(-t / 0.07);
                out[i] = static_cast<float>(s * vel * 0.7);
            }
            break;
        }
        case Drum::Snare:
        case Drum::Clap:
        case Drum::Brush:
        case Drum::SnareChip:
        case Drum::Rim: {
            double len = 0.4;
            out = make(len);
            Svf bp;
            double center = drum == Drum::Clap    ? 1300
                            : drum == Drum::Rim   ? 1900
                            : drum == Drum::Brush ? 3500
                                                  : 3000;
            bp.set(center, drum == Drum::Rim ? 3.0 : 0.7);
            double ph1 = 0.0, ph2 = 0.0;
            float held = 0.0f;
            for (size_t i = 0; i < out.size(); ++i) {
                double t = static_cast<double>(i) / SAMPLE_RATE;
                double n = noise.next();
                if (drum == Drum::SnareChip) {
                    // Holding each value for six samples renews the noise at 7350 Hz, for a coarse
                    // hiss.
                    if (i % 6 == 0) held = static_cast<float>(n);
                    n = held;
                }
                bp.process(n);
                double s = 0.0;
                switch (drum) {
                    case Drum::Snare: {
                        // The lower tone slides from 240 to 180 Hz while the upper stays at 330
                        // Hz. Both fade in 50 ms, ahead of the noise at 110 ms.
                        ph1 += (180 + 60 * std::exp(-t / 0.01)) / SAMPLE_RATE;
                        ph2 += 330.0 / SAMPLE_RATE;
                        double tone =
                            (std::sin(TAU * ph1) * 0.8 + std::sin(TAU * ph2) * 0.4) * std::exp(-t / 0.05);
                        s = tone + 1.6 * (bp.band + 0.3 * n) * std::exp(-t / 0.11);
                        break;
                    }
                    case Drum::Clap: {
                        // Hands a few milliseconds apart, the first the loudest, so the clap
                        // strikes where it starts rather than swelling into its tail.
                        double env = 0.0;
                        const double hands[3] = {1.0, 0.45, 0.3};
                        for (int k = 0; k < 3; ++k) {
                            double tk = t - k * 0.005;
                            if (tk >= 0) env += std::exp(-tk / 0.005) * hands[k];
                        }
                        // The tail enters at 11 ms, just after the third hand at 10 ms, holds 0.4
                        // for a millisecond and then fades with a time constant of 120 ms.
                        env += 0.4 * std::exp(-std::fmax(t - 0.012, 0.0) / 0.12) * (t > 0.011 ? 1.0 : 0.0);
                        s = 2.2 * bp.band * env;
                        break;
                    }
                    case Drum::Brush:
                        // The bristles' first touch, then the swish.
                        s = 1.2 * (bp.band + 0.4 * n) * std::fmin(1.0, t / 0.0005) * std::exp(-t / 0.16) +
                            0.8 * n * std::exp(-t / 0.003);
                        break;
                    case Drum::SnareChip:
                        s = 0.9 * n * std::exp(-t / 0.08);
                        break;
                    case Drum::Rim:
                        s = 1.6 * bp.band * std::exp(-t / 0.018);
                        break;
                    default:
                        break;
                }
                out[i] = static_cast<float>(s * vel);
            }
            break;
        }
        case Drum::HatClosed:
        case Drum::HatOpen:
        case Drum::HatChip:
        case Drum::Ride:
        case Drum::Crash:
        case Drum::Shaker:
        case Drum::Tambourine: {
            // The closed hat's values. hp is the high-pass cutoff in hertz and metal the level of
            // the square-wave cluster against the noise; at 0, as for HatChip and Shaker, the
            // cluster is skipped.
            double decay = 0.035, len = 0.25, hp = 7000, metal = 0.6, attack = 0.0003, gain = 0.8;
            if (drum == Drum::HatOpen) decay = 0.25, len = 0.9;
            if (drum == Drum::HatChip) decay = 0.03, len = 0.12, metal = 0.0;
            if (drum == Drum::Ride) decay = 0.45, len = 1.6, hp = 4000, metal = 1.2, gain = 0.4;
            if (drum == Drum::Crash) decay = 1.3, len = 3.5, hp = 3000, metal = 0.7, gain = 0.75;
            if (drum == Drum::Shaker)
                decay = 0.05, len = 0.2, hp = 5000, metal = 0.0, attack = 0.006, gain = 0.6;
            if (drum == Drum::Tambourine) decay = 0.12, len = 0.5, hp = 6500, metal = 1.0, gain = 0.7;
            out = make(len);
            // Multiples of 330 Hz, so the squares run from 660 to about 2709 Hz. Each hp lies
            // above that, so mostly their clashing upper harmonics get through.
            const double ratios[] = {2.0, 3.0, 4.16, 5.43, 6.79, 8.21};
            double phases[6] = {};
            Svf f;
            f.set(hp, 0.7);
            float held = 0.0f;
            for (size_t i = 0; i < out.size(); ++i) {
                double t = static_cast<double>(i) / SAMPLE_RATE;
                double n = noise.next();
                if (drum == Drum::HatChip) {
                    if (i % 3 == 0) held = static_cast<float>(n);
                    n = held;
                }
                double m = 0.0;
                if (metal > 0.0) {
                    for (int k = 0; k < 6; ++k) {
                        phases[k] += 330.0 * ratios[k] / SAMPLE_RATE;
                        if (phases[k] >= 1.0) phases[k] -= 1.0;
                        m += phases[k] < 0.5 ? 1.0 : -1.0;
                    }
                    m /= 6.0;
                }
                f.process(n + metal * m);
                // The shaker rises over 6 ms, the others over 0.3 ms, so it swishes where they
                // strike.
                double env = std::fmin(1.0, t / attack) * std::exp(-t / decay);
                double s = f.high * env;
                // An extra 20 ms burst marks the stick's hit on top of the long wash; it skips the
                // attack ramp.
                if (drum == Drum::Ride) s += 0.4 * f.high * std::exp(-t / 0.02);
                out[i] = static_cast<float>(s * vel * gain);
            }
            break;
        }
        case Drum::Timpani: {
            out = make(2.0);
            const double f0 = midi_hz(pitch);
            const double r[] = {1.0, 1.5, 1.99, 2.44};
            const double a[] = {1.0, 0.5, 0.3, 0.15};
            double ph[4] = {};
            Svf nf;
            nf.set(500, 0.8);
            for (size_t i = 0; i < out.size(); ++i) {
                double t = static_cast<double>(i) / SAMPLE_RATE;
                double s = 0.0;
                for (int k = 0; k < 4; ++k) {
                    ph[k] += f0 * r[k] / SAMPLE_RATE;
                    if (ph[k] >= 1.0) ph[k] -= 1.0;
                    // Higher partials die sooner: the time constants are 0.9, 0.45, 0.3 and 0.225
                    // s, so the fundamental is left ringing.
                    s += a[k] * std::sin(TAU * ph[k]) * std::exp(-t / (0.9 / (k + 1)));
                }
                nf.process(noise.next());
                // A short band of noise around 500 Hz gives the stroke its thud.
                s += 0.8 * nf.band * std::exp(-t / 0.03);
                out[i] = static_cast<float>(s * vel * 0.6);
            }
            break;
        }
    }
    return out;
}

}  // namespace qv::assetgen
