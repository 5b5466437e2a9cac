/*
 * Reduces the analyzer's stereo magnitude over a band to one scaled number, or 0 when the result
 * is not finite.
 */
#include "game/play/analyzer_bands.h"

#include <cmath>

#include "platform/audio/audio_effect_band_analyzer.h"

namespace qv {

double AnalyzerBands::band_magnitude(double from_hz, double to_hz) {
    if (!_analyzer) return 0.0;
    const Vec2 m =
        _analyzer->get_magnitude_for_frequency_range(static_cast<float>(from_hz), static_cast<float>(to_hz));
    // Channels of 0.3 and 0.4 give 0.5 x 0.15 = 0.075.
    const double length = std::hypot(static_cast<double>(m.x), static_cast<double>(m.y)) * SCALE;
    return std::isfinite(length) ? length : 0.0;
}

}  // namespace qv
