#pragma once
// The best result of one song and difficulty: a play result with the local date of the play.
#include <optional>
#include <string>

#include "game/data/play_result.h"
#include "platform/core/variant.h"

namespace qv {

struct BestRecord : PlayResult {
    std::string date;  // "YYYY-MM-DD"

    [[nodiscard]] bool empty() const { return score <= 0; }
    [[nodiscard]] Variant to_variant() const;  // the save file's map, members in their fixed order
    // Reads a stored map by the record rules; nothing when it is not a map or its score ends up 0.
    [[nodiscard]] static std::optional<BestRecord> from_variant(const Variant& value);
    bool operator==(const BestRecord&) const = default;
};

}  // namespace qv
