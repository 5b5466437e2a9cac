#pragma once
// The record of one finished play.
#include <cstdint>
#include <string>

namespace qv {

struct PlayResult {
    int64_t score = 0;  // 0..1000000
    double acc = 0.0;   // percent
    int64_t perfect = 0;
    int64_t great = 0;
    int64_t good = 0;
    int64_t miss = 0;
    int64_t max_combo = 0;
    bool ap = false;  // all perfect
    bool pm = false;
    bool fc = false;  // full combo
    std::string rank;
    bool operator==(const PlayResult&) const = default;
};

}  // namespace qv
