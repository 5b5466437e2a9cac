// The tables themselves: key sets, placeholders, and the conventions every translation keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/locale.h"
#include "game/text/guardian_strings.h"
#include "game/text/locale_packs.h"
#include "game/text/text_tables.h"
#include "platform/core/format.h"

namespace qv {
namespace {

struct Main {
    const char* code;
    const TextTable& (*table)();
};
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
const char* const LATIN_FOLLOWERS[] = {"es", "fr", "de", "ru", "id", "th", "vi"};

std::vector<std::string> full_placeholders(std::string_view text) {
    static const std::regex PH(R"(%[+]?(?:\.\d+)?[dsf])");
    std::vector<std::string> out;
    const std::string s(text);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), PH); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    return out;
}

// Same placeholders as the reference, same order, and no percent sign besides them.
void expect_same_placeholders(std::string_view where, std::string_view key, std::string_view text,
                              std::string_view reference) {
    bool ok = false;
    const std::string kinds = format_placeholders(text, &ok);
    EXPECT_TRUE(ok) << where << " " << key << ": malformed placeholder in " << text;
    EXPECT_EQ(kinds, format_placeholders(reference)) << where << " " << key << ": " << text;
    EXPECT_EQ(full_placeholders(text), full_placeholders(reference)) << where << " " << key << ": " << text;
    const size_t percents = static_cast<size_t>(std::count(text.begin(), text.end(), '%'));
    EXPECT_EQ(percents, full_placeholders(text).size()) << where << " " << key << ": stray % in " << text;
}

void expect_one_clean_line(std::string_view where, std::string_view key, std::string_view text) {
    EXPECT_FALSE(text.empty()) << where << " " << key;
    EXPECT_EQ(text.find('\n'), std::string_view::npos) << where << " " << key;
    if (!text.empty()) {
        EXPECT_NE(text.front(), ' ') << where << " " << key << ": " << text;
        EXPECT_NE(text.back(), ' ') << where << " " << key << ": " << text;
    }
}

size_t count_of(std::string_view text, std::string_view piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

std::string_view english_of(std::string_view key) {
    if (auto it = dict_en().find(key); it != dict_en().end()) return it->second;
    for (const LayeredTextTable* layer : {&dict_extra(), &dict_setup(), &GuardianStrings::dict()}) {
        const auto& en = layer->at("en");
        if (auto it = en.find(key); it != en.end()) return it->second;
    }
    return {};
}

TEST(TextTables, EveryMainTableHoldsExactlyTheMainKeySet) {
    ASSERT_EQ(dict_en().size(), 224u);
    for (const Main& m : MAINS) {
        const TextTable& table = m.table();
        EXPECT_EQ(table.size(), dict_en().size()) << m.code;
        for (const auto& [key, _] : dict_en()) EXPECT_TRUE(table.count(key)) << m.code << " lacks " << key;
    }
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
        EXPECT_EQ(extra.at(code).size(), 47u) << code;
        EXPECT_FALSE(extra.at(code).count("achievement.unlocked")) << code;
        for (const auto& [key, _] : extra.at(code))
            EXPECT_TRUE(extra.at("en").count(key)) << code << " " << key;
        ASSERT_TRUE(GuardianStrings::dict().count(code)) << code;
    }
    for (const char* code : {"mixed", "id", "th", "vi"}) {
        EXPECT_FALSE(GuardianStrings::dict().count(code)) << code;
        if (std::string_view(code) != "mixed") {
            EXPECT_FALSE(extra.count(code)) << code;
        }
    }
    EXPECT_EQ(GuardianStrings::dict().size(), 8u);
    for (const auto& [code, table] : GuardianStrings::dict()) {
        EXPECT_EQ(table.size(), 30u) << code;
        EXPECT_EQ(table.at("guardian.rating"), "12+") << code;
    }
    EXPECT_EQ(dict_setup().size(), 11u);
    EXPECT_FALSE(dict_setup().count("mixed"));
    for (const auto& [code, table] : dict_setup()) EXPECT_EQ(table.size(), 26u) << code;

    std::set<std::string_view> seen;
    for (const LayeredTextTable* layer : {&dict_extra(), &dict_setup(), &GuardianStrings::dict()}) {
        for (const auto& [key, _] : layer->at("en")) {
            EXPECT_FALSE(dict_en().count(key)) << key << " is in a layer and the main table";
            EXPECT_TRUE(seen.insert(key).second) << key << " is in two layers";
        }
    }
}

TEST(TextTables, PlaceholdersMatchEnglishInEveryTableAndLanguage) {
    for (const Main& m : MAINS)
        for (const auto& [key, text] : m.table())
            expect_same_placeholders(m.code, key, text, dict_en().at(key));
    for (const auto& [key, text] : dict_mixed())
        expect_same_placeholders("mixed", key, text, dict_en().at(key));
    for (const LayeredTextTable* layer : {&dict_extra(), &dict_setup(), &GuardianStrings::dict()})
        for (const auto& [code, table] : *layer)
            for (const auto& [key, text] : table) expect_same_placeholders(code, key, text, english_of(key));
}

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
        EXPECT_TRUE(table.at("menu.footer_keys").ends_with("    ·    Quorvale")) << m.code;
        EXPECT_TRUE(table.at("menu.footer_keys").starts_with("A–L ")) << m.code;
        EXPECT_TRUE(table.at("game.tilt_format").starts_with("PULSE · ")) << m.code;
        EXPECT_TRUE(table.at("results.tag_ap").starts_with("AP  ")) << m.code;
        EXPECT_TRUE(table.at("results.tag_pm").starts_with("PM  ")) << m.code;
        EXPECT_TRUE(table.at("results.tag_fc").starts_with("FC  ")) << m.code;
        EXPECT_EQ(table.at("results.tag_autoplay"), "AUTOPLAY") << m.code;
        EXPECT_TRUE(table.at("game.autoplay_badge").starts_with("AUTOPLAY · ")) << m.code;
        EXPECT_NE(table.at("credits.footer").find("THIRD_PARTY_LICENSES.md"), std::string_view::npos)
            << m.code;
        EXPECT_EQ(count_of(table.at("judge.notes_line"), "   ·   "), 1u) << m.code;
        EXPECT_TRUE(table.at("results.next").ends_with("  ›")) << m.code;
    }
    for (const char* code : {"ja", "ko", "es", "fr", "de", "ru"}) {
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
        for (const auto& [key, english] : dict_en()) {
            EXPECT_EQ(count_of(table.at(key), "·"), count_of(english, "·"))
                << code << " " << key << ": " << table.at(key);
        }
    }
}

TEST(TextTables, EveryMainKeyResolvesInAllTwelveLanguages) {
    Locale locale;
    for (const LanguageEntry& lang : Locale::LANGS) {
        locale.set_language(lang.code, false);
        ASSERT_EQ(locale.code(), lang.code);
        for (const auto& [key, _] : dict_en()) {
            const std::string text = locale.t(key);
            EXPECT_NE(text, key) << lang.code << " " << key;
            EXPECT_FALSE(text.empty()) << lang.code << " " << key;
        }
    }
    // The further languages answer from their own tables, never from the English fall-back.
    for (const Main& m : MAINS) {
        locale.set_language(m.code, false);
        for (const auto& [key, text] : m.table()) EXPECT_EQ(locale.t(key), text) << m.code << " " << key;
    }
}

TEST(TextTables, SongTextsCoverTheCatalogue) {
    EXPECT_EQ(dict_subtitle_en().size(), 25u);
    EXPECT_EQ(dict_tagline_en().size(), 25u);
    EXPECT_EQ(dict_subtitle_en().at("quorvale_zenith"), "Quorvale Zenith");
}

}  // namespace
}  // namespace qv
