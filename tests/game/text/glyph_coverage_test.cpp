// Every text of every table draws with the shipped interface fonts and the system fallback chain,
// without a single missing-glyph box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/text/guardian_strings.h"
#include "game/text/locale_packs.h"
#include "game/text/text_tables.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/text/font_file.h"
#include "platform/text/system_font.h"
#include "platform/text/text_shaper.h"

namespace qv {
namespace {

struct NamedTable {
    std::string name;
    const TextTable* table;
};

std::vector<NamedTable> all_tables() {
    std::vector<NamedTable> out = {
        {"zh", &dict_zh()},
        {"en", &dict_en()},
        {"ja", &dict_ja()},
        {"ko", &dict_ko()},
        {"es", &dict_es()},
        {"fr", &dict_fr()},
        {"de", &dict_de()},
        {"ru", &dict_ru()},
        {"mixed", &dict_mixed()},
        {"id", &LocalePacks::dict_id()},
        {"th", &LocalePacks::dict_th()},
        {"vi", &LocalePacks::dict_vi()},
        {"subtitle_en", &dict_subtitle_en()},
        {"tagline_en", &dict_tagline_en()},
    };
    for (const auto* layered : {&dict_extra(), &dict_setup(), &GuardianStrings::dict()})
        for (const auto& [lang, table] : *layered) out.push_back({"layer/" + std::string(lang), &table});
    return out;
}

const std::shared_ptr<FontLibrary>& fonts() {
    static const auto library = std::make_shared<FontLibrary>();
    return library;
}

// The system families the interface falls back to, in the game's order.
std::shared_ptr<Font> with_system_fallback(std::shared_ptr<Font> primary) {
    static auto system = std::make_shared<SystemFont>(
        fonts(), std::vector<std::string>(UiKit::SYSTEM_FAMILIES.begin(), UiKit::SYSTEM_FAMILIES.end()));
    primary->add_fallback(system);
    return primary;
}

class GlyphCoverage : public ::testing::TestWithParam<const char*> {};

TEST_P(GlyphCoverage, EveryTextOfEveryTableHasAllItsGlyphs) {
    auto file = FontFile::load(fonts(), std::string(QV_SOURCE_DIR) + "/assets/fonts/" + GetParam());
    ASSERT_NE(file, nullptr) << GetParam();
    auto font = with_system_fallback(file);
    ShapedText out;
    TextShaper shaper;
    int texts = 0;
    for (const auto& [name, table] : all_tables()) {
        for (const auto& [key, text] : *table) {
            shaper.shape(*font, text, 24.0f, out);
            ++texts;
            EXPECT_EQ(out.missing, 0) << name << " " << key << ": " << text;
        }
    }
    EXPECT_GT(texts, 2000);
}

INSTANTIATE_TEST_SUITE_P(InterfaceFonts, GlyphCoverage,
                         ::testing::Values("Rajdhani-Regular.ttf", "ChakraPetch-Regular.ttf", "Exo2.ttf"));

// The calibrator's Apply is a primary button (26 px) at the right of the result box, beside the
// suggested offset; its text gets about a quarter of the box, what the bilingual label needs.
TEST(ButtonFit, CalibrationApplyFitsItsButtonInEveryLanguage) {
    constexpr float PRIMARY_SIZE = 26.0f;
    constexpr float APPLY_TEXT_MAX = 230.0f;
    const std::vector<NamedTable> tables = all_tables();
    for (const char* font_name : {"Rajdhani-Regular.ttf", "ChakraPetch-Regular.ttf", "Exo2.ttf"}) {
        auto file = FontFile::load(fonts(), std::string(QV_SOURCE_DIR) + "/assets/fonts/" + font_name);
        ASSERT_NE(file, nullptr) << font_name;
        auto font = with_system_fallback(file);
        ShapedText out;
        TextShaper shaper;
        for (const auto& [name, table] : tables) {
            auto it = table->find("calib.apply");
            if (it == table->end()) continue;
            shaper.shape(*font, it->second, PRIMARY_SIZE, out);
            EXPECT_LE(out.width, APPLY_TEXT_MAX) << font_name << " " << name << ": " << it->second;
        }
    }
}

}  // namespace
}  // namespace qv
