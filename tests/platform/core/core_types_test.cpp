/*
 * Pins down the random generator, the variant with its dictionary, colours and log capture by
 * calling each one directly. Fixed seeds keep the random tests repeatable. The log tests rely on
 * captures that collect what is logged while they exist, so a capture has to be made before the
 * messages it should count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/core/color.h"
#include "platform/core/log.h"
#include "platform/core/rng.h"
#include "platform/core/variant.h"

namespace qv {
namespace {

TEST(Rng, SameSeedSameSequence) {
    Rng a(1234), b(1234), c(1235);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const uint32_t x = a.randi();
        EXPECT_EQ(x, b.randi());
        // The third generator advances on every pass, since |= does not short-circuit, so all
        // three stay at the same position.
        differs |= x != c.randi();
    }
    EXPECT_TRUE(differs);
}

TEST(Rng, RangesAreInclusiveAndBounded) {
    Rng r(7);
    std::set<int64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const int64_t v = r.randi_range(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        seen.insert(v);
        const double f = r.randf_range(0.5, 1.5);
        ASSERT_GE(f, 0.5);
        ASSERT_LT(f, 1.5);
    }
    EXPECT_EQ(seen.size(), 5u);  // both ends are reachable
    // A range of one value is valid, and reversed bounds are accepted rather than refused: (10, 1)
    // still gives a value from 1 to 10.
    EXPECT_EQ(r.randi_range(9, 9), 9);
    const int64_t swapped = r.randi_range(10, 1);
    EXPECT_TRUE(swapped >= 1 && swapped <= 10);
}

TEST(Variant, TypedReadsConvertNumbersOnly) {
    EXPECT_EQ(Variant(3).as_real(), 3.0);
    EXPECT_EQ(Variant(3.7).as_int(), 3);
    // The argument is the fallback, returned when the stored value cannot be converted; a string
    // is not parsed, even when it looks like a number.
    EXPECT_EQ(Variant("3").as_int(-1), -1);
    EXPECT_EQ(Variant(1e300).as_int(-1), -1);  // out of range stays out
    EXPECT_EQ(Variant(std::numeric_limits<double>::quiet_NaN()).as_int(-1), -1);
    EXPECT_EQ(Variant(5).as_string("none"), "none");
    EXPECT_NE(Variant(1), Variant(1.0));  // integers and reals stay apart
}

TEST(Variant, DictKeepsInsertionOrderAndReplacesInPlace) {
    VariantDict d;
    d.set("b", 1);
    d.set("a", 2);
    // Setting b again keeps it at index 0 and the size at 2; only the value changes.
    d.set("b", 3);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d.key_at(0), "b");
    EXPECT_EQ(d.get("b", 0).as_int(), 3);
    EXPECT_TRUE(d.erase("b"));
    EXPECT_FALSE(d.has("b"));
    Variant nested;
    nested.dict_mut().set("list", VariantArray{1, "x"});
    EXPECT_EQ(nested.to_display(), "{list: [1, x]}");
}

TEST(Variant, ObjectRefGoesNullWhenFreed) {
    auto obj = std::make_unique<Object>();
    Variant v{WeakRef<Object>(obj.get())};
    EXPECT_EQ(v.as_object(), obj.get());
    // The variant does not own the object, so this destroys it, and the later read must give null
    // instead of a stale pointer.
    obj.reset();
    EXPECT_EQ(v.as_object(), nullptr);
}

TEST(Color, HtmlParsing) {
    // Six digits are opaque RGB, eight carry alpha last, and the leading # is optional; four
    // digits are refused.
    EXPECT_EQ(Color::from_html("#ff0080"), Color::rgb8(255, 0, 128));
    EXPECT_EQ(Color::from_html("00ff0080"), Color::rgb8(0, 255, 0, 128));
    EXPECT_FALSE(Color::from_html("#ff00"));
    EXPECT_FALSE(Color::from_html("zzzzzz"));
}

TEST(Color, HtmlText) {
    struct Case {
        Color color;
        bool alpha;
        const char* text;
    };
    const Case cases[] = {
        {Color::rgb8(0x12, 0xab, 0xef), false, "12abef"},
        {Color::rgb8(0x12, 0xab, 0xef, 0x80), true, "12abef80"},
        {Color{1, 1, 1, 1}, true, "ffffffff"},
        {Color{0, 0, 0, 0}, false, "000000"},
        {Color{1.7f, -0.3f, 0.5f}, false, "ff0080"},  // over-bright and negative clamp; 0.5 rounds up
    };
    for (const Case& c : cases) EXPECT_EQ(c.color.to_html(c.alpha), c.text) << c.text;
    // Text out and back in gives the same eight-bit colour.
    const Color odd = Color::rgb8(1, 254, 127, 3);
    // The alpha of 3 survives only because to_html includes alpha by default.
    EXPECT_EQ(Color::from_html(odd.to_html()), odd);
}

TEST(Color, ApproximatelyEqual) {
    const Color accent = Color::rgb8(0x3d, 0xd6, 0xf5);
    EXPECT_TRUE(accent.is_equal_approx(accent));
    const Color start{0.3f, 0.6f, 0.9f};
    EXPECT_TRUE(start.lerp(accent, 1.0f).is_equal_approx(accent)) << "arithmetic noise";
    EXPECT_TRUE(accent.is_equal_approx(Color::from_html(accent.to_html()).value_or(Color{})));
    EXPECT_FALSE(accent.is_equal_approx(accent.with_alpha(0.99f))) << "alpha counts";
    // Blue goes from 245 to 244, a gap of 1/255 or about 0.004, which the tolerance must not
    // swallow.
    EXPECT_FALSE(accent.is_equal_approx(Color::rgb8(0x3d, 0xd6, 0xf4))) << "one eight-bit step apart";
    const Color bright{1000.0f, 0.0f, 0.0f}, bright_too{1000.001f, 0.0f, 0.0f};
    EXPECT_TRUE(bright.is_equal_approx(bright_too)) << "tolerance scales";
}

TEST(Log, CaptureCollectsByLevel) {
    LogCapture capture;
    log_warning("Quorvale: 警告一");
    log_error("错误");
    log_warning("two");
    EXPECT_EQ(capture.warnings(), 2);
    EXPECT_EQ(capture.errors(), 1);
    EXPECT_TRUE(capture.contains("警告一"));
}

TEST(Log, CapturesEndingOutOfOrderLeaveNoneBehind) {
    auto outer = std::make_unique<LogCapture>();
    auto inner = std::make_unique<LogCapture>();
    // Ending a capture must unhook that one alone, wherever it stands; the inner capture still
    // receives the next message.
    outer.reset();  // the outer one goes first
    log_warning("to the inner");
    EXPECT_EQ(inner->warnings(), 1);
    inner.reset();
    LogCapture after;  // a later capture collects alone; nothing writes into the ones that went
    log_warning("after");
    EXPECT_EQ(after.warnings(), 1);
}

}  // namespace
}  // namespace qv
