/*
 * Checks how a finished play is turned into rank letters, colours and display text, and how a
 * stored best score is read back. The tests share no state, and most run a table of inputs against
 * expected results. They do depend on one rule in common: a record's rank follows from its
 * accuracy and ap flag, so the thresholds in the first test also decide the ranks expected of
 * BestRecord.
 */
#include "game/data/result_format.h"
#include "game/data/palette.h"

#include <gtest/gtest.h>

#include "game/data/best_record.h"
#include "platform/io/json.h"

namespace qv {
namespace {

// Each cut-off belongs to the higher rank: 97.0 is an A and 96.99 a B. The ap flag overrides
// accuracy, so even 50 gives Λ.
TEST(ResultFormat, RankLettersAtTheirThresholds) {
    struct Case {
        double acc;
        bool ap;
        const char* rank;
    };
    const Case cases[] = {{100, false, "S"},   {99.0, false, "S"}, {98.99, false, "A"}, {97.0, false, "A"},
                          {96.99, false, "B"}, {94.0, false, "B"}, {93.99, false, "C"}, {90.0, false, "C"},
                          {89.99, false, "D"}, {0, false, "D"},    {50, true, "Λ"},     {100, true, "Λ"}};
    for (const Case& c : cases) EXPECT_EQ(ResultFormat::rank_for(c.acc, c.ap), c.rank) << c.acc;
}

TEST(ResultFormat, RankColours) {
    EXPECT_EQ(ResultFormat::rank_color("Λ"), palette::CYAN);
    EXPECT_EQ(ResultFormat::rank_color("S"), palette::PURPLE);
    EXPECT_EQ(ResultFormat::rank_color("A"), palette::MAGENTA);
    EXPECT_EQ(ResultFormat::rank_color("B"), Color::rgb8(0x5B, 0xC0, 0xEB));
    EXPECT_EQ(ResultFormat::rank_color("C"), Color::rgb8(0xFE, 0xE4, 0x40));
    EXPECT_EQ(ResultFormat::rank_color("D"), Color::rgb8(0xFF, 0x5C, 0x5C));
    // An unknown letter takes the colour of D.
    EXPECT_EQ(ResultFormat::rank_color("?"), Color::rgb8(0xFF, 0x5C, 0x5C));
}

TEST(ResultFormat, DisplayFormats) {
    EXPECT_EQ(ResultFormat::format_score(0), "0000000");
    EXPECT_EQ(ResultFormat::format_score(1000000), "1000000");
    EXPECT_EQ(ResultFormat::format_score(1234.5), "0001235");  // half away from zero
    EXPECT_EQ(ResultFormat::format_score(1234.49), "0001234");
    EXPECT_EQ(ResultFormat::format_acc(98.761), "98.76%");
    EXPECT_EQ(ResultFormat::format_acc(100), "100.00%");
    EXPECT_EQ(ResultFormat::format_acc(0), "0.00%");
    // Rounding comes before the split into minutes, so 59.5 becomes 60 seconds and shows 1:00, not
    // 0:60.
    EXPECT_EQ(ResultFormat::format_length(91.6), "1:32");
    EXPECT_EQ(ResultFormat::format_length(59.5), "1:00");
    EXPECT_EQ(ResultFormat::format_length(59.4), "0:59");
    // Minutes are not carried into hours.
    EXPECT_EQ(ResultFormat::format_length(3600), "60:00");
    EXPECT_EQ(ResultFormat::format_length(-5), "0:00");
}

TEST(BestRecord, ReadRulesDefaultClampAndRecomputeTheRank) {
    struct Case {
        const char* stored;
        // When false, from_variant must return nothing and the fields below are not compared.
        bool kept;
        int64_t score = 0;
        double acc = 0;
        const char* rank = "";
        int64_t miss = 0;
        const char* date = "";
    };
    // In the first kept row the score is capped at 1000000 and acc at 100, which turns the stored
    // D into S. In the last, the text "99" is no number, so acc is 0, yet ap still gives Λ.
    const Case cases[] = {
        {R"({"score": 0})", false},
        {R"({"score": -5})", false},
        {R"({"score": "900"})", false},
        {R"([1])", false},
        {R"("x")", false},
        {R"({"score": 0.9})", false},  // truncates to 0
        {R"({"score": 2000000, "acc": 120, "rank": "D", "date": "2026-01-02"})", true, 1000000, 100, "S", 0,
         "2026-01-02"},
        {R"({"score": 950000.7, "acc": 96, "rank": "S", "miss": -3})", true, 950000, 96, "B", 0, ""},
        {R"({"score": 5, "acc": "99", "ap": true, "miss": 2.5, "date": 20260102})", true, 5, 0, "Λ", 2,
         "20260102"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        auto r = BestRecord::from_variant(*parse_json(c.stored));
        ASSERT_EQ(r.has_value(), c.kept);
        if (!r) continue;
        EXPECT_EQ(r->score, c.score);
        EXPECT_DOUBLE_EQ(r->acc, c.acc);
        EXPECT_EQ(r->rank, c.rank);
        EXPECT_EQ(r->miss, c.miss);
        EXPECT_EQ(r->date, c.date);
    }
}

TEST(BestRecord, RoundTripsThroughItsMap) {
    BestRecord r;
    r.score = 987654;
    r.acc = 98.5;
    r.perfect = 400;
    r.great = 10;
    r.good = 2;
    r.miss = 1;
    r.max_combo = 390;
    r.pm = true;
    // Must agree with acc, since reading recomputes it: 98.5 lies between 97 and 99, hence A.
    r.rank = "A";
    r.date = "2026-12-31";
    EXPECT_EQ(BestRecord::from_variant(r.to_variant()), r);
    // The comparison is order-sensitive, and flags left unset are written too.
    EXPECT_EQ(r.to_variant().dict().keys(),
              (std::vector<std::string>{"score", "acc", "rank", "perfect", "great", "good", "miss",
                                        "max_combo", "ap", "pm", "fc", "date"}));
}

}  // namespace
}  // namespace qv
