#pragma once
// The fixed keys of the settings record: their order (the save file's order), defaults, the rule each
// value passes when the record is loaded and every write is checked against, and the slider step of
// the numeric ones. The stored words of the enum choices are written here and nowhere else.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "game/data/settings.h"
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
    SettingKey id{};
    std::string_view key;  // the save file's name
    Variant fallback;      // the default
    Rule rule = Rule::AsRead;
    double lo = 0.0;
    double hi = 0.0;
    std::vector<Variant> choices;
    double step = 0.0;     // a slider's step (numbers only)
    bool indexed = false;  // the game holds the choice as an enum: written as its index
};

class SettingsTable {
  public:
    static constexpr int KEY_COUNT = 28;

    [[nodiscard]] static std::span<const SettingDef> defs();  // in record order
    [[nodiscard]] static const SettingDef* find(std::string_view key);
    [[nodiscard]] static const SettingDef& row(SettingKey id);
    [[nodiscard]] static VariantDict defaults();  // a fresh record
    [[nodiscard]] static Variant sanitise_value(const SettingDef& def, const Variant& value);
    // The load-time pass over a record whose defaults the file's values have replaced. `file_keys` are
    // the keys the save file held (none without a file): a handheld's lighter defaults apply only to
    // keys the file left out.
    static void sanitise(VariantDict& record, const VariantDict& file_keys, bool handheld);

    // The typed record of a sanitised one.
    [[nodiscard]] static Settings read(const VariantDict& record);
    // The stored value a write of `value` puts under the row, or nothing when the row refuses it: numbers
    // are clamped into the range, a choice must be one of the row's (an index for an indexed row), a
    // truth must be a truth, a text a text.
    [[nodiscard]] static std::optional<Variant> checked(const SettingDef& def, const Variant& value);
};

}  // namespace qv
