/*
 * Creates the game's services and hands each to the scene tree, returning plain pointers to them
 * in Started. Control runs once from top to bottom, but the links between services are callbacks
 * that run later and look up their target on each call. That lets GameData ask for texts from a
 * Locale created after it, and lets Locale read settings through a GameDataParts handle that may
 * have no store.
 */
#include "game/services/app_services.h"

#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/game_data_parts.h"
#include "game/services/haptics.h"
#include "game/services/local_store.h"
#include "game/services/locale.h"
#include "game/services/tutorial_service.h"
#include "platform/os/os.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_text_label.h"

namespace qv {

AppServices::Started AppServices::install(SceneTree& tree, GameDataOptions options, PlatformApplier applier) {
    Started s;
    // GameData's texts come from the text service, which starts after it: look it up when asked.
    options.translate = [](std::string_view key) {
        const Locale* l = Locale::get();
        // Until Locale exists, the key itself serves as the text.
        return l ? l->t(key) : std::string(key);
    };
    options.song_text = [](const SongChart& chart, std::string_view member) -> std::optional<std::string> {
        const Locale* l = Locale::get();
        // An empty optional means no translated text is available; it is also the answer for
        // members other than subtitle and tagline.
        if (!l) return std::nullopt;
        if (member == "subtitle") return l->song_subtitle(chart);
        if (member == "tagline") return l->song_tagline(chart);
        return std::nullopt;
    };
    // The options are moved away here, so both callbacks above must be set before this line.
    s.game_data = tree.add_service_of(std::make_unique<GameData>(std::move(options), std::move(applier)));

    // The lambdas below copy this handle, so they stay valid after install returns and its locals
    // are gone.
    const GameDataParts data(s.game_data);
    LocaleSettings locale_settings;
    locale_settings.language = [data] {
        const SettingsStore* settings = data.settings();
        return settings ? settings->values().language : "";
    };
    locale_settings.language_chosen = [data] {
        const SettingsStore* settings = data.settings();
        return settings && settings->values().language_chosen;
    };
    locale_settings.set_setting = [data](SettingKey key, const Variant& value) {
        // Without a settings store the write is dropped silently.
        if (SettingsStore* settings = data.settings()) settings->set_setting(key, value);
    };
    locale_settings.is_touch_mode = [data] {
        const DeviceMode* device = data.device();
        return device && device->is_touch_mode();
    };
    locale_settings.system_locale = [] { return OS::get_locale(); };
    s.locale = tree.add_service_of(std::make_unique<Locale>(std::move(locale_settings)));
    // Bound labels and buttons re-translate through their own text setters.
    s.locale->set_text_setter([](Node& node, std::string_view text) {
        if (auto* label = node.as<Label>()) {
            label->set_text(text);
        } else if (auto* button = node.as<Button>()) {
            button->set_text(text);
        } else if (auto* rich = node.as<RichTextLabel>()) {
            rich->set_text(text);
        } else {
            // False reports that the node is none of the three text types and nothing was set.
            return false;
        }
        return true;
    });

    AudioDirector::Options audio;
    audio.data = data;
    s.audio_director = tree.add_service_of(std::make_unique<AudioDirector>(std::move(audio)));
    Haptics::Options haptics;
    haptics.data = data;
    s.haptics = tree.add_service_of(std::make_unique<Haptics>(std::move(haptics)));
    s.local_store = tree.add_service_of(std::make_unique<LocalStore>());
    // Last: its decision reads the save that GameData loaded, by a deferred call.
    s.tutorial_service = tree.add_service_of(std::make_unique<TutorialService>(data));
    return s;
}

}  // namespace qv
