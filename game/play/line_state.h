#pragma once
// One line slot's evaluated state at a song time: offsets from the slot's rest point, rotation, bow.
namespace qv {

struct LineState {
    double x = 0.0;      // px, horizontal offset from the rest point
    double y = 0.0;      // px, added to the slot's own offset
    double rot = 0.0;    // degrees, clockwise on screen
    double curve = 0.0;  // px, bow height; positive lifts the middle
    int split = 0;       // split of the event in force, 0..2
    bool operator==(const LineState&) const = default;
};

}  // namespace qv
