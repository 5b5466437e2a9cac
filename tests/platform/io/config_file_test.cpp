/*
 * Checks that configuration values and whole files survive being written as text and read back,
 * and that bad text is refused without harm. The value tests send each Variant through
 * round_trip() and judge the result with exactly_equal(), which is stricter than ==. The parse
 * tests feed damaged, foreign and pseudo-random text and look at two separate results: ok, whether
 * the text counts as a configuration, and skipped, how many lines were dropped. The last tests
 * save and load through an in-memory file system and read back a very large section.
 */
#include "platform/io/config_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "support/memory_file_system.h"

namespace qv {
namespace {

// Same type and same bits: 1 and 1.0 differ, -0.0 and 0.0 differ, NaN equals NaN.
::testing::AssertionResult exactly_equal(const Variant& a, const Variant& b) {
    // Types are compared first, so the typed accessors below are reached only when both sides hold
    // the same kind of value.
    if (a.type() != b.type())
        return ::testing::AssertionFailure()
               << variant_type_name(a.type()) << " came back as " << variant_type_name(b.type());
    if (a.type() == Variant::Type::Real) {
        const double x = a.as_real(), y = b.as_real();
        // NaN is unequal even to itself and has many bit patterns, so any two NaNs are accepted
        // before the bytes are compared.
        if (std::isnan(x) && std::isnan(y)) return ::testing::AssertionSuccess();
        // Comparing bytes separates -0.0 from 0.0, which == would call equal, and catches a last
        // digit lost in the text.
        if (std::memcmp(&x, &y, sizeof x) != 0)
            return ::testing::AssertionFailure()
                   << ConfigFile::encode_value(a) << " came back as " << ConfigFile::encode_value(b);
        return ::testing::AssertionSuccess();
    }
    if (a.type() == Variant::Type::Array) {
        if (a.array().size() != b.array().size()) return ::testing::AssertionFailure() << "array size";
        for (size_t i = 0; i < a.array().size(); ++i) {
            // Recursing instead of comparing whole arrays keeps the strict rules at every depth,
            // so a nested 1 that came back as 1.0 is still caught.
            auto r = exactly_equal(a.array()[i], b.array()[i]);
            if (!r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.type() == Variant::Type::Dict) {
        // The key lists must match in order as well as content. That is also what makes pairing
        // the values by index below valid.
        if (a.dict().keys() != b.dict().keys()) return ::testing::AssertionFailure() << "dict keys or order";
        for (size_t i = 0; i < a.dict().size(); ++i) {
            auto r = exactly_equal(a.dict().value_at(i), b.dict().value_at(i));
            if (!r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (!(a == b))
        return ::testing::AssertionFailure() << a.to_display() << " came back as " << b.to_display();
    return ::testing::AssertionSuccess();
}

// The value goes through a complete file, so quoting and line splitting are tested along with the
// value's own encoding. If the key is lost, the fallback string "missing" comes back and fails the
// caller's comparison.
Variant round_trip(const Variant& v) {
    ConfigFile out;
    out.set_value("s", "k", v);
    ConfigFile in;
    const auto r = in.parse(out.encode_to_text());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.skipped, 0) << out.encode_to_text();
    return in.get_value("s", "k", Variant("missing"));
}

TEST(ConfigFileValues, EveryValueComesBackWithItsTypeAndBits) {
    const double d_max = std::numeric_limits<double>::max();
    const double d_min = std::numeric_limits<double>::denorm_min();
    VariantDict record;
    record.set("score", 987654);
    record.set("acc", 99.25);
    record.set("rank", "S");
    record.set("fc", true);
    record.set("date", "2026-12-31");
    // These keys are empty, hold a space, or hold the very characters that delimit a dictionary,
    // so they come back intact only if the writer quotes them.
    VariantDict weird_keys;
    weird_keys.set("", 1);
    weird_keys.set("a b", 2);
    weird_keys.set("\"}:,", 3);
    // The numbers cover the ends of the integer range, the largest and smallest doubles, both
    // zeros, the infinities and NaN. Strings with a NUL or invalid UTF-8 must return byte for
    // byte; explicit lengths in their constructors keep what follows a NUL. The nested array mixes
    // 1, 1.0, "1" and true, which must not collapse into one type.
    const Variant cases[] = {
        Variant(0),
        Variant(-1),
        Variant(INT64_MAX),
        Variant(INT64_MIN),
        Variant(3.0),
        Variant(-0.0),
        Variant(0.0),
        Variant(0.1),
        Variant(1.1),
        Variant(1.0 / 3.0),
        Variant(1e20),
        Variant(1e-300),
        Variant(d_max),
        Variant(-d_max),
        Variant(d_min),
        Variant(123456789012345678.0),
        Variant(0.1f),
        Variant(std::numeric_limits<double>::infinity()),
        Variant(-std::numeric_limits<double>::infinity()),
        Variant(std::nan("")),
        Variant(true),
        Variant(false),
        Variant(),
        Variant(""),
        Variant("关"),
        Variant("quote \" back \\ slash\nnew\tline\r"),
        Variant(std::string("nul\0byte\x7f\x01", 11)),
        Variant(std::string("bad utf8 \xff\xc0\xaf \xed\xa0\x80 end")),
        Variant("🎵 ไทย Tiếng Việt"),
        Variant("[not] = {a list}"),
        Variant("; not a comment"),
        Variant(Vec2(1.5f, -0.1f)),
        Variant(Color(0.1f, 0.2f, 1.5f, 0.0f)),
        Variant(VariantArray{}),
        Variant(VariantDict{}),
        Variant(VariantArray{1, 1.0, "1", true, Variant(), VariantArray{VariantArray{2}}}),
        Variant(record),
        Variant(weird_keys)};
    for (const Variant& v : cases) {
        SCOPED_TRACE(ConfigFile::encode_value(v));
        EXPECT_TRUE(exactly_equal(v, round_trip(v)));
    }
}

TEST(ConfigFileValues, IntegersAndRealsAreWrittenApart) {
    EXPECT_EQ(ConfigFile::encode_value(3), "3");
    // A real is written with a point or an exponent so that it can't be read back as an integer:
    // 3.0 keeps its ".0", while 1e+20 is marked by the exponent alone.
    EXPECT_EQ(ConfigFile::encode_value(3.0), "3.0");
    EXPECT_EQ(ConfigFile::encode_value(1.1), "1.1");
    EXPECT_EQ(ConfigFile::encode_value(1e20), "1e+20");
    EXPECT_EQ(ConfigFile::encode_value(-0.0), "-0.0");
    Variant v;
    // The spelling alone decides the type when reading: "7" is an Int, while "7.0" and "7e0" are
    // Reals of the same size.
    ASSERT_TRUE(ConfigFile::decode_value("7", v));
    EXPECT_EQ(v.type(), Variant::Type::Int);
    ASSERT_TRUE(ConfigFile::decode_value("7.0", v));
    EXPECT_EQ(v.type(), Variant::Type::Real);
    ASSERT_TRUE(ConfigFile::decode_value("7e0", v));
    EXPECT_EQ(v.type(), Variant::Type::Real);
}

TEST(ConfigFileValues, MalformedValuesAreRefused) {
    const char* bad[] = {"",
                         "1.",
                         ".5",
                         "+1",
                         "0x10",
                         "1e",
                         "1e+",
                         "99999999999999999999",
                         "1e999",
                         "-",
                         "--1",
                         "tru",
                         "nul",
                         "\"open",
                         "\"bad \\q\"",
                         "\"\\x4\"",
                         "\"\\ud800\"",
                         "[1, 2",
                         "[1 2]",
                         "[1,]",
                         "{a 1}",
                         "{a: }",
                         "{: 1}",
                         "vec2(1)",
                         "vec2(1, 2, 3)",
                         "color(1,2,3)",
                         "1 2",
                         "inf5",
                         "NaN",
                         "'single'"};
    for (const char* text : bad) {
        Variant v("untouched");
        EXPECT_FALSE(ConfigFile::decode_value(text, v)) << text;
        // A failed decode must leave the output as it was, so a caller can put its default there
        // beforehand.
        EXPECT_EQ(v, Variant("untouched"));
    }
}

TEST(ConfigFileValues, DeepNestingIsRefusedNotOverflowed) {
    Variant v;
    // Sixty levels must be accepted and 100000 refused, so the depth limit lies somewhere between.
    // Without one, a reader that recurses per bracket would run out of stack on a hostile or
    // damaged file.
    EXPECT_TRUE(ConfigFile::decode_value(std::string(60, '[') + std::string(60, ']'), v));
    EXPECT_FALSE(ConfigFile::decode_value(std::string(100000, '[') + std::string(100000, ']'), v));
}

TEST(ConfigFile, SectionsAndKeysKeepTheirOrder) {
    ConfigFile c;
    c.set_value("settings", "language", "en");
    c.set_value("settings", "fps", 60);
    c.set_value("best", "quorvale_drift|EZ", 1);
    c.set_value("settings", "bloom", true);
    c.set_value("settings", "fps", 144);  // an update keeps its place
    c.set_value("achievements", "first_clear", "2026-12-31");
    // Sections are listed by first use. Returning to "settings" after "best" adds to the existing
    // section instead of opening a second one.
    EXPECT_EQ(c.get_sections(), (std::vector<std::string>{"settings", "best", "achievements"}));
    EXPECT_EQ(c.get_section_keys("settings"), (std::vector<std::string>{"language", "fps", "bloom"}));
    ConfigFile back;
    ASSERT_TRUE(back.parse(c.encode_to_text()).ok);
    EXPECT_EQ(back, c);
    EXPECT_EQ(back.encode_to_text(), c.encode_to_text());
}

TEST(ConfigFile, QueriesAndErasing) {
    ConfigFile c;
    c.set_value("legal", "privacy_consented", "yes");
    c.set_value("guide", "key_table_seen", true);
    EXPECT_TRUE(c.has_section("legal"));
    EXPECT_TRUE(c.has_section_key("legal", "privacy_consented"));
    EXPECT_FALSE(c.has_section_key("legal", "other"));
    EXPECT_FALSE(c.has_section_key("nope", "privacy_consented"));
    EXPECT_EQ(c.get_value("legal", "privacy_consented"), Variant("yes"));
    // The fallback is returned both when the key is missing and when the whole section is. With no
    // fallback given, the result is nil.
    EXPECT_EQ(c.get_value("legal", "missing", 5), Variant(5));
    EXPECT_EQ(c.get_value("nope", "x", "d"), Variant("d"));
    EXPECT_TRUE(c.get_value("nope", "x").is_nil());
    EXPECT_TRUE(c.erase_section("legal"));
    // The return value tells whether something was removed, so erasing the same section again
    // gives false.
    EXPECT_FALSE(c.erase_section("legal"));
    EXPECT_FALSE(c.has_section("legal"));
    EXPECT_EQ(c.get_sections(), std::vector<std::string>{"guide"});
    EXPECT_TRUE(c.erase_section_key("guide", "key_table_seen"));
    EXPECT_TRUE(c.has_section("guide")) << "an emptied section stays until erased";
    EXPECT_TRUE(c.get_section_keys("missing").empty());
}

TEST(ConfigFile, OddSectionAndKeyNamesAreQuoted) {
    ConfigFile c;
    // Written bare, these names would be misread: "key = x" would split at its equals sign, "[x]"
    // looks like a header and "; y" like a comment. Empty names are legal too and must not vanish.
    c.set_value("with space", "key = x", 1);
    c.set_value("", "", 2);
    c.set_value("[x]", "; y", 3);
    const std::string text = c.encode_to_text();
    ConfigFile back;
    const auto r = back.parse(text);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.skipped, 0) << text;
    EXPECT_EQ(back, c);
}

TEST(ConfigFileParse, DamagedLinesAreSkippedAndCounted) {
    const std::string text =
        "; a comment\n"
        "# another\n"
        "\n"
        "[settings]\r\n"
        "fps = 60\n"
        "vsync = maybe\n"            // damaged value
        "no equals sign\n"           // damaged line
        "  offset_ms   =   -12  \n"  // spaces are fine
        "lanes = [1, 2\n"            // cut short
        "[broken\n"                  // damaged header: the keys under it are skipped too
        "lost = 1\n"
        "[best]\n"
        "\"quorvale_drift|EZ\" = {score: 100, acc: 50.5}\n"
        "[settings]\n"  // a repeated section merges
        "bloom = true\n"
        "fps = 120\n";  // a repeated key: the later wins, in its first place
    ConfigFile c;
    const auto r = c.parse(text);
    EXPECT_TRUE(r.ok);
    // The five are the vsync line, the line without an equals sign, the unclosed lanes list, the
    // broken header and the "lost" key under it. Comments and blank lines don't count. Dropping
    // "lost" keeps it from landing in the section above.
    EXPECT_EQ(r.skipped, 5);
    EXPECT_EQ(c.get_sections(), (std::vector<std::string>{"settings", "best"}));
    EXPECT_EQ(c.get_section_keys("settings"), (std::vector<std::string>{"fps", "offset_ms", "bloom"}));
    EXPECT_EQ(c.get_value("settings", "fps"), Variant(120));
    EXPECT_EQ(c.get_value("settings", "offset_ms"), Variant(-12));
    EXPECT_EQ(c.get_value("best", "quorvale_drift|EZ").dict().get("acc", {}), Variant(50.5));
}

TEST(ConfigFileParse, TextThatIsNoConfigurationIsNotOk) {
    struct Case {
        std::string text;
        bool ok;
    };
    // Empty or comment-only text is a valid configuration with nothing in it. Text that has
    // content but yields no section is not ok, which lets a caller tell an empty file from a
    // foreign one.
    const Case cases[] = {
        {"", true},
        {"; only a comment\n", true},
        {"key_before_any_section = 1\n", false},
        {"garbage\n\x01\x02\x03 more garbage\n", false},
        {std::string("QVEF\x01\0\0\0 binary", 16), false},
        {"[a]\nx = 1\n", true},
    };
    for (const Case& c : cases) {
        ConfigFile config;
        config.set_value("old", "content", 1);
        const auto r = config.parse(c.text);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        // The old content goes even when the parse fails, so a caller that wants to keep it must
        // parse into another object.
        EXPECT_FALSE(config.has_section("old")) << "parse replaces the content";
    }
}

TEST(ConfigFileParse, GarbageNeverCrashes) {
    // The fixed seed makes every run produce the same texts, so a failure can be repeated. The
    // alphabet is mostly syntax characters plus stray high bytes, which reach deeper into the
    // parser than uniform noise would.
    uint32_t state = 12345;
    const std::string alphabet = "[]{}\",:=;#\\ \n\tabc019.-+ex\xff\xe4\xb8";
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = static_cast<int>(state % 200);
        for (int i = 0; i < length; ++i) {
            // Unsigned arithmetic wraps by definition, so the sequence is the same on every
            // platform. Characters are picked from the upper bits because the low bits of such a
            // generator repeat after short cycles.
            state = state * 1664525u + 1013904223u;
            text += alphabet[(state >> 16) % alphabet.size()];
        }
        ConfigFile c;
        const auto r = c.parse(text);
        if (r.ok) {
            // Whatever was read writes back to text that reads the same.
            ConfigFile again;
            ASSERT_TRUE(again.parse(c.encode_to_text()).ok);
            EXPECT_EQ(again.encode_to_text(), c.encode_to_text());
        }
    }
}

TEST(ConfigFile, LoadAndSaveGoThroughTheCrashSafeReplace) {
    test::MemoryFileSystem fs;
    fs.install_as_current();
    ConfigFile c;
    c.set_value("settings", "fps", 60);
    ASSERT_TRUE(c.save("/u/quorvale.cfg").ok());
    c.set_value("settings", "fps", 144);
    ASSERT_TRUE(c.save("/u/quorvale.cfg").ok());
    // The second save turns the first into the backup, so the main file holds 144 and the .bak
    // holds 60.
    EXPECT_TRUE(fs.has("/u/quorvale.cfg.bak"));
    ConfigFile back;
    std::string error;
    ASSERT_TRUE(back.load("/u/quorvale.cfg", &error).ok);
    EXPECT_EQ(back.get_value("settings", "fps"), Variant(144));
    ASSERT_TRUE(back.load("/u/quorvale.cfg.bak").ok);
    EXPECT_EQ(back.get_value("settings", "fps"), Variant(60));
    EXPECT_FALSE(back.load("/u/missing.cfg", &error).ok);
    EXPECT_FALSE(error.empty());
    // The object held fps = 60 from the load before. A failed load clears it instead of leaving
    // the earlier file's values in place.
    EXPECT_TRUE(back.empty());
}

// A save with tens of thousands of records parses in linear time (it once took ten seconds).
TEST(ConfigFileScale, FiftyThousandKeysRoundTrip) {
    ConfigFile out;
    for (int i = 0; i < 50000; ++i) {
        VariantDict record;
        record.set("score", int64_t{i});
        record.set("rank", "S");
        out.set_value("best", "song_" + std::to_string(i) + "|EZ", record);
    }
    ConfigFile in;
    ASSERT_TRUE(in.parse(out.encode_to_text()));
    const VariantDict* best = in.section("best");
    ASSERT_NE(best, nullptr);
    ASSERT_EQ(best->size(), 50000u);
    // The last position must hold the last key written, which shows that order survives at this
    // size. The next line looks up a key from the middle by name.
    EXPECT_EQ(best->key_at(49999), "song_49999|EZ");
    EXPECT_EQ(in.get_value("best", "song_31337|EZ").dict().get("score", {}), Variant(int64_t{31337}));
}

}  // namespace
}  // namespace qv
