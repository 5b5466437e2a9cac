#pragma once
// The language of what the game writes to the terminal before (and besides) its text service: Chinese
// under a Chinese system locale, English otherwise, as the interface picks its first language.
#include <cstdint>
#include <string_view>

namespace qv {

enum class TerminalLanguage : uint8_t { Chinese, English };

// system_locale as the system reports it ("zh_CN", "en_US", "C", ...).
[[nodiscard]] inline TerminalLanguage terminal_language(std::string_view system_locale) {
    return system_locale.substr(0, 2) == "zh" ? TerminalLanguage::Chinese : TerminalLanguage::English;
}

// The text for the language: texts of the terminal come in these two forms only.
[[nodiscard]] inline std::string_view in_language(TerminalLanguage language, std::string_view chinese,
                                                  std::string_view english) {
    return language == TerminalLanguage::Chinese ? chinese : english;
}

}  // namespace qv
