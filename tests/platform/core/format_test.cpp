/*
 * Checks printf-style text formatting against tables of format, arguments and expected text, and
 * the listing of a format's placeholders. Number arguments are converted to the kind the
 * placeholder asks for, while a bad format or an unsuitable argument gives back the whole format
 * text, never a partly filled one.
 */
#include "platform/core/format.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct FormatCase {
    const char* format;
    std::vector<Variant> args;
    const char* expected;
};

TEST(FormatText, PlaceholdersTheTablesUse) {
    // Ties depend on the stored binary value: 97.25 is exact and goes to the even 97.2, while
    // 0.0125 is stored slightly high and becomes 0.013.
    const FormatCase cases[] = {
        {"%d", {42}, "42"},
        {"%s", {"abc"}, "abc"},
        {"%+d", {5}, "+5"},
        {"%+d", {-5}, "-5"},
        {"%+d", {0}, "+0"},
        {"%.2f", {3.14159}, "3.14"},
        {"%.0f", {2.5}, "2"},  // round-half-even like printf
        {"%.0f", {99.6}, "100"},
        {"%02d", {7}, "07"},
        {"%02d", {123}, "123"},
        {"%07d", {12345}, "0012345"},
        {"%07d", {-42}, "-000042"},
        {"%.1f", {97.25}, "97.2"},
        {"%.3f", {0.0125}, "0.013"},
        {"%d%%", {50}, "50%"},
        {"连击 %d · %s", {12, "完美"}, "连击 12 · 完美"},
        {"%d", {3.9}, "3"},             // a real shown as an integer is truncated
        {"%.1f", {int64_t{3}}, "3.0"},  // an integer shown as a real
        {"%s", {true}, "true"},
        {"%5s|%-5s|", {"ab", "cd"}, "   ab|cd   |"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_text(c.format, std::span<const Variant>(c.args)), c.expected) << c.format;
    }
}

TEST(FormatText, BadInputComesBackUnchanged) {
    const FormatCase cases[] = {
        {"100%", {1}, "100%"},            // dangling percent
        {"%q", {1}, "%q"},                // unknown conversion
        {"%d and %d", {1}, "%d and %d"},  // too few arguments
        {"%d", {"text"}, "%d"},           // a string for a number
        {"%n%s", {"x"}, "%n%s"},          // never a C-library conversion
        {"%.f", {1.0}, "%.f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_text(c.format, std::span<const Variant>(c.args)), c.expected) << c.format;
    }
    EXPECT_EQ(format_text("50%% %d"), "50%% %d");  // no arguments: untouched, even "%%"
}

TEST(FormatText, VariadicFormMatchesSpanForm) {
    EXPECT_EQ(format_text("%s: %d / %.1f", "HD", 12, 7.25), "HD: 12 / 7.2");
}

TEST(FormatPlaceholders, ListsConversionsInOrder) {
    // The %% prints a percent sign and takes no argument, so it adds no letter.
    EXPECT_EQ(format_placeholders("%s got %+d (%.1f%%)"), "sdf");
    // Starting from true shows that the call itself reports the failure.
    bool ok = true;
    EXPECT_EQ(format_placeholders("bad %q", &ok), "");
    EXPECT_FALSE(ok);
}

}  // namespace
}  // namespace qv
