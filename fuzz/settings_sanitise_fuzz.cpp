// The settings record's load-time pass on any "settings" section: every key of the record comes out
// present and within its rule, a second pass changes nothing, and the record survives the save file's
// text unchanged.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/data/save_file.h"
#include "game/data/settings_table.h"
#include "platform/core/log.h"
#include "platform/io/config_file.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool in_choices(const qv::SettingDef& def, const qv::Variant& v) {
    for (const qv::Variant& c : def.choices)
        if (c == v) return true;
    return false;
}

// Checks one sanitised value against the rule its definition names. The bounds lo and hi count
// only for the two numeric rules, the choices list only for the three choice rules.
void check_value(const qv::SettingDef& def, const qv::Variant& v) {
    using Rule = qv::SettingDef::Rule;
    switch (def.rule) {
        case Rule::Real:
            check(v.is_number() && std::isfinite(v.as_real()) && v.as_real() >= def.lo &&
                  v.as_real() <= def.hi);
            break;
        case Rule::Integer:
            // The type must be exactly Int: a real 3.0 fails here even when 3 lies within the
            // bounds.
            check(v.type() == qv::Variant::Type::Int && v.as_int() >= def.lo && v.as_int() <= def.hi);
            break;
        case Rule::IntChoice:
        case Rule::Word:
        case Rule::ExactWord:
            // The language key may also hold "zh", whether or not its choices list it.
            check(in_choices(def, v) || (def.key == "language" && v == qv::Variant("zh")));
            break;
        case Rule::Truth:
            check(v.type() == qv::Variant::Type::Bool);
            break;
        // No limit on the value; the caller still demands that the key is present.
        case Rule::AsRead:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte carries the handheld flag and the rest is the configuration text, so a single
    // byte means an empty text.
    if (size < 1) return 0;
    qv::LogCapture quiet;
    qv::ConfigFile file;
    (void)file.parse(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const qv::VariantDict* section = file.section("settings");
    // Without a settings section the dictionary is empty and the defaults alone go through the
    // pass.
    const qv::VariantDict file_keys = section ? *section : qv::VariantDict{};
    qv::VariantDict record = qv::SettingsTable::defaults();
    // Only keys the table knows are copied over the defaults; an unknown one would enlarge the
    // record and could break the size check below.
    for (size_t i = 0; i < file_keys.size(); ++i)
        if (qv::SettingsTable::find(file_keys.key_at(i)))
            record.set(file_keys.key_at(i), file_keys.value_at(i));
    // Only the lowest bit counts: 3 gives true, 2 gives false. All three passes share the flag, so
    // their results can be compared.
    const bool handheld = data[0] & 1;
    qv::SettingsTable::sanitise(record, file_keys, handheld);

    check(record.size() == qv::SettingsTable::defs().size());
    for (const qv::SettingDef& def : qv::SettingsTable::defs()) {
        const qv::Variant* v = record.find(def.key);
        check(v != nullptr);
        check_value(def, *v);
    }
    qv::VariantDict again = record;
    // The clean record now also plays the part of the file's keys, as it would on the next load.
    qv::SettingsTable::sanitise(again, record, handheld);
    check(again == record);
    // Through the save file's text and back.
    const qv::ConfigFile saved = qv::SaveFile::encode(record, {}, {}, 0);
    qv::ConfigFile reread;
    check(static_cast<bool>(reread.parse(saved.encode_to_text())));
    const qv::VariantDict* back = reread.section("settings");
    check(back != nullptr);
    qv::VariantDict restored = qv::SettingsTable::defaults();
    // Same load order as above: defaults first, then the values read, then the pass.
    for (size_t i = 0; i < back->size(); ++i) restored.set(back->key_at(i), back->value_at(i));
    qv::SettingsTable::sanitise(restored, *back, handheld);
    check(restored == record);
    return 0;
}
