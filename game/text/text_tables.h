#pragma once
// The constant text tables the text service reads. Each is built once, on first use, and never
// changes; a flat table maps a text key to its text, a layered one maps a language code to a flat one.
#include <string_view>
#include <unordered_map>

namespace qv {

using TextTable = std::unordered_map<std::string_view, std::string_view>;
using LayeredTextTable = std::unordered_map<std::string_view, TextTable>;

// Main tables over the main key set (the Indonesian, Thai and Vietnamese ones are in LocalePacks).
[[nodiscard]] const TextTable& dict_zh();
[[nodiscard]] const TextTable& dict_en();
[[nodiscard]] const TextTable& dict_ja();
[[nodiscard]] const TextTable& dict_ko();
[[nodiscard]] const TextTable& dict_es();
[[nodiscard]] const TextTable& dict_fr();
[[nodiscard]] const TextTable& dict_de();
[[nodiscard]] const TextTable& dict_ru();
[[nodiscard]] const TextTable& dict_mixed();  // bilingual texts for a subset of the main keys

// Layered tables, keyed by language code.
[[nodiscard]] const LayeredTextTable& dict_extra();  // zh, en, mixed, ja..ru
[[nodiscard]] const LayeredTextTable& dict_setup();  // every language but "mixed"

// English song texts by song id.
[[nodiscard]] const TextTable& dict_subtitle_en();
[[nodiscard]] const TextTable& dict_tagline_en();

}  // namespace qv
