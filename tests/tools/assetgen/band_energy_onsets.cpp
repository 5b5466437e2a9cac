#include "band_energy_onsets.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv::assetgen {
namespace {

// A plain second-order section (cookbook low- and high-pass), direct form I.
class Biquad {
  public:
    static Biquad lowpass(double hz, int rate) { return make(hz, rate, false); }
    static Biquad highpass(double hz, int rate) { return make(hz, rate, true); }
    float run(float x) {
        const double y = _b0 * x + _b1 * _x1 + _b2 * _x2 - _a1 * _y1 - _a2 * _y2;
        _x2 = _x1, _x1 = x, _y2 = _y1, _y1 = y;
        return static_cast<float>(y);
    }

  private:
    static Biquad make(double hz, int rate, bool high) {
        const double w = 2.0 * M_PI * hz / rate, c = std::cos(w), alpha = std::sin(w) / (2.0 * 0.7071);
        const double a0 = 1.0 + alpha;
        Biquad f;
        f._b0 = (high ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0) / a0;
        f._b1 = (high ? -(1.0 + c) : 1.0 - c) / a0;
        f._b2 = f._b0;
        f._a1 = -2.0 * c / a0;
        f._a2 = (1.0 - alpha) / a0;
        return f;
    }
    double _b0 = 1, _b1 = 0, _b2 = 0, _a1 = 0, _a2 = 0, _x1 = 0, _x2 = 0, _y1 = 0, _y2 = 0;
};

constexpr int BANDS = 3;
constexpr int HOP = 32;  // 0.7 ms
// Energy windows per band: long enough to hold a whole period of the band's lowest tones, so a
// steady tone reads as a steady level (23, 11.6 and 5.8 ms).
constexpr int WINDOW[BANDS] = {1024, 512, 256};
constexpr int MAX_WINDOW = 1024;

}  // namespace

std::vector<double> BandEnergyOnsets::detect(const std::vector<float>& mono, int rate) {
    std::vector<double> times;
    for (const Attack& a : attacks(mono, rate)) times.push_back(a.t);
    return times;
}

std::vector<Attack> BandEnergyOnsets::attacks(const std::vector<float>& mono, int rate) {
    if (mono.size() < static_cast<size_t>(MAX_WINDOW) * 4) return {};
    // Band signals: bass below 200 Hz, middle 200 Hz to 2.5 kHz, treble above 2.5 kHz.
    std::array<std::vector<float>, BANDS> band;
    for (auto& b : band) b.resize(mono.size());
    Biquad lo = Biquad::lowpass(200, rate), lo2 = Biquad::lowpass(200, rate);
    Biquad mh = Biquad::highpass(200, rate), ml = Biquad::lowpass(2500, rate);
    Biquad hi = Biquad::highpass(2500, rate), hi2 = Biquad::highpass(2500, rate);
    for (size_t i = 0; i < mono.size(); ++i) {
        band[0][i] = lo2.run(lo.run(mono[i]));
        band[1][i] = ml.run(mh.run(mono[i]));
        band[2][i] = hi2.run(hi.run(mono[i]));
    }
    const size_t frames = (mono.size() - MAX_WINDOW) / HOP;
    std::array<std::vector<float>, BANDS> level;
    for (int b = 0; b < BANDS; ++b) {
        level[b].resize(frames);
        const int w = WINDOW[b];
        double sum = 0.0;
        for (int i = 0; i < w; ++i) sum += static_cast<double>(band[b][i]) * band[b][i];
        for (size_t f = 0; f < frames; ++f) {
            level[b][f] = static_cast<float>(10.0 * std::log10(sum / w + 1e-12));
            const size_t out0 = f * HOP;
            for (int i = 0; i < HOP; ++i) {
                const float a = band[b][out0 + i], z = band[b][out0 + w + i];
                sum += static_cast<double>(z) * z - static_cast<double>(a) * a;
            }
            sum = std::max(sum, 0.0);
        }
    }
    // Energy above the bass over short windows, to place each attack (a bass tone ripples at this
    // scale, the upper bands do not).
    std::vector<double> upper(frames);
    {
        constexpr int w = 256;
        double sum = 0.0;
        auto sq = [&](size_t i) {
            const double v = static_cast<double>(band[1][i]) + band[2][i];
            return v * v;
        };
        for (int i = 0; i < w; ++i) sum += sq(i);
        for (size_t f = 0; f < frames; ++f) {
            upper[f] = std::max(sum, 0.0) / w;
            for (int i = 0; i < HOP; ++i) sum += sq(f * HOP + w + i) - sq(f * HOP + i);
        }
    }
    // Levels far below the loud parts of the whole signal are not heard as attacks: floor every
    // band there, so that a faint band stirring in silence counts for nothing.
    double total = 0.0;
    std::vector<float> full(frames);
    for (size_t f = 0; f < frames; ++f) {
        double e = 0.0;
        for (int b = 0; b < BANDS; ++b) e += std::pow(10.0, level[b][f] / 10.0);
        full[f] = static_cast<float>(10.0 * std::log10(e + 1e-12));
        total += e;
    }
    std::vector<float> sorted = full;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() * 9 / 10, sorted.end());
    const float floor = std::max(sorted[sorted.size() * 9 / 10],
                                 static_cast<float>(10.0 * std::log10(total / frames + 1e-12))) -
                        45.0f;
    for (int b = 0; b < BANDS; ++b)
        for (float& v : level[b]) v = std::max(v, floor);
    // Rise of each band over its quietest window among the three that end just before this one
    // starts, summed over the bands.
    std::vector<float> rise(frames, 0.0f);
    for (size_t f = 3 * MAX_WINDOW / HOP; f < frames; ++f) {
        float total = 0.0f;
        for (int b = 0; b < BANDS; ++b) {
            const int lag_min = WINDOW[b] / HOP, lag_max = 3 * WINDOW[b] / HOP;
            float before = level[b][f - lag_min];
            for (int k = lag_min + 1; k <= lag_max; ++k) before = std::min(before, level[b][f - k]);
            total += std::max(0.0f, level[b][f] - before);
        }
        rise[f] = total;
    }
    // Peaks: the largest rise within 25 ms either side, well above the median rise of the last
    // and next half second, and loud enough against what sounds around it to be heard (the first
    // murmur of a swell rises steeply in level, but far below the swell's own peak).
    const long reach = static_cast<long>(0.025 * rate / HOP), context = static_cast<long>(0.5 * rate / HOP);
    std::vector<Attack> onsets;
    std::vector<float> window;
    for (long f = 1; f + 1 < static_cast<long>(frames); ++f) {
        const float v = rise[f];
        if (v < 4.0f) continue;
        bool top = true;
        for (long g = std::max(0L, f - reach); g <= std::min<long>(frames - 1, f + reach) && top; ++g)
            if (g != f && (rise[g] > v || (g < f && rise[g] == v))) top = false;
        if (!top) continue;
        window.clear();
        for (long g = std::max(0L, f - context); g <= std::min<long>(frames - 1, f + context); g += 4)
            window.push_back(rise[g]);
        std::nth_element(window.begin(), window.begin() + window.size() / 2, window.end());
        if (v < window[window.size() / 2] + 4.0f) continue;
        float around = full[f];
        for (long g = std::max(0L, f - context / 2); g <= std::min<long>(frames - 1, f + context / 2); g += 4)
            around = std::max(around, full[g]);
        if (full[f] < around - 20.0f) continue;
        // The rise tops out once the energy windows have passed the attack. The attack itself is
        // where the upper bands' level climbs fastest, in the 15 ms before that or just after:
        // the moment it enters the short window, however long the sound then takes to build.
        const long back = static_cast<long>(0.015 * rate / HOP),
                   ahead = static_cast<long>(0.005 * rate / HOP);
        constexpr long SPAN = 2;
        double best_slope = 0.0;
        long best = -1;
        for (long g = std::max(SPAN, f - back); g <= std::min<long>(frames - 1, f + ahead); ++g) {
            const double slope = 10.0 * std::log10((upper[g] + 1e-10) / (upper[g - SPAN] + 1e-10));
            if (slope > best_slope) best_slope = slope, best = g;
        }
        double at = static_cast<double>(f * HOP) / rate;
        if (best >= 0 && best_slope > 1.0)
            at = (static_cast<double>(best * HOP) + 256.0 - SPAN * HOP * 0.5) / rate;
        onsets.push_back({at, v});
    }
    return onsets;
}

}  // namespace qv::assetgen
