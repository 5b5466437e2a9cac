// The melody reader on any bytes: never a crash, and a curve it accepts answers within its ranges.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/data/melody_curve.h"
#include "platform/core/log.h"

namespace {
// Traps instead of using assert, so a broken rule still stops the run in a build with NDEBUG.
void check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::LogCapture quiet;
    const qv::MelodyCurve c =
        qv::MelodyCurve::from_json(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    if (c.empty()) return 0;
    check(c.step() >= qv::MelodyCurve::MIN_STEP && c.lo() <= c.mid() && c.mid() <= c.hi());
    check(c.scale().size() <= 7);
    // Strictly ascending values from 0 to 11, so duplicates fail too: 0, 4, 7 passes, 0, 4, 4
    // traps.
    for (size_t i = 0; i < c.scale().size(); ++i)
        check(c.scale()[i] >= 0 && c.scale()[i] < 12 && (i == 0 || c.scale()[i - 1] < c.scale()[i]));
    // -1e300 fits no integer type, so a lookup must bound the time before turning it into an
    // index.
    for (double t : {-1.0, 0.0, 0.37, 1.0, 12.5, 1e9, -1e300}) {
        const double lane = c.lane_at(t);
        // NaN is a permitted answer and needs its own test, since both range comparisons are false
        // for it.
        check(std::isnan(lane) || (lane >= -0.8 && lane <= 0.8));
        (void)c.midi_at(t);
    }
    return 0;
}
