/*
 * Checks the achievement rules from both sides of their thresholds, then their edge cases and the
 * table's contents. The play() and facts() helpers build inputs whose defaults are neutral, so a
 * row spells out little beyond what its rule reads. RULES lists its cases in the same order as
 * AchievementRules::table(), and the first test walks the two side by side, so a new, removed or
 * moved rule needs the same change here.
 */
#include "game/data/achievement_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

// One row per rule: the play just below its threshold holds nothing of it, the play at it does.
struct RuleCase {
    const char* id;
    PlayResult below_play;
    AchievementFacts below_facts;
    PlayResult at_play;
    AchievementFacts at_facts;
};

// Only the score must be given: play(0, 0, 0, 99) is a play with score 0, no misses and a best
// combo of 99.
PlayResult play(int64_t score, int64_t perfect = 0, int64_t miss = 0, int64_t combo = 0, bool ap = false,
                bool fc = false) {
    PlayResult p;
    p.score = score;
    p.perfect = perfect;
    p.miss = miss;
    p.max_combo = combo;
    p.ap = ap;
    p.fc = fc;
    return p;
}

// By default no song is cleared out of a catalogue of 25, which keeps the "clear_" rules from
// holding by accident.
AchievementFacts facts(int64_t plays, int cleared = 0, int songs = 25, bool all_diffs = false) {
    return {plays, cleared, songs, all_diffs};
}

// Some rows pin a second condition besides the number: "first_fc" has the fc flag on both sides
// and fails only for score 0, while "all_perfect" has ap on both sides and fails for its one miss,
// even though the passing play has score 0.
const RuleCase RULES[] = {
    {"first_clear", play(0), facts(1), play(1), facts(1)},
    {"first_perfect", play(0, 0), facts(1), play(0, 1), facts(1)},
    {"first_fc", play(0, 0, 0, 0, false, true), facts(1), play(1, 0, 0, 0, false, true), facts(1)},
    {"combo_100", play(0, 0, 0, 99), facts(1), play(0, 0, 0, 100), facts(1)},
    {"combo_300", play(0, 0, 0, 299), facts(1), play(0, 0, 0, 300), facts(1)},
    {"combo_500", play(0, 0, 0, 499), facts(1), play(0, 0, 0, 500), facts(1)},
    {"all_perfect", play(1, 0, 1, 0, true), facts(1), play(0, 0, 0, 0, true), facts(1)},
    {"clear_5", play(0), facts(1, 4), play(0), facts(1, 5)},
    {"clear_10", play(0), facts(1, 9), play(0), facts(1, 10)},
    {"clear_all", play(0), facts(1, 24, 25), play(0), facts(1, 25, 25)},
    {"clear_diff", play(0), facts(1, 0, 25, false), play(0), facts(1, 0, 25, true)},
    {"plays_10", play(0), facts(9), play(0), facts(10)},
    {"plays_50", play(0), facts(49), play(0), facts(50)},
    {"plays_100", play(0), facts(99), play(0), facts(100)},
    {"never_give_up", play(1, 0, 9), facts(1), play(1, 0, 10), facts(1)},
};

TEST(AchievementRules, EachRuleAtItsThreshold) {
    // Must stop the test on a mismatch, because the loop indexes the table by positions in RULES.
    ASSERT_EQ(std::size(RULES), AchievementRules::table().size());
    for (size_t i = 0; i < std::size(RULES); ++i) {
        const RuleCase& c = RULES[i];
        SCOPED_TRACE(c.id);
        EXPECT_EQ(AchievementRules::table()[i].id, c.id);  // table order
        EXPECT_FALSE(AchievementRules::holds(c.id, c.below_play, c.below_facts));
        EXPECT_TRUE(AchievementRules::holds(c.id, c.at_play, c.at_facts));
    }
}

TEST(AchievementRules, EdgeRules) {
    // A full combo with a miss, or with no score, is not "first_fc".
    EXPECT_FALSE(AchievementRules::holds("first_fc", play(5, 0, 1, 0, false, true), facts(1)));
    // An empty catalogue still needs one cleared song for "clear_all".
    EXPECT_FALSE(AchievementRules::holds("clear_all", play(0), facts(1, 0, 0)));
    // With 0 songs in the catalogue, 1 cleared song is enough.
    EXPECT_TRUE(AchievementRules::holds("clear_all", play(0), facts(1, 1, 0)));
    // 30 misses are well past the threshold of 10, but the rule also wants a score above 0.
    EXPECT_FALSE(AchievementRules::holds("never_give_up", play(0, 0, 30), facts(1)));
    // An id outside the table holds nothing, even for inputs that satisfy nearly every rule.
    EXPECT_FALSE(
        AchievementRules::holds("unknown", play(1, 1, 1, 999, true, true), facts(999, 25, 25, true)));
    // The tenth play unlocks "plays_10" with score 0 but not "first_clear".
    auto ids = AchievementRules::holding(play(0), facts(10));
    // Comparing the whole list also catches any extra id, such as "first_clear" slipping in.
    EXPECT_EQ(ids, (std::vector<std::string_view>{"plays_10"}));
}

TEST(AchievementRules, TableRows) {
    // The table has 15 rows, as many as RULES, and "never_give_up" is the one hidden row, which
    // leaves 14.
    EXPECT_EQ(AchievementRules::visible_count(), 14);
    const AchievementInfo* a = AchievementRules::find("never_give_up");
    // Stops here on null, since the checks below dereference the row.
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->hidden);
    EXPECT_EQ(a->category, "hidden");
    EXPECT_EQ(a->name, "永不言弃");
    EXPECT_EQ(AchievementRules::find("plays_100")->name, "Quorvale");
    EXPECT_EQ(AchievementRules::find("first_fc")->desc, "首次 Full Combo（无 Miss）");
    EXPECT_EQ(AchievementRules::find("nope"), nullptr);
}

}  // namespace
}  // namespace qv
