#pragma once
// Locale: the global text service. Resolves text keys in the current language through the layered
// tables, fills placeholders, binds labels and buttons to keys and re-translates them, and chooses the
// language (following the system until the player picks one).
#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "game/services/locale_settings.h"
#include "platform/core/variant.h"
#include "platform/scene/node.h"
#include "platform/scene/signal.h"

namespace qv {

struct SongChart;

struct LanguageEntry {
    std::string_view code;    // language code, the value of the "language" setting
    std::string_view native;  // the language's own name, shown on every language picker
    std::string_view en;      // English name; nothing shows it
};

class Locale : public Node {
  public:
    // Sets the text of a label or button; returns false for a node that has no text to set.
    using TextSetter = std::function<bool(Node& node, std::string_view text)>;

    static constexpr std::array<LanguageEntry, 12> LANGS = {{
        {"zh", "简体中文", "Chinese"},
        {"en", "English", "English"},
        {"mixed", "中英混合", "Bilingual"},
        {"ja", "日本語", "Japanese"},
        {"ko", "한국어", "Korean"},
        {"es", "Español", "Spanish"},
        {"fr", "Français", "French"},
        {"de", "Deutsch", "German"},
        {"ru", "Русский", "Russian"},
        {"id", "Bahasa Indonesia", "Indonesian"},
        {"th", "ไทย", "Thai"},
        {"vi", "Tiếng Việt", "Vietnamese"},
    }};

    // Reads the stored language at once: GameData must have loaded the settings before.
    explicit Locale(LocaleSettings settings = {});
    ~Locale() override;
    [[nodiscard]] const char* class_name() const override { return "Locale"; }
    [[nodiscard]] static Locale* get();  // the live service, or null

    void set_text_setter(TextSetter setter);  // teaches binding how to reach the UI controls

    Signal<std::string> language_changed;  // after `code` changed

    [[nodiscard]] const std::string& code() const { return _code; }
    void follow_system_locale();  // only while no language was chosen
    void set_language(std::string_view value, bool persist = true);

    // Lookup: the stored text unchanged without arguments, else filled printf-style by position.
    [[nodiscard]] std::string t(std::string_view key) const;
    [[nodiscard]] std::string t(std::string_view key, const VariantArray& args) const {
        return tf(key, args);
    }
    template <class... A>
    requires(sizeof...(A) > 0) [[nodiscard]] std::string t(std::string_view key, const A&... args) const {
        const Variant values[] = {Variant(args)...};
        return tf(key, std::span<const Variant>(values));
    }
    [[nodiscard]] std::string tf(std::string_view key, std::span<const Variant> args) const;

    [[nodiscard]] std::string ui_key(std::string_view key) const;  // + "_touch" in touch mode
    [[nodiscard]] static std::string lang_label(std::string_view lang_code);
    [[nodiscard]] std::string judge_name(int grade) const;  // grade clamped to 0..3
    [[nodiscard]] std::string theme_name(std::string_view stored) const;
    [[nodiscard]] std::string style_name(NoteStyle style) const;
    [[nodiscard]] std::string shape_name(NoteShape shape) const;
    [[nodiscard]] bool is_chinese_content() const { return _code == "zh" || _code == "mixed"; }
    // Song texts: the chart's own field in Chinese content, else the English text kept for the id.
    [[nodiscard]] std::string song_subtitle(std::string_view song_id, std::string_view chart_subtitle) const;
    [[nodiscard]] std::string song_tagline(std::string_view song_id, std::string_view chart_tagline) const;
    // The same for a whole chart, as the song rail passes them: a missing field reads as empty.
    [[nodiscard]] std::string song_subtitle(const SongChart& meta) const;
    [[nodiscard]] std::string song_tagline(const SongChart& meta) const;

    // Binding: marks the node with "loc_key"/"loc_args" and sets its text when it has one.
    Node* bind_label(Node* label, std::string_view key, VariantArray args = {}) const;
    Node* bind_button(Node* button, std::string_view key, VariantArray args = {}) const {
        return bind_label(button, key, std::move(args));
    }
    template <class T>
    requires(!std::is_same_v<T, Node>) T* bind_label(T* label, std::string_view key,
                                                     VariantArray args = {}) const {
        bind_label(static_cast<Node*>(label), key, std::move(args));
        return label;
    }
    template <class T>
    requires(!std::is_same_v<T, Node>) T* bind_button(T* button, std::string_view key,
                                                      VariantArray args = {}) const {
        return bind_label(button, key, std::move(args));
    }
    void retranslate_tree(Node* root) const;  // every marked node of the subtree, root first

  private:
    [[nodiscard]] static bool _valid(std::string_view value);
    [[nodiscard]] std::string_view _lookup(std::string_view key) const;
    bool _set_text(Node& node, std::string_view text) const;

    LocaleSettings _settings;
    TextSetter _text_setter;
    std::string _code = "zh";
};

}  // namespace qv
