#pragma once
// ConfigFile: sections of keys with typed values, in a readable text notation of our own.
//
//   [settings]
//   language = "en"
//   offset_ms = -12
//   note_speed = 1.1
//   bloom = true
//   lanes = [1, 2.5, "x"]
//   "quorvale_drift|EZ" = {score: 987654, acc: 99.25, fc: true}
//
// One key per line, so the reader can skip a damaged line and go on. Every value reads back exactly:
// reals are printed shortest-exact and always carry a '.' or an exponent, so an integer never comes
// back as a real or the other way round; texts escape what is not printable UTF-8. Keys and section
// names that are not plain words are quoted. Sections and keys keep their order.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/variant.h"
#include "platform/io/file_access.h"

namespace qv {

class ConfigFile {
  public:
    struct ParseResult {
        bool ok = false;  // false for text that is no configuration at all (binary, or no line readable)
        int skipped = 0;  // damaged lines that were skipped
        explicit operator bool() const { return ok; }
    };

    [[nodiscard]] bool has_section(std::string_view section) const;
    [[nodiscard]] bool has_section_key(std::string_view section, std::string_view key) const;
    [[nodiscard]] Variant get_value(std::string_view section, std::string_view key,
                                    const Variant& fallback = {}) const;
    void set_value(std::string_view section, std::string_view key, Variant value);  // adds the section
    bool erase_section_key(std::string_view section, std::string_view key);
    bool erase_section(std::string_view section);
    [[nodiscard]] std::vector<std::string> get_sections() const;
    [[nodiscard]] std::vector<std::string> get_section_keys(std::string_view section) const;
    [[nodiscard]] const VariantDict* section(std::string_view section) const;  // nullptr when missing
    void clear() { _sections.clear(); }
    [[nodiscard]] bool empty() const { return _sections.empty(); }

    [[nodiscard]] std::string encode_to_text() const;
    ParseResult parse(std::string_view text);  // replaces the content (empty when not ok)

    // Through FileAccess; save() uses the crash-safe replace. load() is not ok when unreadable.
    ParseResult load(const std::string& path, std::string* error = nullptr);
    [[nodiscard]] ReplaceResult save(const std::string& path) const;

    bool operator==(const ConfigFile& o) const = default;

    // The value notation on its own (one line), for logs and tests.
    [[nodiscard]] static std::string encode_value(const Variant& value);
    [[nodiscard]] static bool decode_value(std::string_view text, Variant& out);

  private:
    [[nodiscard]] VariantDict* find(std::string_view section);
    [[nodiscard]] const VariantDict* find(std::string_view section) const;

    std::vector<std::pair<std::string, VariantDict>> _sections;
};

}  // namespace qv
