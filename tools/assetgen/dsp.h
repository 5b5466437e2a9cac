#pragma once
// Small signal-processing pieces shared by the instruments, the mixer and the sound effects.
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace qv::assetgen {

constexpr int SAMPLE_RATE = 44100;
constexpr double PI = 3.14159265358979323846;
constexpr double TAU = 2.0 * PI;

[[nodiscard]] inline double midi_hz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// In-place radix-2 Fourier transform; the size is a power of two.
inline void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> wl = std::polar(1.0, -TAU / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// Stereo float buffer at SAMPLE_RATE.
struct StereoBuffer {
    std::vector<float> l, r;
    void resize(size_t n) {
        l.assign(n, 0.0f);
        r.assign(n, 0.0f);
    }
    [[nodiscard]] size_t size() const { return l.size(); }
    // Adds a mono signal at sample offset start with an equal-power pan in -1..1.
    void add_mono(const std::vector<float>& mono, size_t start, float gain, float pan);
};

// Deterministic white noise (xorshift32), one generator per voice.
class Noise {
  public:
    explicit Noise(uint32_t seed) : _s(seed ? seed : 0x9E3779B9u) {}
    float next() {
        _s ^= _s << 13;
        _s ^= _s >> 17;
        _s ^= _s << 5;
        return static_cast<float>(static_cast<int32_t>(_s)) * (1.0f / 2147483648.0f);
    }

  private:
    uint32_t _s;
};

// Band-limiting correction for the discontinuities of saw and square waves.
[[nodiscard]] inline double poly_blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

[[nodiscard]] inline double saw_wave(double phase, double dt) {
    return 2.0 * phase - 1.0 - poly_blep(phase, dt);
}

[[nodiscard]] inline double pulse_wave(double phase, double dt, double duty) {
    double v = phase < duty ? 1.0 : -1.0;
    v += poly_blep(phase, dt);
    double p2 = phase - duty;
    if (p2 < 0.0) p2 += 1.0;
    v -= poly_blep(p2, dt);
    return v;
}

// Topology-preserving state-variable filter: low-, band- and high-pass from one state.
class Svf {
  public:
    void set(double cutoff_hz, double q) {
        cutoff_hz = std::fmin(std::fmax(cutoff_hz, 20.0), SAMPLE_RATE * 0.45);
        _g = std::tan(PI * cutoff_hz / SAMPLE_RATE);
        _k = 1.0 / std::fmax(q, 0.05);
        _a1 = 1.0 / (1.0 + _g * (_g + _k));
    }
    void process(double x) {
        double v3 = x - _ic2;
        double v1 = _a1 * _ic1 + _g * _a1 * v3;
        double v2 = _ic2 + _g * v1;
        _ic1 = 2.0 * v1 - _ic1;
        _ic2 = 2.0 * v2 - _ic2;
        low = v2;
        band = v1;
        high = x - _k * v1 - v2;
    }
    double low = 0.0, band = 0.0, high = 0.0;

  private:
    double _g = 0.1, _k = 1.0, _a1 = 1.0, _ic1 = 0.0, _ic2 = 0.0;
};

// Attack-decay-sustain-release level at time t of a note held for `held` seconds.
[[nodiscard]] inline double adsr(double t, double held, double a, double d, double s, double r) {
    auto level_at = [&](double x) {
        if (x < a) return x / a;
        x -= a;
        return s + (1.0 - s) * std::exp(-x / std::fmax(d, 1e-4));
    };
    if (t < held) return level_at(t);
    double rel = t - held;
    return level_at(held) * std::exp(-rel / std::fmax(r, 1e-4));
}

}  // namespace qv::assetgen
