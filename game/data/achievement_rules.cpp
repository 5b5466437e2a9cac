/*
 * Decides which achievements a finished play satisfies, using one constant table and a chain of id
 * comparisons. The holding method walks the table in order and asks holds about each id, so a
 * table row and its rule are joined only by the spelling of the id. No state is kept between
 * calls: the answer depends on the play and the facts passed in alone.
 */
#include "game/data/achievement_rules.h"

#include <algorithm>

namespace qv {

namespace {
// A row added here needs a matching line in holds; without one it is listed and counted but can
// never hold.
constexpr AchievementInfo ACHIEVEMENTS[] = {
    {"first_clear", "初入星途", "首次完成任意一首歌", "newbie", false},
    {"first_perfect", "极光一击", "首次打出 Perfect 判定", "newbie", false},
    {"first_fc", "零失误", "首次 Full Combo（无 Miss）", "newbie", false},
    {"combo_100", "连击大师", "单局最大连击达到 100", "skill", false},
    {"combo_300", "连击风暴", "单局最大连击达到 300", "skill", false},
    {"combo_500", "连击之神", "单局最大连击达到 500", "skill", false},
    {"all_perfect", "完美演奏", "单局全 Perfect (AP)", "skill", false},
    {"clear_5", "星区新兵", "通关 5 首不同歌曲", "explore", false},
    {"clear_10", "星区老兵", "通关 10 首不同歌曲", "explore", false},
    {"clear_all", "星区征服者", "通关全部歌曲", "explore", false},
    {"clear_diff", "逐阶攀登", "同一首歌通关 EZ、HD、IN 全部难度", "explore", false},
    {"plays_10", "起航十次", "累计完赛 10 局", "persist", false},
    {"plays_50", "节奏老手", "累计完赛 50 局", "persist", false},
    {"plays_100", "Quorvale", "累计完赛 100 局", "persist", false},
    {"never_give_up", "永不言弃", "单局 Miss ≥ 10 但仍坚持通关", "hidden", true},
};
}  // namespace

std::span<const AchievementInfo> AchievementRules::table() {
    return ACHIEVEMENTS;
}

// Returns a pointer into the static table, valid for the whole run, or null for an unknown id.
const AchievementInfo* AchievementRules::find(std::string_view id) {
    for (const AchievementInfo& a : ACHIEVEMENTS)
        if (a.id == id) return &a;
    return nullptr;
}

bool AchievementRules::holds(std::string_view id, const PlayResult& p, const AchievementFacts& f) {
    if (id == "first_clear") return p.score > 0;
    if (id == "first_perfect") return p.perfect > 0;
    if (id == "first_fc") return p.fc && p.miss == 0 && p.score > 0;
    if (id == "combo_100") return p.max_combo >= 100;
    if (id == "combo_300") return p.max_combo >= 300;
    if (id == "combo_500") return p.max_combo >= 500;
    if (id == "all_perfect") return p.ap && p.miss == 0;
    if (id == "clear_5") return f.cleared_songs >= 5;
    if (id == "clear_10") return f.cleared_songs >= 10;
    // The floor of 1 matters when no songs are known: 0 cleared of 0 would otherwise count as
    // everything cleared.
    if (id == "clear_all") return f.cleared_songs >= std::max(f.song_count, 1);
    if (id == "clear_diff") return f.song_has_all_difficulties;
    if (id == "plays_10") return f.play_count >= 10;
    if (id == "plays_50") return f.play_count >= 50;
    if (id == "plays_100") return f.play_count >= 100;
    if (id == "never_give_up") return p.miss >= 10 && p.score > 0;
    // An id without a rule is simply not satisfied.
    return false;
}

std::vector<std::string_view> AchievementRules::holding(const PlayResult& play,
                                                        const AchievementFacts& facts) {
    std::vector<std::string_view> out;
    for (const AchievementInfo& a : ACHIEVEMENTS)
        if (holds(a.id, play, facts)) out.push_back(a.id);
    return out;
}

// Goes by the hidden flag and not by the "hidden" category, so a new secret row must set the flag
// as well.
int AchievementRules::visible_count() {
    return static_cast<int>(std::count_if(std::begin(ACHIEVEMENTS), std::end(ACHIEVEMENTS),
                                          [](const AchievementInfo& a) { return !a.hidden; }));
}

}  // namespace qv
