#include "tools/assetgen/mixer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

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
            return 0.32f;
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

void master_signal(StereoBuffer& buf, double target_rms, double ceiling) {
    const size_t n = buf.size();
    if (n == 0) return;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) sum += 0.5 * (buf.l[i] * buf.l[i] + buf.r[i] * buf.r[i]);
    const double rms = std::sqrt(sum / n);
    const double gain = rms > 1e-9 ? target_rms / rms : 1.0;
    for (size_t i = 0; i < n; ++i) {
        buf.l[i] = static_cast<float>(buf.l[i] * gain);
        buf.r[i] = static_cast<float>(buf.r[i] * gain);
    }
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

StereoBuffer render_score(const Score& score, const SongStyle& style, int index) {
    const size_t n = static_cast<size_t>(score.length * SAMPLE_RATE);
    StereoBuffer dry, send_rev, send_delay;
    dry.resize(n);
    send_rev.resize(n);
    send_delay.resize(n);
    StereoBuffer chords;
    chords.resize(n);
    uint32_t seed = 1000u + static_cast<uint32_t>(index) * 7777u;
    const bool electronic = style.kit == Kit::Electronic || style.kit == Kit::E808;
    for (const ToneEvent& e : score.tones) {
        const double bright = 0.75 + 0.5 * e.vel;
        std::vector<float> s = render_tone(e.timbre, e.midi, e.dur, e.vel, ++seed, bright);
        const size_t at = static_cast<size_t>(std::llround(e.t * SAMPLE_RATE));
        const float g = bus_gain(e.bus);
        if (e.bus == Bus::Chords) {
            chords.add_mono(s, at, g, e.pan);
            continue;
        }
        dry.add_mono(s, at, g, e.pan);
        if (e.bus != Bus::Bass) send_rev.add_mono(s, at, g * style.reverb, e.pan);
        if (e.bus == Bus::Lead || e.bus == Bus::Arp) send_delay.add_mono(s, at, g * style.delay, e.pan);
    }
    // Chords duck under the kick in electronic styles, the pumping those styles are known for.
    std::vector<float> duck(n, 1.0f);
    if (electronic) {
        for (const DrumEvent& d : score.drums) {
            if (d.role != DrumRole::Kick) continue;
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
    chords = StereoBuffer{};
    for (const DrumEvent& d : score.drums) {
        std::vector<float> s = render_drum(d.drum, d.vel, d.pitch, ++seed);
        const size_t at = static_cast<size_t>(std::llround(d.t * SAMPLE_RATE));
        dry.add_mono(s, at, bus_gain(Bus::Drums), d.pan);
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
                            : 0.012f;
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
        for (size_t i = 0; i < n; ++i) {
            hl.process(dry.l[i]), hr.process(dry.r[i]);
            ll.process(hl.high), lr.process(hr.high);
            dry.l[i] = static_cast<float>(std::tanh(ll.low * 1.5) / 1.5 + 0.25 * dry.l[i]);
            dry.r[i] = static_cast<float>(std::tanh(lr.low * 1.5) / 1.5 + 0.25 * dry.r[i]);
        }
    }
    // DC and rumble out.
    Svf dl, dr;
    dl.set(28, 0.7), dr.set(28, 0.7);
    for (size_t i = 0; i < n; ++i) {
        dl.process(dry.l[i]), dr.process(dry.r[i]);
        dry.l[i] = static_cast<float>(dl.high);
        dry.r[i] = static_cast<float>(dr.high);
    }
    // Fade the last half second so the file ends in silence.
    const size_t fade = static_cast<size_t>(0.5 * SAMPLE_RATE);
    for (size_t i = 0; i < fade && i < n; ++i) {
        float g = static_cast<float>(i) / fade;
        dry.l[n - 1 - i] *= g;
        dry.r[n - 1 - i] *= g;
    }
    master_signal(dry, 0.16, 0.84);
    return dry;
}

}  // namespace qv::assetgen
