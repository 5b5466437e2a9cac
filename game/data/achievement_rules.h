#pragma once
// The 15 achievements and the rule that unlocks each at the end of a play.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "game/data/play_result.h"

namespace qv {

struct AchievementInfo {
    std::string_view id;
    std::string_view name;      // Chinese display name
    std::string_view desc;      // Chinese description
    std::string_view category;  // "newbie", "skill", "explore", "persist" or "hidden"
    bool hidden = false;
};

// What the rules look at besides the play itself, taken after the play has been counted.
struct AchievementFacts {
    int64_t play_count = 0;
    int cleared_songs = 0;
    int song_count = 0;
    bool song_has_all_difficulties = false;  // records of the current song under "EZ", "HD" and "IN"
};

class AchievementRules {
  public:
    [[nodiscard]] static std::span<const AchievementInfo> table();  // ACHIEVEMENTS, in order
    [[nodiscard]] static const AchievementInfo* find(std::string_view id);
    [[nodiscard]] static bool holds(std::string_view id, const PlayResult& play,
                                    const AchievementFacts& facts);
    // Ids of every rule that holds, in table order (unlocked or not).
    [[nodiscard]] static std::vector<std::string_view> holding(const PlayResult& play,
                                                               const AchievementFacts& facts);
    [[nodiscard]] static int visible_count();  // non-hidden achievements
};

}  // namespace qv
