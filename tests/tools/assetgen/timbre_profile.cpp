/*
 * Reduces a recording to a short description of its tone colour, plus the shares of its power in
 * the bass and the treble. Overlapping frames go through a Fourier transform, mel bands, decibels
 * and a cosine transform, and the coefficients are averaged over the frames. similarity then
 * compares two such averages by direction.
 */
#include "timbre_profile.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "tools/assetgen/dsp.h"

namespace qv::assetgen {
namespace {

// About 46 ms at 44.1 kHz, with bins 21.5 Hz apart.
constexpr int FRAME = 2048;
constexpr int MEL_BANDS = 40;
constexpr int COEFFS = 12;
// Up to 11 kHz: above it the coder's own cut-off, not the instruments, decides what is left.
constexpr double MEL_LO_HZ = 30.0, MEL_HI_HZ = 11000.0;
constexpr double FLOOR_DB = 60.0;  // bands further below the frame's loudest count as this far

double mel(double hz) {
    return 2595.0 * std::log10(1.0 + hz / 700.0);
}
double mel_hz(double m) {
    return 700.0 * (std::pow(10.0, m / 2595.0) - 1.0);
}

}  // namespace

TimbreProfile TimbreProfile::of(const std::vector<float>& mono, int rate) {
    TimbreProfile p;
    p.mfcc.assign(COEFFS, 0.0);
    const int bins = FRAME / 2 + 1;
    // Triangular mel filters, equally spaced on the mel scale.
    std::vector<double> edge(MEL_BANDS + 2);
    // Two more edges than bands: band b rises from edge b, peaks at b + 1 and falls to zero at b +
    // 2.
    for (int k = 0; k < MEL_BANDS + 2; ++k)
        edge[k] = mel_hz(mel(MEL_LO_HZ) + (mel(MEL_HI_HZ) - mel(MEL_LO_HZ)) * k / (MEL_BANDS + 1));
    std::vector<std::vector<double>> weight(MEL_BANDS, std::vector<double>(bins, 0.0));
    for (int b = 0; b < MEL_BANDS; ++b)
        for (int k = 0; k < bins; ++k) {
            const double hz = static_cast<double>(k) * rate / FRAME;
            if (hz > edge[b] && hz < edge[b + 1]) weight[b][k] = (hz - edge[b]) / (edge[b + 1] - edge[b]);
            if (hz >= edge[b + 1] && hz < edge[b + 2])
                weight[b][k] = (edge[b + 2] - hz) / (edge[b + 2] - edge[b + 1]);
        }
    std::vector<double> hann(FRAME);
    for (int i = 0; i < FRAME; ++i) hann[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / FRAME);
    std::vector<std::complex<double>> buf(FRAME);
    std::vector<double> power(bins), logmel(MEL_BANDS);
    double e_low = 0.0, e_high = 0.0, e_all = 0.0;
    int frames = 0;
    // At 44.1 kHz these are 6.97 and 92.9, so bins 0 to 6 count as low and 93 upwards as high.
    const double low_bin = 150.0 * FRAME / rate, high_bin = 2000.0 * FRAME / rate;
    for (size_t at = 0; at + FRAME <= mono.size(); at += FRAME / 2) {
        double ms = 0.0;
        for (int i = 0; i < FRAME; ++i) {
            buf[i] = mono[at + i] * hann[i];
            ms += static_cast<double>(mono[at + i]) * mono[at + i];
        }
        fft(buf);
        for (int k = 0; k < bins; ++k) {
            power[k] = std::norm(buf[k]);
            // Summed before the silence check, so quiet frames count in the shares but not in the
            // coefficients.
            e_all += power[k];
            if (k < low_bin) e_low += power[k];
            if (k > high_bin) e_high += power[k];
        }
        // Silence and fades say nothing of the instruments.
        if (10.0 * std::log10(ms / FRAME + 1e-20) < -50.0) continue;
        double top = -1e9;
        for (int b = 0; b < MEL_BANDS; ++b) {
            double e = 0.0;
            for (int k = 0; k < bins; ++k) e += weight[b][k] * power[k];
            logmel[b] = 10.0 * std::log10(e + 1e-20);
            top = std::max(top, logmel[b]);
        }
        // With the loudest band at 20 dB, one at -70 dB is raised to -40, so near-empty bands do
        // not dominate.
        for (double& l : logmel) l = std::max(l, top - FLOOR_DB);
        // Starts at 1 because coefficient 0 is the overall level. A plain gain adds the same
        // decibels to each band and cancels out in the others.
        for (int c = 1; c <= COEFFS; ++c) {
            double s = 0.0;
            for (int b = 0; b < MEL_BANDS; ++b) s += logmel[b] * std::cos(M_PI * c * (b + 0.5) / MEL_BANDS);
            p.mfcc[c - 1] += s;
        }
        ++frames;
    }
    // With no frame loud enough, the coefficients stay zero.
    for (double& c : p.mfcc) c /= std::max(frames, 1);
    p.low_share = e_low / std::max(e_all, 1e-20);
    p.high_share = e_high / std::max(e_all, 1e-20);
    return p;
}

// Cosine of the angle between the two lists, from -1 to 1: (3, 4) against (6, 8) gives 50 / 50 =
// 1. An all-zero profile scores 0.
double TimbreProfile::similarity(const TimbreProfile& a, const TimbreProfile& b) {
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t i = 0; i < a.mfcc.size() && i < b.mfcc.size(); ++i)
        ab += a.mfcc[i] * b.mfcc[i], aa += a.mfcc[i] * a.mfcc[i], bb += b.mfcc[i] * b.mfcc[i];
    return ab / std::sqrt(std::max(aa * bb, 1e-20));
}

}  // namespace qv::assetgen
