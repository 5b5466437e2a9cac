/*
 * Compares the spectra of overlapping frames and returns the times at which energy jumps upward.
 * One pass turns the samples into a flux value per frame; a second keeps local maxima that exceed
 * a threshold drawn from the median of their surroundings. Input of 512 samples or fewer gives no
 * onsets.
 */
#include "tools/assetgen/onset_detector.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "tools/assetgen/dsp.h"

namespace qv::assetgen {

std::vector<double> detect_onsets(const std::vector<float>& mono, int rate) {
    constexpr int WINDOW = 512, HOP = 64;
    const size_t frames = mono.size() > WINDOW ? (mono.size() - WINDOW) / HOP : 0;
    std::vector<double> flux(frames, 0.0), prev(WINDOW / 2, 0.0), mag(WINDOW / 2, 0.0), hann(WINDOW);
    std::vector<std::complex<double>> buf(WINDOW);
    for (int i = 0; i < WINDOW; ++i) hann[i] = 0.5 - 0.5 * std::cos(TAU * i / WINDOW);
    for (size_t f = 0; f < frames; ++f) {
        for (int i = 0; i < WINDOW; ++i) buf[i] = mono[f * HOP + i] * hann[i];
        fft(buf);
        double sum = 0.0;
        for (int k = 1; k < WINDOW / 2; ++k) {
            mag[k] = std::log1p(100.0 * std::abs(buf[k]));
            // Only rises count, so a decaying partial adds nothing.
            sum += std::max(0.0, mag[k] - prev[k]);
        }
        flux[f] = sum;
        std::swap(prev, mag);
    }
    // A stricter threshold than a casual listener's: what passes here stands out clearly.
    std::vector<double> onsets, win;
    const long half = 48;
    for (size_t f = 1; f + 1 < frames; ++f) {
        bool top = true;
        // Between equal values the earliest frame wins, so a plateau yields one onset.
        for (long d = -6; d <= 6 && top; ++d) {
            long g = static_cast<long>(f) + d;
            if (d != 0 && g >= 0 && g < static_cast<long>(frames) &&
                (flux[g] > flux[f] || (d < 0 && flux[g] == flux[f])))
                top = false;
        }
        if (!top) continue;
        win.clear();
        for (long g = static_cast<long>(f) - half; g <= static_cast<long>(f) + half; ++g)
            if (g >= 0 && g < static_cast<long>(frames)) win.push_back(flux[g]);
        std::nth_element(win.begin(), win.begin() + win.size() / 2, win.end());
        // With a median of 10 the flux must exceed 19; in silence it must still exceed 4. The time
        // reported is the window's centre.
        if (flux[f] > win[win.size() / 2] * 1.5 + 4.0) onsets.push_back((f * HOP + WINDOW / 2.0) / rate);
    }
    return onsets;
}

}  // namespace qv::assetgen
