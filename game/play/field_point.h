#pragma once
// A point of the play field in double precision: judging converts between screen and slot frames
// every step, and round trips through a rotated, scaled holder must come back exact to 1e-4 px.
namespace qv {

struct FieldPoint {
    double x = 0.0;
    double y = 0.0;
    constexpr bool operator==(const FieldPoint&) const = default;
};

}  // namespace qv
