/*
 * Feeds JSON chart texts to ChartSanitiser and pins what comes out: which notes, events and
 * difficulties survive, how bad values are clamped or defaulted, and what is logged. Tables of
 * cases are wrapped into a complete chart text, read, and compared with the expected fields; other
 * tests build their own chart for sorting, repeated keys, escapes, overflow or size. Where
 * messages matter, a LogCapture is created before the call that logs. The last test reads the
 * packaged charts through both read and read_tree and compares the results member by member.
 */
#include "game/data/chart_sanitiser.h"
#include "game/data/song_order.h"

#include <gtest/gtest.h>

#include <string>

#include "game/services/game_data.h"
#include "platform/io/file_access.h"

#include "platform/core/log.h"
#include "platform/io/json.h"
#include "support/variant_printer.h"

namespace qv {
namespace {

// A chart with one difficulty "EZ" holding a valid tap plus the note under test.
std::string chart_with_note(const std::string& note) {
    // The note is spliced in as raw JSON, so it must be one complete value. The event at 0 keeps
    // the missing-events warning out of the log, and the tap at 100 keeps the difficulty alive
    // when the note under test is dropped.
    return R"({"difficulties": {"EZ": {"events": [{"t": 0}], "notes": [{"t": 100}, )" + note + "]}}}";
}

// The defaults are what {"t": 1} alone should give, so a row names only the members in which it
// differs. The expected values of a row with kept = false are never compared, and path is the
// number of points, not their contents.
struct NoteCase {
    const char* note;
    bool kept = true;
    const char* type = "tap";
    double t = 1.0;
    double lane = 0.0;
    double line_y = 0.0;
    int line = -1;
    double dur = 0.0;
    int dir = 1;
    size_t path = 0;
};

// Two kinds of bad value are told apart here: a number out of range is mostly clamped, while a
// wrong type falls back to the default. Only t, the type, a needed dur and a trace's path can cost
// the whole note. Lane 0.33, for instance, is 1.65 steps of 0.2, which rounds to 2 steps and gives
// 0.4.
const NoteCase NOTE_CASES[] = {
    {.note = R"({"t": 1})"},
    // type
    {.note = R"({"type": "bogus", "t": 1})", .kept = false},
    {.note = R"({"type": 5, "t": 1})", .kept = false},
    {.note = R"({"type": "drag", "t": 1})", .type = "drag"},
    {.note = R"({"type": "flick", "t": 1})", .type = "flick"},
    // t: required number in 0..1800
    {.note = R"({})", .kept = false},
    {.note = R"({"t": "1"})", .kept = false},
    {.note = R"({"t": true})", .kept = false},
    {.note = R"({"t": -0.001})", .kept = false},
    {.note = R"({"t": 1800})", .t = 1800.0},
    {.note = R"({"t": 1800.0001})", .kept = false},
    {.note = R"({"t": 0})", .t = 0.0},
    // lane: clamp, snap, halves up, wrong type
    {.note = R"({"t": 1, "lane": 0.1})", .lane = 0.2},
    {.note = R"({"t": 1, "lane": -0.1})", .lane = 0.0},
    {.note = R"({"t": 1, "lane": 5})", .lane = 0.8},
    {.note = R"({"t": 1, "lane": -1})", .lane = -0.8},
    {.note = R"({"t": 1, "lane": 0.33})", .lane = 0.4},
    {.note = R"({"t": 1, "lane": "0.4"})", .lane = 0.0},
    // lineY
    {.note = R"({"t": 1, "lineY": 200})", .line_y = 180.0},
    {.note = R"({"t": 1, "lineY": -180})", .line_y = -180.0},
    {.note = R"({"t": 1, "lineY": [1]})", .line_y = 0.0},
    // line: truncated, -1..2
    {.note = R"({"t": 1, "line": 2.9})", .line = 2},
    {.note = R"({"t": 1, "line": 7})", .line = 2},
    {.note = R"({"t": 1, "line": -3})", .line = -1},
    {.note = R"({"t": 1, "line": 0})", .line = 0},
    {.note = R"({"t": 1, "line": null})", .line = -1},
    // dur: hold and trace need it above 0.001, capped at 60; others get 0
    {.note = R"({"type": "hold", "t": 1})", .kept = false},
    {.note = R"({"type": "hold", "t": 1, "dur": 0.001})", .kept = false},
    {.note = R"({"type": "hold", "t": 1, "dur": 0.0011})", .type = "hold", .dur = 0.0011},
    {.note = R"({"type": "hold", "t": 1, "dur": 75})", .type = "hold", .dur = 60.0},
    {.note = R"({"type": "hold", "t": 1, "dur": "2"})", .kept = false},
    {.note = R"({"type": "tap", "t": 1, "dur": 3})", .dur = 0.0},
    // pulse dir
    {.note = R"({"type": "pulse", "t": 1})", .type = "pulse", .dir = 1},
    {.note = R"({"type": "pulse", "t": 1, "dir": -0.5})", .type = "pulse", .dir = 1},
    {.note = R"({"type": "pulse", "t": 1, "dir": -1.2})", .type = "pulse", .dir = -1},
    {.note = R"({"type": "pulse", "t": 1, "dir": 9})", .type = "pulse", .dir = 1},
    {.note = R"({"type": "pulse", "t": 1, "dir": "left"})", .type = "pulse", .dir = 1},
    // trace path
    {.note = R"({"type": "trace", "t": 1, "dur": 1})", .kept = false},
    {.note = R"({"type": "trace", "t": 1, "dur": 1, "path": [[0, 0]]})", .kept = false},
    {.note = R"({"type": "trace", "t": 1, "dur": 1, "path": {"a": 1}})", .kept = false},
    {.note = R"({"type": "trace", "t": 1, "dur": 1, "path": [[0, 0], [1, 1], [1]]})", .kept = false},
    {.note = R"({"type": "trace", "t": 1, "dur": 1, "path": [[0, 0], 5]})", .kept = false},
    {.note = R"({"type": "trace", "t": 1, "dur": 1, "path": [[0, 0], [1, 2, 3]]})",
     .type = "trace",
     .dur = 1.0,
     .path = 2},
    {.note = R"({"type": "trace", "t": 1, "path": [[0, 0], [1, 1]]})", .kept = false},
};

TEST(ChartSanitiser, NoteRules) {
    for (const NoteCase& c : NOTE_CASES) {
        SCOPED_TRACE(c.note);
        // A fresh capture for each row keeps the cleaning message of a dropped note from being
        // found again in the next row.
        LogCapture log;
        auto chart = ChartSanitiser::read(chart_with_note(c.note), "x.json");
        ASSERT_TRUE(chart);
        const DifficultyChart* ez = chart->difficulty("EZ");
        ASSERT_NE(ez, nullptr);
        // The ASSERT forms leave the whole test on failure, so the rows after a failing one are
        // not run; the EXPECT forms below let the loop go on.
        ASSERT_EQ(ez->notes.size(), c.kept ? 2u : 1u);
        EXPECT_EQ(log.contains("清理了 1 个无效音符或难度"), !c.kept);
        if (!c.kept) continue;
        // Notes come out sorted by time, so the note under test is first unless it lies after the
        // tap at 100. The row with t = 1800 is such a case and is found at the back. A row with t
        // = 100 could not be told from the tap.
        const ChartNote& n = ez->notes.front().t == 100 ? ez->notes.back() : ez->notes.front();
        EXPECT_EQ(note_kind_name(n.kind), c.type);
        EXPECT_DOUBLE_EQ(n.t, c.t);
        EXPECT_DOUBLE_EQ(n.lane, c.lane);
        EXPECT_DOUBLE_EQ(n.line_y, c.line_y);
        EXPECT_EQ(n.line, c.line);
        EXPECT_DOUBLE_EQ(n.dur, c.dur);
        EXPECT_EQ(n.dir, c.dir);
        EXPECT_EQ(n.path.size(), c.path);
    }
}

TEST(ChartSanitiser, LanesAreExactFifths) {
    // The 0.05 is a quarter of a step, too little to reach the next lane, so k comes back. The
    // comparison is exact on purpose: 3 * 0.2 is 0.6000000000000001 as a double while 3 / 5.0 is
    // 0.6, so a lane built by multiplying with 0.2 would fail.
    for (int k = -4; k <= 4; ++k) EXPECT_EQ(ChartSanitiser::snap_lane(k * 0.2 + 0.05), k / 5.0) << k;
    // Every halfway point goes up, whatever its binary rounding (1.5 / 0.2 is 7.4999...).
    const double halves[][2] = {{-0.7, -0.6}, {-0.5, -0.4}, {-0.3, -0.2}, {-0.1, 0.0},
                                {0.1, 0.2},   {0.3, 0.4},   {0.5, 0.6},   {0.7, 0.8}};
    for (const auto& [lane, expect] : halves) EXPECT_EQ(ChartSanitiser::snap_lane(lane), expect) << lane;
    // 0.9 is 4.5 steps and would round up to 1.0; the outermost lane, 0.8, still holds.
    EXPECT_EQ(ChartSanitiser::snap_lane(0.9), 0.8);
}

// Covers three rules in one path: coordinates are limited to 4000 either way, a coordinate of the
// wrong type reads as 0 without losing the point, and reading stops after 256 points.
TEST(ChartSanitiser, TracePathReadsOnlyTheFirst256PointsAndClamps) {
    std::string path = "[[5000, -5000], [\"a\", 2]";
    // Starting at 2 makes the x of each added point equal to its index, which is why point 255 is
    // expected to be {255, 0}. The loop alone takes the path to 300 points, well past the limit.
    for (int i = 2; i < 300; ++i) path += ", [" + std::to_string(i) + ", 0]";
    path += ", [1]]";  // past the 256th: never looked at
    auto chart = ChartSanitiser::read(
        chart_with_note(R"({"type": "trace", "t": 1, "dur": 2, "path": )" + path + "}"), "x.json");
    ASSERT_TRUE(chart);
    const ChartNote& n = chart->difficulty("EZ")->notes.front();
    ASSERT_EQ(n.path.size(), 256u);
    EXPECT_EQ(n.path[0], (TracePoint{4000, -4000}));
    EXPECT_EQ(n.path[1], (TracePoint{0, 2}));
    EXPECT_EQ(n.path[255], (TracePoint{255, 0}));
}

// A tap has no use for path or dir, so both are carried in extra with their original values, next
// to the unknown tag. Members that were read into fields, here t and type, must not appear there a
// second time.
TEST(ChartSanitiser, UnreadMembersRideAlong) {
    auto chart = ChartSanitiser::read(
        chart_with_note(R"({"t": 1, "path": [1], "dir": -1, "tag": "x", "type": "tap"})"), "x.json");
    ASSERT_TRUE(chart);
    const ChartNote& n = chart->difficulty("EZ")->notes.front();
    EXPECT_EQ(n.extra.get("path", {}), Variant(VariantArray{Variant(1)}));
    EXPECT_EQ(n.extra.get("dir", {}), Variant(-1));
    EXPECT_EQ(n.extra.get("tag", {}), Variant("x"));
    EXPECT_FALSE(n.extra.has("type"));
    EXPECT_FALSE(n.extra.has("t"));
}

TEST(ChartSanitiser, NotesSortByTimeThenLaneWithinTolerance) {
    // The input is out of order on purpose. The tolerance grows with the time: at 1000 a gap of
    // 0.005 counts as equal and the lane decides, while a gap of 0.2 does not, so the note at
    // 1000.2 stays last in spite of its low lane.
    auto chart = ChartSanitiser::read(R"({"difficulties": {"EZ": {"notes": [
        {"t": 2, "lane": 0.8}, {"t": 1000.005, "lane": 0.4}, {"t": 1000, "lane": -0.4},
        {"t": 2.000001, "lane": -0.8}, {"t": 0.5}, {"t": 1000.2, "lane": -0.8}]}}})",
                                      "x.json");
    ASSERT_TRUE(chart);
    const auto& notes = chart->difficulty("EZ")->notes;
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes[0].t, 0.5);
    EXPECT_EQ(notes[1].lane, -0.8);  // 2.000001 equals 2 within the tolerance, lower lane first
    EXPECT_EQ(notes[2].lane, 0.8);
    EXPECT_EQ(notes[3].lane, -0.4);  // 1000 and 1000.005 are equal (relative tolerance 0.01)
    EXPECT_EQ(notes[4].lane, 0.4);
    EXPECT_EQ(notes[5].t, 1000.2);
}

// expect is compared only for kept events. Members left out of it take LineEvent's own defaults,
// so the table also requires that those match what the sanitiser gives for a missing member.
struct EventCase {
    const char* event;
    bool kept = true;
    LineEvent expect{};
};

// Unlike notes, events have no upper limit of 1800 for t: 5000 is kept as it is. The other members
// never cost the event; they are clamped (x 700 to 600), truncated (split 2.9 to 2) or defaulted
// when the type is wrong.
const EventCase EVENT_CASES[] = {
    {.event = R"({"t": 1})", .expect = {.t = 1}},
    {.event = R"({})", .kept = false},
    {.event = R"({"t": -1})", .kept = false},
    {.event = R"({"t": "1"})", .kept = false},
    {.event = R"(3)", .kept = false},
    {.event = R"({"t": 5000})", .expect = {.t = 5000}},
    {.event = R"({"t": 1, "x": 700, "y": -300, "rot": 31, "curve": -241, "split": 2.9, "dur": 9, "line": 3})",
     .expect = {.t = 1, .x = 600, .y = -260, .rot = 30, .curve = -240, .split = 2, .dur = 8, .line = 2}},
    {.event = R"({"t": 1, "x": "a", "y": [], "rot": {}, "curve": true, "split": -1, "dur": -1, "line": -5})",
     .expect = {.t = 1, .x = 0, .y = 0, .rot = 0, .curve = 0, .split = 0, .dur = 0, .line = -1}},
    {.event = R"({"t": 1, "x": -12.5, "split": 1, "line": 0})",
     .expect = {.t = 1, .x = -12.5, .split = 1, .line = 0}},
};

TEST(ChartSanitiser, LineEventRules) {
    for (const EventCase& c : EVENT_CASES) {
        SCOPED_TRACE(c.event);
        auto v = parse_json(c.event);
        ASSERT_TRUE(v);
        // Calls the event rule directly on a parsed value, without a chart around it. That is how
        // a bare 3 can be tried, which is valid JSON but not an object and must give no event.
        auto e = ChartSanitiser::sanitise_event(*v);
        ASSERT_EQ(e.has_value(), c.kept);
        if (e) {
            EXPECT_EQ(*e, c.expect);
        }
    }
}

// The warning depends on the list and not on the events lost: three good entries beside a stray 7
// stay silent, while a list whose only entry is dropped warns just like an absent or empty one.
TEST(ChartSanitiser, EventsSortAndWarnOnlyWhenAListEndsEmpty) {
    struct Case {
        const char* events;
        size_t count;
        bool warns;
    };
    const Case cases[] = {
        {R"("events": [{"t": 3}, {"t": 1, "x": 5}, {"t": 2}, 7])", 3, false},
        {"", 0, true},  // absent
        {R"("events": [])", 0, true},
        {R"("events": [{"x": 1}])", 0, true},
        {R"("events": {"t": 1})", 0, false},  // not a list: silently none
        {R"("events": "x")", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events);
        LogCapture log;
        // The comma goes in only when a member follows, since a trailing comma would make the text
        // invalid JSON and the read would fail for the wrong reason. The valid note keeps the
        // difficulty from being skipped.
        std::string diff = std::string(R"({"notes": [{"t": 1}])") + (*c.events ? ", " : "") + c.events + "}";
        auto chart = ChartSanitiser::read(R"({"difficulties": {"HD": )" + diff + "}}", "c.json");
        ASSERT_TRUE(chart);
        const auto& ev = chart->difficulty("HD")->events;
        ASSERT_EQ(ev.size(), c.count);
        for (size_t i = 1; i < ev.size(); ++i) EXPECT_LE(ev[i - 1].t, ev[i].t);
        EXPECT_EQ(log.contains("谱面 c.json / HD 无有效线事件，将使用静态判定线"), c.warns);
        EXPECT_FALSE(log.contains("清理了"));  // dropped events are not counted
    }
}

// keys are the surviving difficulties in their expected order. A null message means that no
// further text is looked for.
struct DifficultyCase {
    const char* difficulties;
    std::vector<std::string> keys;
    int cleaned;  // the counted warning's number, 0 for none
    const char* message = nullptr;
};

// Shows what the counted warning includes. A difficulty that is not an object counts as one, and
// bad notes count one each even if their difficulty is then skipped, so {"t": -1} and 4 give 2. A
// notes member that is not a list, or is missing, has its own message and adds nothing. Names such
// as X1 are accepted too.
TEST(ChartSanitiser, DifficultyRules) {
    const DifficultyCase cases[] = {
        {R"({"EZ": {"notes": [{"t": 1}]}, "HD": 5})", {"EZ"}, 1},
        {R"({"EZ": {"notes": [{"t": 1}]}, "HD": {"notes": {"t": 1}}})",
         {"EZ"},
         0,
         "谱面 p / HD 的 notes 不是数组，已跳过"},
        {R"({"EZ": {"notes": [{"t": 1}]}, "HD": {}})", {"EZ"}, 0, "谱面 p / HD 没有有效音符，已跳过"},
        {R"({"EZ": {"notes": [{"t": 1}]}, "HD": {"notes": [{"t": -1}, 4]}})",
         {"EZ"},
         2,
         "谱面 p / HD 没有有效音符，已跳过"},
        {R"({"X1": {"notes": [{"t": 1}]}, "EZ": {"notes": [{"t": 1}]}})", {"X1", "EZ"}, 0},
        {R"({"HD": 1, "EZ": []})", {}, 2, "谱面没有有效难度：p"},
    };
    for (const DifficultyCase& c : cases) {
        SCOPED_TRACE(c.difficulties);
        LogCapture log;
        auto chart = ChartSanitiser::read(std::string(R"({"difficulties": )") + c.difficulties + "}", "p");
        // Stays empty when read returns nothing, so the one comparison below covers both a wrong
        // set of difficulties and a chart refused altogether.
        std::vector<std::string> keys;
        if (chart)
            for (const auto& d : chart->difficulties) keys.push_back(d.first);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(chart.has_value(), !c.keys.empty());
        if (c.cleaned > 0) {
            EXPECT_TRUE(log.contains("谱面 p 清理了 " + std::to_string(c.cleaned) + " 个无效音符或难度"));
        } else {
            EXPECT_FALSE(log.contains("清理了"));
        }
        if (c.message) {
            EXPECT_TRUE(log.contains(c.message));
        }
    }
}

// level and lines have a lower limit of 1, and lines is cut to a whole number, so 3.7 gives 3. A
// level given as text is not converted but takes the default, whereas a name given as a number is
// turned into text.
TEST(ChartSanitiser, DifficultyLevelLinesAndName) {
    struct Case {
        const char* members;
        double level;
        int lines;
        const char* name;
    };
    const Case cases[] = {
        {"", 1.0, 1, nullptr},
        {R"("level": 0.5, "lines": 0)", 1.0, 1, nullptr},
        {R"("level": 14.5, "lines": 3.7, "name": "Hard!")", 14.5, 3, "Hard!"},
        {R"("level": "9", "lines": -2, "name": 7)", 1.0, 1, "7"},
        {R"("lines": 2.2)", 1.0, 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        std::string diff =
            std::string(R"({"notes": [{"t": 1}])") + (*c.members ? ", " : "") + c.members + "}";
        auto chart = ChartSanitiser::read(R"({"difficulties": {"EZ": )" + diff + "}}", "p");
        ASSERT_TRUE(chart);
        const DifficultyChart& d = *chart->difficulty("EZ");
        EXPECT_DOUBLE_EQ(d.level, c.level);
        EXPECT_EQ(d.lines, c.lines);
        // Presence is checked on its own because a missing name must stay without a value rather
        // than become some default text; only then may it be dereferenced.
        EXPECT_EQ(d.name.has_value(), c.name != nullptr);
        if (c.name) {
            EXPECT_EQ(*d.name, c.name);
        }
    }
}

// Each member has a default for a missing or wrongly typed value and a range for numbers: bpm 150
// within 30 to 400, duration 5 within 5 to 1800, preview 0.3 within 0 to 0.9. A bpm of 10 thus
// becomes 30, while "120" becomes 150.
TEST(ChartSanitiser, TopLevelRules) {
    struct Case {
        const char* members;
        double bpm, duration, preview;
    };
    const Case cases[] = {
        {"", 150, 5, 0.3},
        {R"("bpm": 10, "duration": 9999, "preview": 1)", 30, 1800, 0.9},
        {R"("bpm": 401, "duration": 3, "preview": -1)", 400, 5, 0},
        {R"("bpm": "120", "duration": null, "preview": [0.5])", 150, 5, 0.3},
        {R"("bpm": 128.5, "duration": 91.6, "preview": 0.45)", 128.5, 91.6, 0.45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        auto chart = ChartSanitiser::read(std::string(R"({"difficulties": {"EZ": {"notes": [{"t": 1}]}})") +
                                              (*c.members ? ", " : "") + c.members + "}",
                                          "p");
        ASSERT_TRUE(chart);
        EXPECT_DOUBLE_EQ(chart->bpm, c.bpm);
        EXPECT_DOUBLE_EQ(chart->duration, c.duration);
        EXPECT_DOUBLE_EQ(chart->preview, c.preview);
    }
}

// Being present is enough for these members: a number or boolean is turned into text instead of
// being dropped, and sector 7.9 is cut to 7. What has no field of its own, like lore, goes to
// extra.
TEST(ChartSanitiser, PresenceKeepsIdentityMembersWhateverTheirType) {
    auto chart = ChartSanitiser::read(R"({"difficulties": {"EZ": {"notes": [{"t": 1}]}},
        "id": 42, "accent": "#123456", "sector": 7.9, "sector_name": true, "title": "T", "chapter": "A // B",
        "lore": {"k": 1}})",
                                      "p");
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->id, "42");
    EXPECT_EQ(chart->accent, "#123456");
    EXPECT_EQ(chart->sector, 7);
    EXPECT_EQ(chart->sector_name, "true");
    EXPECT_EQ(chart->title, "T");
    EXPECT_EQ(chart->chapter, "A // B");
    EXPECT_FALSE(chart->subtitle.has_value());
    EXPECT_TRUE(chart->extra.has("lore"));

    // The counterpart: absent members stay without a value, so a caller can tell "not given" from
    // any value in the file.
    auto bare = ChartSanitiser::read(R"({"difficulties": {"EZ": {"notes": [{"t": 1}]}}})", "p");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->id || bare->accent || bare->sector || bare->sector_name || bare->audio);
}

// Accepts a relative path and refuses absolute ones, parent steps even in the middle of a path, a
// scheme, a drive letter and a network share. A refused path costs only the audio member; the
// chart itself is still returned.
TEST(ChartSanitiser, AudioMustStayInsideTheResources) {
    struct Case {
        const char* audio;
        bool kept;
    };
    const Case cases[] = {
        {"assets/audio/riverline.ogg", true}, {"/etc/passwd", false},
        {"../../secret.ogg", false},          {"assets/../../x.ogg", false},
        {"res://assets/a.ogg", false},        {"C:\\music\\a.ogg", false},
        {"\\\\host\\share.ogg", false},       {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.audio);
        LogCapture log;
        // The path is set in the value tree and passed to sanitise, so the backslashes in the
        // cases need no second round of JSON escaping.
        Variant root = *parse_json(R"({"difficulties": {"EZ": {"notes": [{"t": 1}]}}})");
        root.dict_mut().set("audio", c.audio);
        auto chart = ChartSanitiser::sanitise(root, "p");
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->audio.has_value(), c.kept);
        EXPECT_EQ(log.contains("audio"), !c.kept);
    }
}

// Three stages fail with different messages: text that is no JSON object, difficulties that are
// missing or not an object, and an object in which no difficulty is left. A root list gets the
// same message as a syntax error.
TEST(ChartSanitiser, BrokenFilesGiveNothingWithAnError) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"{not json", "谱面 JSON 无效：p"},
        {"[1, 2]", "谱面 JSON 无效：p"},
        {R"({"title": "x"})", "谱面缺少有效 difficulties：p"},
        {R"({"difficulties": [1]})", "谱面缺少有效 difficulties：p"},
        {R"({"difficulties": {}})", "谱面没有有效难度：p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LogCapture log;
        EXPECT_FALSE(ChartSanitiser::read(c.text, "p"));
        EXPECT_TRUE(log.contains(c.error));
        EXPECT_GE(log.errors(), 1);
    }
}

TEST(ChartSanitiser, SyntaxErrorsNameTheByteOffset) {
    LogCapture log;
    EXPECT_FALSE(ChartSanitiser::read(R"({"difficulties": {"EZ": [1,,]}})", "p"));
    EXPECT_TRUE(log.contains("谱面 JSON 无效：p"));
    EXPECT_TRUE(log.contains("at byte "));
    // JSON has no NUL outside a string: a chart followed by one is no chart (nor is what follows read).
    using namespace std::string_literals;
    // The s suffix makes a std::string of full length, so the NUL and the junk behind it reach the
    // reader. A plain literal would end at the NUL and pass as a valid chart.
    EXPECT_FALSE(
        ChartSanitiser::read("{\"difficulties\": {\"EZ\": {\"notes\": [{\"t\": 1}]}}}\0 junk"s, "p"));
}

// A number beyond a double's range is no number: only that member takes its default.
TEST(ChartSanitiser, HugeNumbersDefaultOneMember) {
    // 400 digits exceed the largest double, about 1.8e308, without any exponent, so overflow by
    // sheer length is covered as well as by 1e400.
    const std::string huge_int(400, '9');
    // The three expected values are not compared when kept is false. line is -1 in the kept rows
    // because that is the default of a missing line, and an overflowing one must read the same.
    struct Case {
        std::string note;
        bool kept;
        double lane, line_y;
        int line;
    };
    const Case cases[] = {
        {R"({"t": 1, "lane": 1e400})", true, 0.0, 0.0, -1},
        {R"({"t": 1, "lane": -1E+999, "lineY": 50})", true, 0.0, 50.0, -1},
        {R"({"t": 1, "lineY": 1e309, "lane": 0.4})", true, 0.4, 0.0, -1},
        {R"({"t": 1, "line": )" + huge_int + "}", true, 0.0, 0.0, -1},
        {R"({"t": 1, "line": -)" + huge_int + ".5e3}", true, 0.0, 0.0, -1},
        {R"({"t": 1e400})", false, 0, 0, 0},                            // a required number: dropped
        {R"({"type": "hold", "t": 1, "dur": 1e400})", false, 0, 0, 0},  // likewise
        {R"({"t": 1, "lane": 1e-400})", true, 0.0, 0.0, -1},            // underflow is a plain zero
        {R"({"t": 2e-99999999999999999999})", true, 0.0, 0.0, -1},      // however far the exponent goes
        {R"({"t": 1, "lane": 0.400000000000000000000, "lineY": -12.50000000000000000000001})", true, 0.4,
         -12.5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        LogCapture log;
        auto chart = ChartSanitiser::read(chart_with_note(c.note), "x.json");
        ASSERT_TRUE(chart);
        const DifficultyChart& ez = *chart->difficulty("EZ");
        ASSERT_EQ(ez.notes.size(), c.kept ? 2u : 1u);
        if (!c.kept) continue;
        // The kept rows have a t of 1 or 0, so the note under test sorts ahead of the tap at 100.
        const ChartNote& n = ez.notes.front();
        EXPECT_EQ(n.lane, c.lane);
        EXPECT_EQ(n.line_y, c.line_y);
        EXPECT_EQ(n.line, c.line);
    }
    LogCapture log;
    // The same rule outside a note's own members: in the top level, a difficulty, a path point, an
    // event and a member that is only carried along. Each huge number has a normal neighbour,
    // which must come through unchanged, such as y = 9 beside the bad x.
    auto chart = ChartSanitiser::read(R"({"bpm": 1e400, "preview": 0.5, "big": -1e400, "difficulties": {
        "EZ": {"level": 1e400, "lines": 2, "notes": [{"type": "trace", "t": 1, "dur": 1,
               "path": [[1e400, 7], [3, -1e400]]}],
               "events": [{"t": 0, "x": 1e400, "y": 9}]}}})",
                                      "x.json");
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->bpm, 150.0);
    EXPECT_EQ(chart->preview, 0.5);
    ASSERT_NE(chart->extra.find("big"), nullptr);
    EXPECT_TRUE(chart->extra.find("big")->is_nil()) << "carried along as no value";
    const DifficultyChart& ez = *chart->difficulty("EZ");
    EXPECT_EQ(ez.level, 1.0);
    EXPECT_EQ(ez.lines, 2);
    ASSERT_EQ(ez.notes.front().path.size(), 2u);
    EXPECT_EQ(ez.notes.front().path[0], (TracePoint{0.0, 7.0}));
    EXPECT_EQ(ez.notes.front().path[1], (TracePoint{3.0, 0.0}));
    ASSERT_EQ(ez.events.size(), 1u);
    EXPECT_EQ(ez.events[0].x, 0.0);
    EXPECT_EQ(ez.events[0].y, 9.0);
}

// An integer just past either end of the 64-bit range reads as the real of the same value, wherever
// it stands: the chart stays in the catalogue.
TEST(ChartSanitiser, IntegersBeyondTheInt64RangeReadAsReals) {
    // Both spellings stand for the same value, just outside or far outside the 64-bit range. The
    // second has an exponent, so it is read as a real from the start and serves as the reference.
    struct Case {
        const char* integer;
        const char* real;
    };
    const Case cases[] = {
        {"-9223372036854775809", "-9.223372036854775809e18"},
        {"-99999999999999999999999", "-9.9999999999999999999999e22"},
        {"9223372036854775808", "9.223372036854775808e18"},
    };
    // Puts the number in each kind of place at once: top level, unread member, difficulty, event
    // and note. One spot that fails on the integer form is enough to make the test fail.
    const auto chart_text = [](const std::string& n) {
        return R"({"bpm": )" + n + R"(, "big": )" + n + R"(, "difficulties": {"EZ": {"level": )" + n +
               R"(, "lines": )" + n + R"(, "events": [{"t": 0, "x": )" + n + R"(, "split": )" + n +
               R"(}], "notes": [{"t": 1, "line": )" + n + R"(, "lane": )" + n + "}]}}}";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.integer);
        LogCapture log;
        const auto from_int = ChartSanitiser::read(chart_text(c.integer), "x.json");
        const auto from_real = ChartSanitiser::read(chart_text(c.real), "x.json");
        ASSERT_TRUE(from_int) << "the chart was dropped";
        ASSERT_TRUE(from_real);
        EXPECT_EQ(from_int->bpm, from_real->bpm);
        ASSERT_NE(from_int->extra.find("big"), nullptr);
        // The carried member is neither clamped nor defaulted, so here the type the parser chose
        // can be seen directly.
        EXPECT_EQ(from_int->extra.find("big")->type(), Variant::Type::Real);
        const DifficultyChart& a = *from_int->difficulty("EZ");
        const DifficultyChart& b = *from_real->difficulty("EZ");
        // Only agreement between the two readings is asked for, not the values after clamping, so
        // a changed limit does not break this test.
        EXPECT_EQ(a.level, b.level);
        EXPECT_EQ(a.lines, b.lines);
        EXPECT_EQ(a.events, b.events);
        ASSERT_EQ(a.notes.size(), 1u);
        ASSERT_EQ(b.notes.size(), 1u);
        EXPECT_EQ(a.notes[0].line, b.notes[0].line);
        EXPECT_EQ(a.notes[0].lane, b.notes[0].lane);
    }
}

TEST(ChartSanitiser, KeysGivenTwiceCountOnceTheLaterWins) {
    LogCapture log;
    // The first EZ would be skipped with a message if it were read, and lane and x are repeated
    // inside the note, so the rule is tried at the top, among difficulties, in a read member and
    // in a carried one.
    auto chart = ChartSanitiser::read(R"({"title": "a", "title": "b", "difficulties": {
        "EZ": {"notes": "not a list"}, "HD": {"notes": [{"t": 2}]},
        "EZ": {"notes": [{"t": 1, "lane": 0.2, "lane": 0.4, "x": 1, "x": 2}]}}})",
                                      "p");
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->title, "b");
    ASSERT_EQ(chart->difficulties.size(), 2u);
    EXPECT_EQ(chart->difficulties[0].first, "EZ") << "in the first one's place";
    EXPECT_EQ(chart->difficulties[1].first, "HD");
    const ChartNote& n = chart->difficulties[0].second.notes.front();
    EXPECT_EQ(n.lane, 0.4);
    EXPECT_EQ(n.extra.size(), 1u);
    EXPECT_EQ(n.extra.get("x", {}), Variant(int64_t{2}));
    EXPECT_FALSE(log.contains("notes 不是数组")) << "the earlier value is never read";
}

// Big objects load in linear time: without it these take tens of seconds.
// Member names and texts are the characters they stand for, escaped or not.
TEST(ChartSanitiser, EscapedNamesAndTextsReadAsTheirCharacters) {
    LogCapture log;
    auto chart = ChartSanitiser::read(R"({"t\u0069tle": "Light \"\u00e9\" \\ end", "artist": "初光",
        "difficulties": {"E\u005a": {"notes": [
            {"\u0074": 1, "t\u0079pe": "h\u006fld", "dur": 2, "x\"y": "a\nb", "plain": "c"},
            {"t": 2, "type": "ta\"p"}]}}})",
                                      "p");
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->title, "Light \"\u00e9\" \\ end");
    EXPECT_EQ(chart->artist, "初光");
    const DifficultyChart* ez = chart->difficulty("EZ");
    ASSERT_NE(ez, nullptr);
    ASSERT_EQ(ez->notes.size(), 1u) << "a kind spelt ta\"p is no kind";
    const ChartNote& n = ez->notes.front();
    EXPECT_EQ(n.kind, NoteKind::Hold);
    EXPECT_EQ(n.t, 1.0);
    EXPECT_EQ(n.dur, 2.0);
    // Two entries prove that the escaped t and type were recognised; had they been matched by
    // their raw spelling, they would have been left here as unknown members.
    ASSERT_EQ(n.extra.size(), 2u);
    EXPECT_EQ(n.extra.get("x\"y", {}), Variant("a\nb"));
    EXPECT_EQ(n.extra.get("plain", {}), Variant("c"));
}

// The text comes to about 2.2 million bytes and must stay under MAX_CHART_BYTES, or it would be
// refused for its size. Looking at the last difficulty and at the key in position 50000 shows that
// file order is kept and nothing is cut off.
TEST(ChartSanitiser, HundredThousandKeysLoadCompletely) {
    std::string text = R"({"difficulties": {)";
    for (int i = 0; i < 20000; ++i)
        text += (i ? "," : "") + std::string("\"D") + std::to_string(i) + R"(": {"notes": [{"t": 1}]})";
    text += "}, \"meta\": {";
    for (int i = 0; i < 100000; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\": " + std::to_string(i);
    text += "}}";
    LogCapture log;
    auto chart = ChartSanitiser::read(text, "big.json");
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->difficulties.size(), 20000u);
    EXPECT_EQ(chart->difficulties.back().first, "D19999");
    const VariantDict& meta = chart->extra.find("meta")->dict();
    ASSERT_EQ(meta.size(), 100000u);
    EXPECT_EQ(meta.get("k99999", {}), Variant(int64_t{99999}));
    EXPECT_EQ(meta.key_at(50000), "k50000");
}

TEST(ChartSanitiser, OversizedChartsAreRefusedBySize) {
    // Valid JSON, padded past the cap: refused for its size alone.
    std::string text = R"({"difficulties": {"EZ": {"notes": [{"t": 1}]}}})";
    // Spaces after the closing brace are legal JSON, so the padding changes nothing but the
    // length, which ends exactly one byte over the cap.
    text += std::string(ChartSanitiser::MAX_CHART_BYTES + 1 - text.size(), ' ');
    LogCapture log;
    EXPECT_FALSE(ChartSanitiser::read(text, "huge.json"));
    EXPECT_TRUE(log.contains("谱面 huge.json 过大"));
    // One byte less is exactly the cap, which is still accepted.
    text.pop_back();
    EXPECT_TRUE(ChartSanitiser::read(text, "fits.json"));
}

// Compares exactly, without tolerance, since both sides come from the same text. It returns void
// because the ASSERT forms need that, and a failing one leaves only this helper, not the calling
// test. The size checks come before the loops that index both sides. A member added to the chart
// is compared only once it has a line here.
void expect_same_chart(const SongChart& a, const SongChart& b) {
    EXPECT_EQ(a.bpm, b.bpm);
    EXPECT_EQ(a.duration, b.duration);
    EXPECT_EQ(a.preview, b.preview);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.audio, b.audio);
    EXPECT_EQ(a.sector, b.sector);
    EXPECT_EQ(a.extra, b.extra);
    ASSERT_EQ(a.difficulties.size(), b.difficulties.size());
    for (size_t i = 0; i < a.difficulties.size(); ++i) {
        const DifficultyChart& x = a.difficulties[i].second;
        const DifficultyChart& y = b.difficulties[i].second;
        EXPECT_EQ(a.difficulties[i].first, b.difficulties[i].first);
        EXPECT_EQ(x.level, y.level);
        EXPECT_EQ(x.lines, y.lines);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.events, y.events);
        EXPECT_EQ(x.extra, y.extra);
        ASSERT_EQ(x.notes.size(), y.notes.size());
        for (size_t k = 0; k < x.notes.size(); ++k) {
            const ChartNote& m = x.notes[k];
            const ChartNote& n = y.notes[k];
            // One combined check per note, labelled with difficulty and index, so a mismatch
            // points at the note without a message for each field.
            EXPECT_TRUE(m.kind == n.kind && m.t == n.t && m.lane == n.lane && m.line_y == n.line_y &&
                        m.line == n.line && m.dur == n.dur && m.path == n.path && m.dir == n.dir &&
                        m.extra == n.extra)
                << a.difficulties[i].first << " note " << k;
        }
    }
}

// The typed reader and the value-tree rules agree on every packaged chart.
TEST(ChartSanitiser, TypedReaderMatchesTheTreeRulesOnThePackagedCharts) {
    int compared = 0;
    for (std::string_view id : SONG_ORDER) {
        const std::string path =
            std::string(QV_TEST_RESOURCE_DIR) + "/assets/chart/" + std::string(id) + ".json";
        const std::optional<std::string> text = FileAccess::read_text(path);
        // A chart that cannot be read is passed over, which lets the test run with only some of
        // the charts in place; compared records how many were really checked.
        if (!text) continue;
        SCOPED_TRACE(id);
        LogCapture log;
        auto typed = ChartSanitiser::read(*text, path);
        auto tree = ChartSanitiser::read_tree(*text, path);
        ASSERT_TRUE(typed && tree);
        expect_same_chart(*typed, *tree);
        ++compared;
    }
    // Without this a run that found no chart at all would count as passed although nothing had
    // been compared.
    if (compared == 0) GTEST_SKIP() << "no packaged charts in this build";
}

}  // namespace
}  // namespace qv
