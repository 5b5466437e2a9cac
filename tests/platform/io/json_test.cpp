/*
 * Exercises the JSON reader and writer: key order, the split between integers and reals, refusals,
 * nesting limits, escapes and random input. Each test stands alone, parses a literal or generated
 * text, then looks at the Variant it gets or at the text written back. A refused text gives a
 * false result and fills the error string when one is passed.
 */
#include "platform/io/json.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(Json, ObjectsKeepFileOrder) {
    const auto v = parse_json(R"({"IN": 1, "EZ": 2, "HD": 3, "zz": {"b": 1, "a": 2}})");
    ASSERT_TRUE(v);
    // IN comes before EZ here, so a dictionary that sorted its keys would fail, both at the top
    // level and inside zz.
    EXPECT_EQ(v->dict().keys(), (std::vector<std::string>{"IN", "EZ", "HD", "zz"}));
    EXPECT_EQ(v->dict().get("zz", {}).dict().keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(to_json(*v), R"({"IN":1,"EZ":2,"HD":3,"zz":{"b":1,"a":2}})");
}

// The spelling decides the type, not the value: 1e2 is whole but has an exponent, so it is a Real,
// while -0 stays an Int.
TEST(Json, IntegersStayApartFromReals) {
    struct Case {
        const char* text;
        Variant::Type type;
    };
    const Case cases[] = {
        {"1", Variant::Type::Int},
        {"-0", Variant::Type::Int},
        {"1.0", Variant::Type::Real},
        {"1e2", Variant::Type::Real},
        {"-0.5", Variant::Type::Real},
        {"9223372036854775807", Variant::Type::Int},
        {"-9223372036854775808", Variant::Type::Int},
        {"18446744073709551615", Variant::Type::Real},  // beyond int64: kept as a real, not wrapped
        {"true", Variant::Type::Bool},
        {"null", Variant::Type::Nil},
        {"\"7\"", Variant::Type::String},
    };
    for (const Case& c : cases) {
        const auto v = parse_json(c.text);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->type(), c.type) << c.text;
    }
    // The type alone would not show lost digits; a detour through double would round this value up
    // to 2^63.
    EXPECT_EQ(parse_json("9223372036854775807")->as_int(), INT64_MAX);
    // The true value is about 1.845e19, so a wrapped -1 or a clamp to the int64 maximum (about
    // 9.2e18) fails.
    EXPECT_GT(parse_json("18446744073709551615")->as_real(), 1.8e19);
    // The writer keeps the .0, otherwise 1.0 would come back as an Int on the next read.
    EXPECT_EQ(to_json(*parse_json("[1, 1.0, 2.5]")), "[1,1.0,2.5]");
}

TEST(Json, RefusesWhatIsNotJson) {
    const char* bad[] = {"",        "   ",      "{",        "[1,]",     "{\"a\" 1}", "01",
                         "1e999",   "-1e400",   "NaN",      "Infinity", "[1] [2]",   "{'a': 1}",
                         "\"\\x\"", "\"\x01\"", "\"\xff\"", "tru",      "/* c */ 1"};
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(parse_json(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Json, DeepNestingIsRefusedNotOverflowed) {
    EXPECT_TRUE(parse_json(std::string(200, '[') + std::string(200, ']')));
    std::string error;
    // The limit lies somewhere from 200 to below 5000 levels. The message must mention depth, so a
    // plain syntax error does not pass for it.
    EXPECT_FALSE(parse_json(std::string(100000, '[') + std::string(100000, ']'), &error));
    EXPECT_NE(error.find("deep"), std::string::npos) << error;
    std::string objects;
    for (int i = 0; i < 5000; ++i) objects += "{\"a\":";
    objects += "1" + std::string(5000, '}');
    EXPECT_FALSE(parse_json(objects));
}

TEST(Json, TextsAndDuplicates) {
    // The raw literal leaves the escapes to the parser, which must join the surrogate pair into
    // one character.
    const auto v = parse_json(R"({"t": "节奏 \u00e9 \ud83c\udfb5 \"q\" \n", "k": 1, "k": 2})");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->dict().get("t", {}).as_string(), "节奏 é 🎵 \"q\" \n");
    EXPECT_EQ(v->dict().get("k", {}), Variant(2)) << "the later duplicate wins";
    EXPECT_EQ(v->dict().size(), 2u);
}

TEST(Json, NonFiniteRealsAreNeverWritten) {
    // JSON has no spelling for infinity or NaN, so null takes their place.
    VariantArray a{Variant(std::numeric_limits<double>::infinity()), Variant(std::nan(""))};
    EXPECT_EQ(to_json(Variant(a)), "[null,null]");
}

TEST(Json, GarbageNeverCrashes) {
    // The fixed seed gives the same 3000 texts on every run, so a failure can be repeated.
    uint32_t state = 99;
    const std::string alphabet = "{}[]\":,0123456789.eE+-truefalsnl \\u\xff\n";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        state = state * 1664525u + 1013904223u;
        const int length = static_cast<int>((state >> 8) % 120);
        for (int i = 0; i < length; ++i) {
            state = state * 1664525u + 1013904223u;
            text += alphabet[(state >> 16) % alphabet.size()];
        }
        std::string error;
        if (const auto v = parse_json(text, &error)) {
            EXPECT_TRUE(parse_json(to_json(*v))) << "what was read writes back readable: " << text;
        }
    }
}

}  // namespace
}  // namespace qv
