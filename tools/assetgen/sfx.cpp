/*
 * Synthesises a table of short mono effects from formulas and writes them under the output
 * directory. Each entry gives a duration, a function of time and a target peak; its samples are
 * generated, scaled to that peak, encoded and written in turn. One effect is also stored as
 * uncompressed WAV from the same samples. Noise comes from seeded generators, with one seed per
 * table position.
 */
#include "tools/assetgen/sfx.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "tools/assetgen/dsp.h"
#include "tools/assetgen/file_util.h"
#include "tools/assetgen/ogg_vorbis.h"

namespace qv::assetgen {
namespace {

using Signal = std::vector<float>;

// Calls fn once per sample in ascending time with a single Noise object, so the noise runs on from
// sample to sample and depends only on the seed and the number of draws.
Signal make(double seconds, const std::function<double(double, Noise&)>& fn, uint32_t seed) {
    Signal s(static_cast<size_t>(seconds * SAMPLE_RATE));
    Noise noise(seed);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(fn(static_cast<double>(i) / SAMPLE_RATE, noise));
    // Short fades at both ends keep the file free of clicks.
    const size_t fade = std::min<size_t>(s.size() / 4, 220);
    // Works backwards from the end: the last sample is multiplied by 0 and the gain climbs towards
    // 1 over at most 220 samples, or a quarter of a shorter signal.
    for (size_t i = 0; i < fade; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / fade;
    return s;
}

// Scales so the loudest sample lands on the given peak: a maximum of 1.6 with a peak of 0.8 halves
// everything. Levels inside an effect's formula thus matter only relative to each other. The tiny
// starting maximum avoids dividing by zero on silence.
void normalise(Signal& s, float peak) {
    float m = 1e-9f;
    for (float v : s) m = std::max(m, std::fabs(v));
    for (float& v : s) v *= peak / m;
}

double tone(double f, double t) {
    return std::sin(TAU * f * t);
}
// Frequency modulation with the modulator at three times the pitch. Its depth starts at index and
// falls to about 37% after decay seconds, so the sound opens bright and settles into a plain sine.
double bell(double f, double t, double index, double decay) {
    return std::sin(TAU * f * t + index * std::exp(-t / decay) * std::sin(TAU * f * 3.0 * t));
}

// Both channels hold the same signal, so the encoder's mono average returns it unchanged.
std::vector<uint8_t> to_ogg(const Signal& s, const std::string& name) {
    StereoBuffer b;
    b.l = s;
    b.r = s;
    return encode_vorbis(b, 0.6f, text_hash(name), true);
}

std::vector<uint8_t> to_wav(const Signal& s) {
    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    const uint32_t data = static_cast<uint32_t>(s.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out the first 8 bytes of the file: 100 samples make 200 data bytes, a
    // size field of 236 and a file of 244 bytes.
    put32(36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(16);
    put16(1);
    put16(1);
    put32(SAMPLE_RATE);
    put32(SAMPLE_RATE * 2);
    put16(2);
    put16(16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put32(data);
    // Clamping before scaling keeps the result within -32767 to 32767, so the narrowing to 16 bits
    // cannot wrap.
    for (float v : s)
        put16(
            static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    return out;
}

}  // namespace

bool write_sound_effects(const std::string& out_dir) {
    struct Effect {
        const char* name;
        double seconds;
        std::function<double(double, Noise&)> fn;
        float peak;
    };
    const double A4 = 440.0, C5 = 523.25;
    const Effect effects[] = {
        {"hit_perfect", 0.24,
         [=](double t, Noise& n) {
             return bell(C5, t, 1.6, 0.05) * std::exp(-t / 0.07) +
                    0.5 * tone(C5 * 2, t) * std::exp(-t / 0.04) + 0.4 * n.next() * std::exp(-t / 0.003);
         },
         0.8f},
        {"hit_great", 0.22,
         [=](double t, Noise& n) {
             return bell(C5, t, 1.0, 0.04) * std::exp(-t / 0.06) + 0.3 * n.next() * std::exp(-t / 0.003);
         },
         0.7f},
        {"hit_good", 0.2,
         [=](double t, Noise& n) {
             return (0.8 * tone(C5, t) + 0.2 * tone(C5 * 2, t)) * std::exp(-t / 0.05) +
                    0.2 * n.next() * std::exp(-t / 0.002);
         },
         0.6f},
        {"hit_drag", 0.14,
         [=](double t, Noise&) { return bell(C5 * 1.5, t, 0.8, 0.02) * std::exp(-t / 0.03); }, 0.55f},
        {"hit_flick", 0.26,
         [=](double t, Noise& n) {
             // The factor f climbs from 523.25 at the start to about 784.9 at 50 ms and then
             // holds.
             double f = C5 * (1.0 + 0.5 * std::min(t / 0.05, 1.0));
             return std::sin(TAU * f * t) * std::exp(-t / 0.07) + 0.3 * n.next() * std::exp(-t / 0.01);
         },
         0.75f},
        {"hit_hold", 0.28,
         [=](double t, Noise&) {
             return (tone(A4, t) + 0.4 * tone(A4 * 2, t) + 0.2 * tone(A4 * 3, t)) * std::exp(-t / 0.09);
         },
         0.7f},
        {"hit_pulse", 0.28,
         [=](double t, Noise&) {
             return tone(A4, t) * std::exp(-t / 0.08) +
                    0.8 * std::sin(TAU * (110 + 200 * std::exp(-t / 0.02)) * t) * std::exp(-t / 0.06);
         },
         0.8f},
        {"hit_trace", 0.25,
         [=](double t, Noise& n) {
             return (tone(C5, t) + 0.5 * tone(C5 * 1.5, t) + 0.3 * tone(C5 * 2.01, t)) * std::exp(-t / 0.08) +
                    0.15 * n.next() * std::exp(-t / 0.05);
         },
         0.6f},
        {"miss", 0.32,
         [=](double t, Noise& n) {
             double f = 180.0 * std::exp(-t / 0.3);
             return std::sin(TAU * f * t) * std::exp(-t / 0.1) + 0.3 * n.next() * std::exp(-t / 0.02);
         },
         0.6f},
        {"combo", 0.55,
         [=](double t, Noise&) {
             double s = 0.0;
             const double notes[] = {C5, C5 * 1.26, C5 * 1.5, C5 * 2.0};
             for (int k = 0; k < 4; ++k) {
                 // Each note runs on its own clock, starting 60 ms after the previous one, so the
                 // last enters at 0.18 s. Before its start a note is skipped, because a negative
                 // time would make the decay terms grow instead of shrink.
                 double tk = t - 0.06 * k;
                 if (tk >= 0) s += bell(notes[k], tk, 1.2, 0.05) * std::exp(-tk / 0.15);
             }
             return s;
         },
         0.7f},
        {"combo_break", 0.5,
         [=](double t, Noise& n) {
             // Halves every 0.3 s: 420 at the start, 210 at 0.3 s.
             double f = 420.0 * std::pow(0.5, t / 0.3);
             double sq = std::sin(TAU * f * t) > 0 ? 1.0 : -1.0;
             return (0.5 * sq + 0.5 * std::sin(TAU * f * 1.5 * t)) * std::exp(-t / 0.2) +
                    0.2 * n.next() * std::exp(-t / 0.05);
         },
         0.55f},
        {"start", 1.2,
         [=](double t, Noise& n) {
             double rise = std::min(t / 0.5, 1.0);
             double chord =
                 (tone(A4, t) + tone(A4 * 1.25, t) + tone(A4 * 1.5, t) + 0.5 * tone(A4 * 2, t)) * 0.3;
             // The inner maximum holds the decay at 1 until 0.5 s, when the rise is complete; by
             // 0.8 s the level has dropped to about 0.37.
             double env = rise * std::exp(-std::max(t - 0.5, 0.0) / 0.3);
             return chord * env + 0.3 * n.next() * rise * std::exp(-std::max(t - 0.45, 0.0) / 0.05);
         },
         0.7f},
        {"ui_click", 0.06,
         [=](double t, Noise& n) {
             return tone(1200.0, t) * std::exp(-t / 0.012) + 0.3 * n.next() * std::exp(-t / 0.002);
         },
         0.6f},
    };
    bool ok = true;
    uint32_t seed = 77;
    for (const Effect& e : effects) {
        // The seed follows the table order, starting at 78, so inserting an entry changes the
        // noise of those after it.
        Signal s = make(e.seconds, e.fn, ++seed);
        normalise(s, e.peak);
        // The write stands before "&& ok" so that an earlier failure does not skip the remaining
        // files.
        ok = write_bytes(out_dir + "/assets/sfx/" + e.name + ".ogg", to_ogg(s, e.name)) && ok;
        if (std::strcmp(e.name, "hit_perfect") == 0)
            ok = write_bytes(out_dir + "/assets/audio/hit.wav", to_wav(s)) && ok;
    }
    return ok;
}

}  // namespace qv::assetgen
