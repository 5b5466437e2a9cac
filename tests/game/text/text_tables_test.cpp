// The tables themselves: key sets, placeholders, and the conventions every translation keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/services/locale.h"
#include "game/text/guardian_strings.h"
#include "game/text/locale_packs.h"
#include "game/text/text_tables.h"
#include "platform/core/format.h"

namespace qv {
namespace {

// Pairs a language code with the function that returns its table, so a table is fetched when a
// test asks for it and not while this array is set up.
struct Main {
    const char* code;
    const TextTable& (*table)();
};
// The languages with a full main table. The mixed table is not listed, because it holds 113 of the
// 224 keys and would fail every check that expects the whole set; tests that cover it name it
// separately.
const Main MAINS[] = {
    {"zh", dict_zh},
    {"en", dict_en},
    {"ja", dict_ja},
    {"ko", dict_ko},
    {"es", dict_es},
    {"fr", dict_fr},
    {"de", dict_de},
    {"ru", dict_ru},
    {"id", LocalePacks::dict_id},
    {"th", LocalePacks::dict_th},
    {"vi", LocalePacks::dict_vi},
};
const char* const FURTHER[] = {"ja", "ko", "es", "fr", "de", "ru", "id", "th", "vi"};
// The languages whose texts must hold as many "·" as the English ones. Chinese, Japanese and
// Korean are not held to that count.
const char* const LATIN_FOLLOWERS[] = {"es", "fr", "de", "ru", "id", "th", "vi"};

// Returns each placeholder as it is spelled, in order of appearance: "SPEED %.2f×" gives "%.2f".
// Sign and precision are kept, so "%+d" and "%d" count as different. Forms outside the pattern,
// such as "%3d" or "%%", are not returned, and the percent count in expect_same_placeholders then
// reports them.
std::vector<std::string> full_placeholders(std::string_view text) {
    static const std::regex PH(R"(%[+]?(?:\.\d+)?[dsf])");
    std::vector<std::string> out;
    // The regex iterators point into this string, so it has to be a named copy that lives as long
    // as the loop.
    const std::string s(text);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), PH); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

// Same placeholders as the reference, same order, and no percent sign besides them.
void expect_same_placeholders(std::string_view where, std::string_view key, std::string_view text,
                              std::string_view reference) {
    bool ok = false;
    // Three comparisons follow, each stricter than the last: the text must parse, its placeholders
    // must agree with the reference as format_placeholders sees them, and they must agree in
    // spelling, so that "%.0f" cannot stand in for "%.2f".
    const std::string kinds = format_placeholders(text, &ok);
    EXPECT_TRUE(ok) << where << " " << key << ": malformed placeholder in " << text;
    EXPECT_EQ(kinds, format_placeholders(reference)) << where << " " << key << ": " << text;
    EXPECT_EQ(full_placeholders(text), full_placeholders(reference)) << where << " " << key << ": " << text;
    // Each recognised placeholder has exactly one percent sign, so a surplus means a stray one:
    // "100% %d" has two signs but one placeholder and fails.
    const size_t percents = static_cast<size_t>(std::count(text.begin(), text.end(), '%'));
    EXPECT_EQ(percents, full_placeholders(text).size()) << where << " " << key << ": stray % in " << text;
}

void expect_one_clean_line(std::string_view where, std::string_view key, std::string_view text) {
    EXPECT_FALSE(text.empty()) << where << " " << key;
    EXPECT_EQ(text.find('\n'), std::string_view::npos) << where << " " << key;
    // EXPECT_FALSE above does not stop the test, and front() and back() must not be called on an
    // empty view.
    if (!text.empty()) {
        EXPECT_NE(text.front(), ' ') << where << " " << key << ": " << text;
        EXPECT_NE(text.back(), ' ') << where << " " << key << ": " << text;
    }
}

// Counts matches that do not overlap, going on behind each one. The piece must not be empty, or
// the search would never advance. Pieces of several bytes such as "·" are matched whole.
size_t count_of(std::string_view text, std::string_view piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

// Looks in the main table first and then in the layers. The order does not affect the result as
// long as no key stands in two places, which the layer test checks. An unknown key gives an empty
// view, which has no placeholders, so a translated text that has one then fails its comparison.
std::string_view english_of(std::string_view key) {
    if (auto it = dict_en().find(key); it != dict_en().end()) return it->second;
    for (const LayeredTextTable* layer : {&dict_extra(), &dict_setup(), &GuardianStrings::dict()}) {
        const auto& en = layer->at("en");
        if (auto it = en.find(key); it != en.end()) return it->second;
    }
    return {};
}

TEST(TextTables, EveryMainTableHoldsExactlyTheMainKeySet) {
    // The count is fixed on purpose: adding or removing a key means changing it here and in all
    // the main tables. ASSERT stops the test, since the comparisons below use English as the
    // reference.
    ASSERT_EQ(dict_en().size(), 224u);
    for (const Main& m : MAINS) {
        const TextTable& table = m.table();
        // Equal size together with every English key being present proves the two key sets equal;
        // either check alone would let an extra or a missing key through.
        EXPECT_EQ(table.size(), dict_en().size()) << m.code;
        for (const auto& [key, _] : dict_en()) EXPECT_TRUE(table.count(key)) << m.code << " lacks " << key;
    }
    // The mixed table may be partial, but a key unknown to English would be an orphan.
    for (const auto& [key, _] : dict_mixed()) EXPECT_TRUE(dict_en().count(key)) << key;
    EXPECT_EQ(dict_mixed().size(), 113u);
}

TEST(TextTables, LayersCoverTheirLanguagesAndStayOutOfTheMainTables) {
    const auto& extra = dict_extra();
    ASSERT_EQ(extra.at("zh").size(), 48u);
    EXPECT_EQ(extra.at("en").size(), 48u);
    EXPECT_EQ(extra.at("mixed").size(), 14u);
    for (const auto& [key, _] : extra.at("mixed")) EXPECT_TRUE(extra.at("zh").count(key)) << key;
    for (const char* code : {"ja", "ko", "es", "fr", "de", "ru"}) {
        ASSERT_TRUE(extra.count(code)) << code;
        // 47 keys, all of them among the 48 English ones, leave out exactly one, and
        // "achievement.unlocked" is checked not to be among the 47.
        EXPECT_EQ(extra.at(code).size(), 47u) << code;
        EXPECT_FALSE(extra.at(code).count("achievement.unlocked")) << code;
        for (const auto& [key, _] : extra.at(code))
            EXPECT_TRUE(extra.at("en").count(key)) << code << " " << key;
        ASSERT_TRUE(GuardianStrings::dict().count(code)) << code;
    }
    for (const char* code : {"mixed", "id", "th", "vi"}) {
        EXPECT_FALSE(GuardianStrings::dict().count(code)) << code;
        // The mixed language does have an extra table, of 14 keys, so only its absence from the
        // guardian strings is checked here.
        if (std::string_view(code) != "mixed") {
            EXPECT_FALSE(extra.count(code)) << code;
        }
    }
    EXPECT_EQ(GuardianStrings::dict().size(), 8u);
    for (const auto& [code, table] : GuardianStrings::dict()) {
        EXPECT_EQ(table.size(), 30u) << code;
        // The rating is the same mark in each language and is not translated.
        EXPECT_EQ(table.at("guardian.rating"), "12+") << code;
    }
    EXPECT_EQ(dict_setup().size(), 11u);
    EXPECT_FALSE(dict_setup().count("mixed"));
    for (const auto& [code, table] : dict_setup()) EXPECT_EQ(table.size(), 26u) << code;

    // Gathers the English keys of all three layers. insert() reports false for a key already
    // there, which shows one defined in two layers; english_of relies on there being none.
    std::set<std::string_view> seen;
    for (const LayeredTextTable* layer : {&dict_extra(), &dict_setup(), &GuardianStrings::dict()}) {
        for (const auto& [key, _] : layer->at("en")) {
            EXPECT_FALSE(dict_en().count(key)) << key << " is in a layer and the main table";
            EXPECT_TRUE(seen.insert(key).second) << key << " is in two layers";
        }
    }
}

// English is compared with itself as well, which still finds malformed placeholders and stray
// percent signs in the reference. A main or mixed key that English lacks makes at() throw and so
// fails the test.
TEST(TextTables, PlaceholdersMatchEnglishInEveryTableAndLanguage) {
    for (const Main& m : MAINS)
        for (const auto& [key, text] : m.table())
            expect_same_placeholders(m.code, key, text, dict_en().at(key));
    for (const auto& [key, text] : dict_mixed())
        expect_same_placeholders("mixed", key, text, dict_en().at(key));
    // Layer keys are not in the main table, so their English reference comes through english_of.
    for (const LayeredTextTable* layer : {&dict_extra(), &dict_setup(), &GuardianStrings::dict()})
        for (const auto& [code, table] : *layer)
            for (const auto& [key, text] : table) expect_same_placeholders(code, key, text, english_of(key));
}

// Line breaks and outer blanks are reported in each text, with the language and key in the
// message.
TEST(TextTables, EveryTextIsOneLineWithoutOuterBlanks) {
    for (const Main& m : MAINS)
        for (const auto& [key, text] : m.table()) expect_one_clean_line(m.code, key, text);
    for (const LayeredTextTable* layer : {&dict_extra(), &dict_setup(), &GuardianStrings::dict()})
        for (const auto& [code, table] : *layer)
            for (const auto& [key, text] : table) expect_one_clean_line(code, key, text);
}

TEST(TextTables, ProductNameAndFixedTextsStandInEveryLanguage) {
    for (const Main& m : MAINS) {
        const TextTable& table = m.table();
        EXPECT_EQ(table.at("menu.brand"), "Quorvale") << m.code;
        // The blanks around the dot belong to the fixed text, so a translation with fewer of them
        // fails even when the name is right.
        EXPECT_TRUE(table.at("menu.footer_keys").ends_with("    ·    Quorvale")) << m.code;
        EXPECT_TRUE(table.at("menu.footer_keys").starts_with("A–L ")) << m.code;
        EXPECT_TRUE(table.at("game.tilt_format").starts_with("PULSE · ")) << m.code;
        EXPECT_TRUE(table.at("results.tag_ap").starts_with("AP  ")) << m.code;
        EXPECT_TRUE(table.at("results.tag_pm").starts_with("PM  ")) << m.code;
        EXPECT_TRUE(table.at("results.tag_fc").starts_with("FC  ")) << m.code;
        EXPECT_EQ(table.at("results.tag_autoplay"), "AUTOPLAY") << m.code;
        EXPECT_TRUE(table.at("game.autoplay_badge").starts_with("AUTOPLAY · ")) << m.code;
        // A file name, which has to stay the same in each language wherever the sentence puts it.
        EXPECT_NE(table.at("credits.footer").find("THIRD_PARTY_LICENSES.md"), std::string_view::npos)
            << m.code;
        // Exactly one wide separator, three blanks on either side, has to part the two halves of
        // the line.
        EXPECT_EQ(count_of(table.at("judge.notes_line"), "   ·   "), 1u) << m.code;
        EXPECT_TRUE(table.at("results.next").ends_with("  ›")) << m.code;
    }
    for (const char* code : {"ja", "ko", "es", "fr", "de", "ru"}) {
        // The entry is found by its code and its function called at once. The code has to be in
        // MAINS, since the iterator is dereferenced without a comparison with the end.
        const TextTable& table = std::find_if(std::begin(MAINS), std::end(MAINS), [&](const Main& m) {
                                     return std::string_view(m.code) == code;
                                 })->table();
        EXPECT_EQ(table.at("judge.max_combo"), "MAX COMBO %d") << code;
        EXPECT_TRUE(table.at("tutorial.close").ends_with("(ESC)")) << code;
        EXPECT_TRUE(table.at("game.pause_tip").ends_with("(ESC)")) << code;
        EXPECT_EQ(dict_extra().at(code).at("tut.intro_title").find("Quorvale") != std::string_view::npos,
                  true)
            << code;
        EXPECT_TRUE(dict_extra().at(code).at("menu.footer_keys_touch").ends_with("Quorvale")) << code;
    }
}

// Key and expected word are both made from the type name: "tap" gives the keys "hint.tap.d" and
// "hint.tap.t", and both texts must start with "TAP · ". Six types in two forms make twelve texts
// per language.
TEST(TextTables, HintsOpenWithTheirNoteTypeWord) {
    const char* const TYPES[] = {"tap", "drag", "flick", "hold", "pulse", "trace"};
    for (const Main& m : MAINS) {
        for (const char* type : TYPES) {
            std::string word(type);
            std::transform(word.begin(), word.end(), word.begin(), ::toupper);
            for (const char* form : {".d", ".t"}) {
                const std::string key = std::string("hint.") + type + form;
                EXPECT_TRUE(m.table().at(key).starts_with(word + " · ")) << m.code << " " << key;
            }
        }
    }
}

TEST(TextTables, LatinFollowersKeepTheEnglishSeparators) {
    for (const char* code : LATIN_FOLLOWERS) {
        const TextTable& table = std::find_if(std::begin(MAINS), std::end(MAINS), [&](const Main& m) {
                                     return std::string_view(m.code) == code;
                                 })->table();
        // Only the number of dots is compared, not their place, so a translation may reorder the
        // parts around them.
        for (const auto& [key, english] : dict_en()) {
            EXPECT_EQ(count_of(table.at(key), "·"), count_of(english, "·"))
                << code << " " << key << ": " << table.at(key);
        }
    }
}

// Finds the main table for a code. The code has to be one of MAINS, because the result of the
// search is dereferenced directly.
const TextTable& main_of(std::string_view code) {
    return std::find_if(std::begin(MAINS), std::end(MAINS), [&](const Main& m) { return m.code == code; })
        ->table();
}

// Lists the runs of two or more blanks in order, each as a string of its own length: "FC  FULL
// COMBO" gives one run of two, and the single blank is left out. Single blanks depend on how many
// words a language needs, while the wider gaps are part of the layout.
std::vector<std::string> blank_runs(std::string_view text) {
    std::vector<std::string> runs;
    for (size_t i = 0; i < text.size();) {
        size_t j = i;
        while (j < text.size() && text[j] == ' ') ++j;
        if (j - i >= 2) runs.emplace_back(j - i, ' ');
        // On a character that is not a blank j equals i, so the index is moved by one; otherwise
        // the loop would stay in place.
        i = j > i ? j : i + 1;
    }
    return runs;
}

// Lists the numbers written in the text, in order and as strings. A decimal gives two entries:
// "1.5" becomes "1" and "5".
std::vector<std::string> digit_runs(std::string_view text) {
    static const std::regex PH(R"(%[+]?(?:\.\d+)?[dsf])");
    static const std::regex DIGITS(R"(\d+)");
    // Placeholders are removed first, or "%.2f" would add a "2" that the player never sees as
    // such. The result is kept in a named string because the iterators below point into it.
    const std::string bare = std::regex_replace(std::string(text), PH, "");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(bare.begin(), bare.end(), DIGITS); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

TEST(TextTables, LastThreeLanguagesKeepTheShapeOfTheEnglishTexts) {
    // Texts that are the same as the English ones in all three languages. Together with
    // also_english this is an exact list: Indonesian has 12 + 4 = 16 such texts, Thai 12 and
    // Vietnamese 14.
    const std::set<std::string_view> shared = {
        "judge.perfect", "judge.great",    "judge.good",          "judge.trace",
        "menu.brand",    "settings.vsync", "game.autoplay_badge", "results.tag_autoplay",
        "tutorial.hold", "tutorial.drag",  "tutorial.flick",      "tutorial.trace"};
    struct Case {
        const char* code;
        std::set<std::string_view> also_english;
    };
    const Case cases[] = {
        {"id", {"judge.combo", "settings.tab_visual", "settings.style_minimal", "theme.magenta"}},
        {"th", {}},
        {"vi", {"judge.combo", "results.tag_fc"}},
    };
    for (const Case& c : cases) {
        const TextTable& table = main_of(c.code);
        std::set<std::string_view> expected_same = shared;
        expected_same.insert(c.also_english.begin(), c.also_english.end());
        for (const auto& [key, english] : dict_en()) {
            const std::string_view text = table.at(key);
            // Works both ways: a text left in English without being listed fails, and so does a
            // listed one that has been translated. A deliberate change of either kind needs the
            // lists above brought up to date.
            EXPECT_EQ(text == english, expected_same.count(key) == 1) << c.code << " " << key << ": " << text;
            // These are the ASCII marks, so a full-width colon or bracket in a translation does
            // not count as one.
            for (std::string_view mark : {":", "(", ")"})
                EXPECT_EQ(count_of(text, mark), count_of(english, mark))
                    << c.code << " " << key << ": " << text;
            // Wide gaps must agree in number, order and length.
            EXPECT_EQ(blank_runs(text), blank_runs(english)) << c.code << " " << key << ": " << text;
            // The whole lists must be equal, so besides a missing number an added one or a changed
            // order fails too.
            EXPECT_EQ(digit_runs(text), digit_runs(english)) << c.code << " " << key << ": " << text;
            // Placeholders are taken out before the search for marks, because the dot in "%.0f"
            // would otherwise read as a full stop.
            if (std::string_view(c.code) == "th") {
                // Thai divides phrases by blanks; the only dot allowed is the one in the licence file name.
                std::string bare =
                    std::regex_replace(std::string(text), std::regex(R"(%[+]?(?:\.\d+)?[dsf])"), "");
                if (auto at = bare.find("THIRD_PARTY_LICENSES.md"); at != std::string::npos) bare.erase(at);
                for (char mark : {'.', ',', ';'})
                    EXPECT_EQ(bare.find(mark), std::string::npos) << "th " << key << ": " << text;
            } else {
                // Compared in both directions: a full stop at the end is neither dropped nor
                // added.
                EXPECT_EQ(text.ends_with("."), english.ends_with("."))
                    << c.code << " " << key << ": " << text;
            }
        }
        // Descriptions name options and grades by the table's own texts.
        const std::pair<const char*, std::vector<const char*>> named[] = {
            {"settings.note_style_desc",
             {"settings.style_minimal", "settings.style_standard", "settings.style_ornate"}},
            {"settings.fps_desc", {"settings.fps_follow", "settings.vsync"}},
            {"settings.visual_desc", {"settings.vsync"}},
            {"settings.fx_desc", {"settings.fx_mid"}},
            {"settings.assist_desc", {"judge.perfect", "judge.great", "judge.good"}},
            {"tutorial.tilt_desc", {"judge.good"}},
            {"judge.notes_line", {"judge.miss"}},
        };
        // The expected words are read from the same table, so renaming an option without changing
        // the descriptions that mention it fails here. For "settings.fps_desc" both the follow
        // option and V-Sync must appear as they are labelled.
        for (const auto& [key, parts] : named)
            for (const char* part : parts)
                EXPECT_NE(table.at(key).find(table.at(part)), std::string_view::npos) << c.code << " " << key;
    }
}

TEST(TextTables, SixFurtherLanguagesKeepNumbersUnitsAndEnglishTerms) {
    for (const char* code : {"ja", "ko", "es", "fr", "de", "ru"}) {
        const TextTable& table = main_of(code);
        for (const auto& [key, english] : dict_en()) {
            // Every number of the English text stands, in order, in the translation.
            const std::vector<std::string> want = digit_runs(english);
            const std::vector<std::string> got = digit_runs(table.at(key));
            // Walks through the found numbers once, each search starting behind the last match.
            // Wanted 60 and 120 are found in 60, 3, 120, as extra numbers are allowed; in 120, 60
            // the search for 120 starts behind 60 and fails.
            auto it = got.begin();
            for (const std::string& n : want) {
                it = std::find(it, got.end(), n);
                EXPECT_NE(it, got.end()) << code << " " << key << " lacks " << n << ": " << table.at(key);
                // After a miss the iterator already stands at the end and must not be moved; the
                // numbers that follow are then reported as missing too.
                if (it != got.end()) ++it;
            }
            if (std::string_view(code) == "ru") {
                // Milliseconds as a unit, not the letters inside words like "streams".
                static const std::regex MS(R"((^|[^A-Za-z])ms($|[^A-Za-z]))");
                const std::string en(english);
                // Counts the matches in the English text. "%d ms" gives one; "streams" gives none,
                // since letters stand on both sides of its "ms".
                const auto units =
                    std::distance(std::sregex_iterator(en.begin(), en.end(), MS), std::sregex_iterator());
                // Russian writes the unit in Cyrillic. Latin "ms" may not appear anywhere in the
                // text, and the Cyrillic unit must appear as often as the English one does.
                EXPECT_EQ(table.at(key).find("ms"), std::string_view::npos) << key << ": " << table.at(key);
                EXPECT_EQ(static_cast<long>(count_of(table.at(key), "мс")), units)
                    << key << ": " << table.at(key);
            }
        }
        for (const char* key : {"settings.note_style_desc"})
            for (const char* part :
                 {"settings.style_minimal", "settings.style_standard", "settings.style_ornate"})
                EXPECT_NE(table.at(key).find(table.at(part)), std::string_view::npos) << code << " " << key;
        EXPECT_NE(table.at("settings.fps_desc").find(table.at("settings.fps_follow")), std::string_view::npos)
            << code;
        EXPECT_NE(table.at("settings.visual_desc").find(table.at("settings.vsync")), std::string_view::npos)
            << code;
        EXPECT_NE(table.at("settings.visual_desc").find("Bloom"), std::string_view::npos) << code;
        EXPECT_NE(table.at("settings.gyro_desc").find("PULSE"), std::string_view::npos) << code;
        EXPECT_NE(table.at("tutorial.tilt_head").find("PULSE"), std::string_view::npos) << code;
        // FLICK must end the hint or be followed by a blank, so a form with an ending attached
        // does not count.
        EXPECT_TRUE(table.at("game.keyrail_hint").ends_with("FLICK") ||
                    table.at("game.keyrail_hint").find("FLICK ") != std::string_view::npos)
            << code;
    }
    for (const char* code : {"es", "fr", "de", "ru"}) {
        const TextTable& table = main_of(code);
        EXPECT_EQ(table.at("settings.vsync"), "V-Sync") << code;
        EXPECT_EQ(table.at("tutorial.flick"), "FLICK") << code;
        EXPECT_EQ(table.at("judge.combo"), "%d COMBO") << code;
        EXPECT_TRUE(table.at("game.tilt_format").ends_with("%d°+")) << code;
        // The description closes with the grade itself, so not even a full stop may follow it.
        EXPECT_TRUE(table.at("tutorial.tilt_desc").ends_with(table.at("judge.good"))) << code;
        // Built from the table's own words, so the help text must list the three grades in this
        // order, with these separators and as they are labelled in that language.
        const std::string grades = std::string(table.at("judge.perfect")) + " / " +
                                   std::string(table.at("judge.great")) + " / " +
                                   std::string(table.at("judge.good"));
        EXPECT_NE(table.at("settings.assist_desc").find(grades), std::string_view::npos) << code;
        EXPECT_NE(table.at("settings.offset_desc").find("≈ %.0f"), std::string_view::npos) << code;
    }
}

TEST(TextTables, JapaneseAndKoreanPairTheirWordsWithEnglishHeads) {
    // Texts that are entirely English in both languages, compared whole, including placeholders
    // and double blanks.
    const std::pair<const char*, const char*> whole[] = {
        {"settings.theme_chip", "THEME"},       {"game.speed", "SPEED %.2f×"},
        {"game.intro_journey", "MAIN JOURNEY"}, {"results.personal_best", "PERSONAL BEST  %s"},
        {"results.tag_ap", "AP  ALL PERFECT"},  {"results.tag_pm", "PM  PERFECT MEMORY"},
        {"results.tag_fc", "FC  FULL COMBO"},   {"results.tag_complete", "COMPLETE"},
    };
    // Texts that open with an English head. The separator and its blanks are part of the
    // comparison, so the head cannot run straight into the native words.
    const std::pair<const char*, const char*> heads[] = {
        {"judge.stats_head", "JUDGMENT · "},
        {"platform.desktop", "DESKTOP · "},
        {"platform.mobile", "MOBILE · "},
        {"menu.difficulty", "DIFFICULTY · "},
        {"menu.best", "BEST RECORD · "},
        {"menu.sector_head", "SECTOR SELECT · "},
        {"settings.tips_head", "TIPS · "},
        {"results.new_record", "NEW RECORD · "},
        {"menu.difficulty_format", "DIFFICULTY · "},
    };
    // Here the English part closes the text, after the separator.
    const std::pair<const char*, const char*> tails[] = {
        {"game.keyrail_title", " · TRACK KEYS"},  {"tutorial.track_head", " · TRACK KEYS"},
        {"tutorial.mouse_head", " · MOUSE"},      {"tutorial.tilt_head", " · TILT / PULSE"},
        {"tutorial.notes_head", " · NOTE TYPES"}, {"tutorial.timing_head", " · TIMING"},
    };
    for (const char* code : {"ja", "ko"}) {
        const TextTable& table = main_of(code);
        for (const auto& [key, text] : whole) EXPECT_EQ(table.at(key), text) << code << " " << key;
        for (const auto& [key, head] : heads)
            EXPECT_TRUE(table.at(key).starts_with(head)) << code << " " << key;
        for (const auto& [key, tail] : tails)
            EXPECT_TRUE(table.at(key).ends_with(tail)) << code << " " << key;
        EXPECT_TRUE(table.at("menu.difficulty_format").ends_with(" · %s")) << code;
        // The miss count comes last on the line, behind the wide separator, with its grade in
        // English.
        EXPECT_TRUE(table.at("judge.notes_line").ends_with("   ·   MISS %d")) << code;
        EXPECT_NE(table.at("settings.assist_desc").find("PERFECT / GREAT / GOOD"), std::string_view::npos)
            << code;
        // Capitalised as a word here, unlike the PULSE that the other checks look for; the
        // comparison is case-sensitive.
        EXPECT_TRUE(table.at("tutorial.tilt_title").starts_with("Pulse")) << code;
        for (const char* key :
             {"settings.font", "settings.theme_desc", "settings.language_desc", "portrait.desc"})
            EXPECT_NE(table.at(key).find("UI"), std::string_view::npos) << code << " " << key;
        EXPECT_NE(table.at("settings.gyro_desc").find("PC"), std::string_view::npos) << code;
    }
}

TEST(TextTables, EveryMainKeyResolvesInAllTwelveLanguages) {
    Locale locale;
    for (const LanguageEntry& lang : Locale::LANGS) {
        locale.set_language(lang.code, false);
        // Stops if the language was not switched, since the loop below would otherwise test the
        // language set before.
        ASSERT_EQ(locale.code(), lang.code);
        for (const auto& [key, _] : dict_en()) {
            const std::string text = locale.t(key);
            // A text equal to its key counts as not resolved.
            EXPECT_NE(text, key) << lang.code << " " << key;
            EXPECT_FALSE(text.empty()) << lang.code << " " << key;
        }
    }
    // The further languages answer from their own tables, never from the English fall-back.
    for (const Main& m : MAINS) {
        // The loop above would also accept an English text, because it is neither empty nor the
        // key. Comparing with the language's own table rules that out.
        locale.set_language(m.code, false);
        for (const auto& [key, text] : m.table()) EXPECT_EQ(locale.t(key), text) << m.code << " " << key;
    }
}

// The tutorial card lives on the settings panel's Other tab: the closing text of the tutorial run
// must send the player to the tab the panel shows under that name, in whichever language is on.
TEST(TextTables, TutorialReplayPointsAtTheTabThatHoldsIt) {
    Locale locale;
    for (const LanguageEntry& lang : Locale::LANGS) {
        locale.set_language(lang.code, false);
        const std::string body = locale.t("tut.done_body");
        // The bilingual labels name the tab in the native word first ("其他 OTHER").
        std::string tab = locale.t("settings.tab_other");
        // Keeps the part before the first blank: "其他 OTHER" becomes "其他". A label without a blank
        // gives npos and stays whole.
        tab = tab.substr(0, tab.find(' '));
        EXPECT_NE(body.find(tab), std::string::npos) << lang.code << ": " << body << " / " << tab;
    }
}

// Wordings native readers found wrong: none may come back in the language that had it.
TEST(TextTables, RetiredWordingsStayOut) {
    // A wording is barred only in the language it is listed for; the same letters may stand in
    // another one.
    struct Retired {
        const char* code;
        const char* text;
    };
    const Retired RETIRED[] = {
        {"ja", "空洞リング"},
        {"ja", "一時停止中"},
        {"ja", "キャリブレーション"},
        {"ja", "わかった"},
        {"ja", "サンプリング"},
        {"ko", "청소년"},
        {"ko", "충전"},
        {"ko", "샘플링"},
        {"es", "juicio"},
        {"es", "notas FLICK"},
        {"es", "Soy nuevo"},
        {"es", "Bienvenido"},
        {"fr", "Premier réglage"},
        {"fr", "Carte stellaire"},
        {"fr", "Échantillonnage"},
        {"de", "Fertig und spielen"},
        {"de", "BEWERTUNG"},
        {"de", "HAUPTREISE"},
        {"de", "Notentempo"},
        {"de", "II-Taste"},
        {"ru", "Роскошно"},
        {"ru", "Уже играю"},
        {"id", "Bantuan penilaian"},
        {"id", "Skin nada"},
        {"id", "frame rate"},
        {"id", "timing"},
        {"th", "ค่าชดเชย"},
        {"vi", "Hỗ trợ phán định"},
    };
    Locale locale;
    for (const Retired& r : RETIRED) {
        // The main keys are read through Locale, as the player gets them, while the layers below
        // are searched table by table. The search is for the exact letters, also inside longer
        // words, so "timing" is found with an ending attached but not when written "Timing".
        locale.set_language(r.code, false);
        for (const auto& [key, _] : dict_en()) {
            const std::string text = locale.t(key);
            EXPECT_EQ(text.find(r.text), std::string::npos) << r.code << " " << key << ": " << text;
        }
        for (const auto* layered : {&dict_extra(), &dict_setup(), &GuardianStrings::dict()}) {
            auto lang = layered->find(r.code);
            // Not every layer has a table for every language: Indonesian, for one, has none in
            // dict_extra.
            if (lang == layered->end()) continue;
            for (const auto& [key, text] : lang->second)
                EXPECT_EQ(text.find(r.text), std::string::npos) << r.code << " " << key << ": " << text;
        }
    }
}

// The calibrator's busy button and its status line name one act: the status is the button's words
// and an ellipsis. (The Chinese pair is worded apart on purpose.)
TEST(TextTables, CalibratorBusyButtonAndStatusShareTheirWords) {
    for (const Main& m : MAINS) {
        if (std::string_view(m.code) == "zh") continue;
        // The ellipsis is the single character "…", so a button reading "X" needs the status "X…";
        // three full stops would fail.
        const std::string button(m.table().at("calib.sampling_btn"));
        EXPECT_EQ(m.table().at("calib.sampling"), button + "…") << m.code;
    }
}

// The menu entry opens the how-to-play guide, so it must not carry the name of the interactive
// tutorial, which the onboarding prompt and the settings replay row offer under that name.
TEST(TextTables, TheMenuGuideEntryIsNotNamedAfterTheInteractiveTutorial) {
    Locale locale;
    for (const LanguageEntry& lang : Locale::LANGS) {
        locale.set_language(lang.code, false);
        // Only identical texts are ruled out; the two names may still share a word.
        EXPECT_NE(locale.t("menu.tutorial"), locale.t("tut.title")) << lang.code;
    }
}

// The vibration note names the grades by the words the play screen pops up in the same language.
TEST(TextTables, TheVibrationNoteNamesTheGradesOfItsLanguage) {
    for (const char* code : {"ja", "ko", "es", "fr", "de", "ru"}) {
        // The note is in the setup layer and the grade words in the main table, so a change to
        // either one has to be carried over to the other.
        const std::string_view note = dict_setup().at(code).at("setup.haptic_note");
        for (const char* grade : {"judge.perfect", "judge.good"})
            EXPECT_NE(note.find(main_of(code).at(grade)), std::string_view::npos) << code << " " << grade;
    }
}

// Thai has no capitals to set a name apart: an option named inside a sentence stands in quotes.
TEST(TextTables, ThaiSentencesQuoteTheOptionsTheyName) {
    const TextTable& th = main_of("th");
    // Each entry holds a sentence and the option labels it must quote, all read from the tables,
    // so a renamed option is looked for under its new name.
    const std::pair<std::string_view, std::vector<std::string_view>> named[] = {
        {th.at("settings.fx_desc"), {th.at("settings.fx_mid")}},
        {th.at("settings.fps_desc"), {th.at("settings.fps_follow")}},
        {th.at("settings.note_style_desc"),
         {th.at("settings.style_minimal"), th.at("settings.style_standard"), th.at("settings.style_ornate")}},
        {th.at("calib.idle_status"), {th.at("calib.start")}},
        {dict_setup().at("th").at("setup.haptic_note"), {dict_setup().at("th").at("setup.haptic_standard")}},
    };
    for (const auto& [text, options] : named)
        for (std::string_view option : options)
            EXPECT_NE(text.find("“" + std::string(option) + "”"), std::string_view::npos) << text;
}

// Both counts are fixed, so a song added to or taken from these tables means changing them here.
// One title is checked by its text, the others only through the count.
TEST(TextTables, SongTextsCoverTheCatalogue) {
    EXPECT_EQ(dict_subtitle_en().size(), 25u);
    EXPECT_EQ(dict_tagline_en().size(), 25u);
    EXPECT_EQ(dict_subtitle_en().at("quorvale_zenith"), "Quorvale Zenith");
}

}  // namespace
}  // namespace qv
