#pragma once
// The fixed keys of the settings record: their order (the save file's order), defaults and the rule
// each value passes when the record is loaded.
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/variant.h"

namespace qv {

struct SettingDef {
    enum class Rule {
        Real,       // number clamped to lo..hi
        Integer,    // number truncated, clamped to lo..hi
        IntChoice,  // number truncated, one of `choices`
        Truth,      // converted to a truth value
        Word,       // converted to text, one of `choices`
        ExactWord,  // one of `choices` without conversion (only texts pass)
        AsRead,     // left as read
    };
    std::string_view key;
    Variant fallback;  // the default
    Rule rule = Rule::AsRead;
    double lo = 0.0;
    double hi = 0.0;
    std::vector<Variant> choices;
};

class SettingsTable {
  public:
    static constexpr int KEY_COUNT = 28;

    [[nodiscard]] static std::span<const SettingDef> defs();  // in record order
    [[nodiscard]] static const SettingDef* find(std::string_view key);
    [[nodiscard]] static VariantDict defaults();  // a fresh record
    [[nodiscard]] static Variant sanitise_value(const SettingDef& def, const Variant& value);
    // The load-time pass over a record whose defaults the file's values have replaced. `file_keys` are
    // the keys the save file held (none without a file): a handheld's lighter defaults apply only to
    // keys the file left out.
    static void sanitise(VariantDict& record, const VariantDict& file_keys, bool handheld);
};

}  // namespace qv
