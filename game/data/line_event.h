#pragma once
// One judgment-line motion key. Unlike notes, an event keeps only these members.
namespace qv {

struct LineEvent {
    double t = 0.0;      // seconds, at least 0
    double x = 0.0;      // design pixels, -600..600
    double y = 0.0;      // design pixels, -260..260
    double rot = 0.0;    // degrees, -30..30
    double curve = 0.0;  // bend, design pixels, -240..240
    int split = 0;       // 0 one line, 1 two, 2 three
    double dur = 0.0;    // easing time before t, 0..8
    int line = -1;       // -1 every line, else one slot 0..2
    bool operator==(const LineEvent&) const = default;
};

}  // namespace qv
