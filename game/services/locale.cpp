/*
 * Resolves text keys through a chain of tables, with the current language code deciding which
 * tables are asked and in what order. The constructor takes the code from the stored setting;
 * follow_system_locale and set_language may replace it and emit language_changed when it differs.
 * Both t and tf go through _lookup, and the name helpers only pick a key before calling t. Binding
 * leaves key and arguments on the node as metadata, so retranslate_tree can rebuild the text
 * later; a language change here only emits the signal and does not touch bound nodes.
 */
#include "game/services/locale.h"

#include <algorithm>
#include <cctype>

#include "game/data/song_chart.h"
#include "game/text/guardian_strings.h"
#include "game/text/locale_packs.h"
#include "game/text/text_tables.h"
#include "game/text/text_target.h"
#include "platform/core/format.h"

namespace qv {
namespace {

// Set by the constructor and cleared by the destructor; a newer instance replaces an older one.
Locale* g_locale = nullptr;

// Stored setting values are Chinese words; these give the keys of their display names.
const TextTable& theme_keys() {
    // Static because find hands out pointers into the table, which must outlive the call.
    static const TextTable table = {
        {"跟随曲目", "theme.follow"}, {"极光青", "theme.cyan"}, {"霓虹紫", "theme.purple"},
        {"洋红", "theme.magenta"},    {"琥珀", "theme.amber"},  {"深海蓝", "theme.ocean"},
    };
    return table;
}
// By NoteStyle and NoteShape.
constexpr std::array<std::string_view, 3> STYLE_KEYS = {"settings.style_minimal", "settings.style_standard",
                                                        "settings.style_ornate"};
constexpr std::array<std::string_view, 3> SHAPE_KEYS = {"settings.shape_circle", "settings.shape_square",
                                                        "settings.shape_star"};

// Null means the key is absent. An entry with empty text is still found, so it ends a lookup
// instead of falling through to the next table.
const std::string_view* find(const TextTable& table, std::string_view key) {
    auto it = table.find(key);
    return it == table.end() ? nullptr : &it->second;
}

// A layer that lacks the language answers null just like one that lacks the key, so callers can
// simply try the next table.
const std::string_view* find(const LayeredTextTable& table, std::string_view code, std::string_view key) {
    auto it = table.find(code);
    return it == table.end() ? nullptr : find(it->second, key);
}

// "mixed" shares the Chinese table, and a code without a table of its own reads English.
const TextTable& main_table(std::string_view code) {
    if (code == "zh" || code == "mixed") return dict_zh();
    if (code == "ja") return dict_ja();
    if (code == "ko") return dict_ko();
    if (code == "es") return dict_es();
    if (code == "fr") return dict_fr();
    if (code == "de") return dict_de();
    if (code == "ru") return dict_ru();
    if (code == "id") return LocalePacks::dict_id();
    if (code == "th") return LocalePacks::dict_th();
    if (code == "vi") return LocalePacks::dict_vi();
    return dict_en();
}

// The fallback languages look in the main table and in every layer; the groups are disjoint, so at
// most one of them answers.
const std::string_view* find_any(std::string_view code, std::string_view key) {
    const TextTable& main = code == "zh" ? dict_zh() : dict_en();
    if (auto* s = find(main, key)) return s;
    if (auto* s = find(GuardianStrings::dict(), code, key)) return s;
    if (auto* s = find(dict_setup(), code, key)) return s;
    return find(dict_extra(), code, key);
}

// A stored value without a mapping is looked up as a key itself; as _lookup returns unknown keys
// unchanged, the raw value is then shown.
std::string name_via(const TextTable& keys, std::string_view stored, const Locale& locale) {
    const std::string_view* key = find(keys, stored);
    return locale.t(key ? *key : stored);
}

}  // namespace

// An empty or unlisted stored code becomes "zh" for this run; the setting is not rewritten and no
// signal is emitted.
Locale::Locale(LocaleSettings settings) : Node("Locale"), _settings(std::move(settings)) {
    const std::string stored = _settings.language ? _settings.language() : std::string();
    _code = _valid(stored) ? stored : "zh";
    g_locale = this;
}

Locale::~Locale() {
    // Destroying an older instance must not unregister a newer one that has taken its place.
    if (g_locale == this) g_locale = nullptr;
}

Locale* Locale::get() {
    return g_locale;
}

void Locale::set_text_setter(TextSetter setter) {
    _text_setter = std::move(setter);
}

bool Locale::_valid(std::string_view value) {
    return std::any_of(LANGS.begin(), LANGS.end(), [&](const LanguageEntry& e) { return e.code == value; });
}

// Reduces the system locale to its language part: "fr-CA" becomes "fr_ca", then "fr", which is
// listed. "pt_BR" gives "pt", which is not, so English is picked.
void Locale::follow_system_locale() {
    if (_settings.language_chosen && _settings.language_chosen()) return;
    std::string base = _settings.system_locale ? _settings.system_locale() : std::string();
    // The cast to unsigned char matters: tolower is undefined for negative char values.
    for (char& c : base) c = c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "ja.UTF-8" and "sr@latin" carry no region; their language part ends at the encoding or modifier.
    base = base.substr(0, base.find_first_of("_.@"));
    std::string_view pick = "en";
    for (const LanguageEntry& e : LANGS) {
        // "mixed" is a choice for players, not a system language, so it is never matched here.
        if (e.code != "mixed" && e.code == base) {
            pick = e.code;
            break;
        }
    }
    if (pick == _code) return;
    _code = std::string(pick);
    // LanguageChosen is left alone, so a later call keeps following the system.
    if (_settings.set_setting) _settings.set_setting(SettingKey::Language, Variant(_code));
    language_changed.emit(_code);
}

void Locale::set_language(std::string_view value, bool persist) {
    const std::string next = _valid(value) ? std::string(value) : std::string("zh");
    const bool changed = next != _code;
    _code = next;
    // Stored even when the code did not change: picking the language already shown still counts as
    // a choice and stops follow_system_locale from replacing it.
    if (persist && _settings.set_setting) {
        _settings.set_setting(SettingKey::Language, Variant(_code));
        _settings.set_setting(SettingKey::LanguageChosen, Variant(true));
    }
    // Emitted last, so listeners already see the new code and the stored setting.
    if (changed) language_changed.emit(_code);
}

// For "ja" the order is the guardian, setup, extra and main tables in Japanese, then the English
// tables, then the Chinese ones, then the key itself. That last case returns the caller's own
// view, so the result must not outlive the key; t copies it at once.
std::string_view Locale::_lookup(std::string_view key) const {
    const bool mixed = _code == "mixed";
    const std::string_view layer_code = mixed ? std::string_view("zh") : std::string_view(_code);
    if (auto* s = find(GuardianStrings::dict(), _code, key)) return *s;
    // In mixed mode a layer's own "mixed" text wins, but its Chinese text still comes before any
    // later layer.
    if (mixed) {
        if (auto* s = find(GuardianStrings::dict(), "zh", key)) return *s;
    }
    if (auto* s = find(dict_setup(), layer_code, key)) return *s;
    if (auto* s = find(dict_extra(), _code, key)) return *s;
    if (mixed) {
        if (auto* s = find(dict_extra(), "zh", key)) return *s;
        // Has to come before main_table, which for "mixed" is the Chinese table and would
        // otherwise hide the bilingual entries.
        if (auto* s = find(dict_mixed(), key)) return *s;
    }
    if (auto* s = find(main_table(_code), key)) return *s;
    // English goes first, so a key missing in German shows English, and Chinese only when English
    // lacks it too.
    if (auto* s = find_any("en", key)) return *s;
    if (auto* s = find_any("zh", key)) return *s;
    return key;
}

std::string Locale::t(std::string_view key) const {
    return std::string(_lookup(key));
}

// The text found serves as the format; for an unknown key that is the key itself.
std::string Locale::tf(std::string_view key, std::span<const Variant> args) const {
    return format_text(_lookup(key), args);
}

// Only builds the name. _lookup does not drop the suffix again, so a key passed through here needs
// a "_touch" entry as well.
std::string Locale::ui_key(std::string_view key) const {
    std::string out(key);
    if (_settings.is_touch_mode && _settings.is_touch_mode()) out += "_touch";
    return out;
}

std::string Locale::lang_label(std::string_view lang_code) {
    for (const LanguageEntry& e : LANGS) {
        if (e.code == lang_code) return std::string(e.native);
    }
    return std::string(lang_code);
}

std::string Locale::judge_name(int grade) const {
    static constexpr std::array<std::string_view, 4> KEYS = {"judge.perfect", "judge.great", "judge.good",
                                                             "judge.miss"};
    // Out-of-range grades take the nearest end: -1 reads as perfect, 7 as miss.
    return t(KEYS[static_cast<size_t>(std::clamp(grade, 0, 3))]);
}

std::string Locale::theme_name(std::string_view stored) const {
    return name_via(theme_keys(), stored, *this);
}
// The enum value is the array index, so STYLE_KEYS must keep the order of NoteStyle; the same
// holds for SHAPE_KEYS and NoteShape.
std::string Locale::style_name(NoteStyle style) const {
    return t(STYLE_KEYS[static_cast<size_t>(style)]);
}
std::string Locale::shape_name(NoteShape shape) const {
    return t(SHAPE_KEYS[static_cast<size_t>(shape)]);
}

// Any language outside Chinese content, Japanese included, gets the English text; a song without
// one keeps the chart's own subtitle.
std::string Locale::song_subtitle(std::string_view song_id, std::string_view chart_subtitle) const {
    if (!is_chinese_content()) {
        if (auto* s = find(dict_subtitle_en(), song_id)) return std::string(*s);
    }
    return std::string(chart_subtitle);
}

std::string Locale::song_tagline(std::string_view song_id, std::string_view chart_tagline) const {
    if (!is_chinese_content()) {
        if (auto* s = find(dict_tagline_en(), song_id)) return std::string(*s);
    }
    return std::string(chart_tagline);
}

std::string Locale::song_subtitle(const SongChart& meta) const {
    return song_subtitle(meta.id.value_or(""), meta.subtitle.value_or(""));
}

std::string Locale::song_tagline(const SongChart& meta) const {
    return song_tagline(meta.id.value_or(""), meta.tagline.value_or(""));
}

// The installed setter is asked first; a node it declines, or any node when none is installed, can
// still take the text as a TextTarget.
bool Locale::_set_text(Node& node, std::string_view text) const {
    if (_text_setter && _text_setter(node, text)) return true;
    if (auto* target = dynamic_cast<TextTarget*>(&node)) {
        target->set_text(text);
        return true;
    }
    return false;
}

Node* Locale::bind_label(Node* label, std::string_view key, VariantArray args) const {
    if (!label) return nullptr;
    // Must be formatted before args is moved into the metadata below.
    const std::string text = tf(key, args);
    label->set_meta("loc_key", Variant(key));
    label->set_meta("loc_args", Variant(std::move(args)));
    _set_text(*label, text);
    return label;
}

void Locale::retranslate_tree(Node* root) const {
    if (!root) return;
    root->walk([this](Node& node) {
        if (!node.has_meta("loc_key")) return;
        // Local copies keep the key and the argument array alive while tf reads them through
        // views. bind_label writes both entries together, so a marked node has its arguments, if
        // only an empty array.
        const Variant key = node.get_meta("loc_key");
        const Variant args = node.get_meta("loc_args");
        _set_text(node, tf(key.as_string(), args.array()));
    });
}

}  // namespace qv
