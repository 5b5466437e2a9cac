#include "game/services/tutorial_service.h"

#include "game/services/game_data.h"

namespace qv {
namespace {

TutorialService* g_instance = nullptr;

}  // namespace

TutorialService::TutorialService(GameDataParts data) : Node("TutorialService"), _data(std::move(data)) {
    g_instance = this;
}

TutorialService::~TutorialService() {
    if (g_instance == this) g_instance = nullptr;
}

TutorialService* TutorialService::get() {
    return g_instance;
}

bool TutorialService::seen() const {
    const SettingsStore* settings = _data.settings();
    return settings && settings->values().tutorial_seen;
}

bool TutorialService::asked() const {
    const SettingsStore* settings = _data.settings();
    return settings && settings->values().onboard_asked;
}

void TutorialService::_ready() {
    // Deferred so that the whole tree, the menu included, is set up before a prompt can be due.
    call_deferred([this] { evaluate(); });
}

void TutorialService::evaluate() {
    if (!is_inside_tree() || _prompted) return;
    if (seen()) return;
    if (asked()) {
        _prompted = true;  // answered in an earlier run without finishing: not asked again
        return;
    }
    if (const RecordBook* records = _data.records(); records && records->cleared_song_count() > 0) {
        complete();
        return;
    }
    _prompted = true;
    _pending = true;
    prompt_required.emit();
    state_changed.emit();
}

bool TutorialService::consume_prompt() {
    const bool was = _pending;
    _pending = false;
    return was;
}

void TutorialService::mark_prompt_answered() {
    _prompted = true;
    _pending = false;
    set_flag_once(SettingKey::OnboardAsked, asked());
    state_changed.emit();
}

void TutorialService::complete() {
    _prompted = true;
    _pending = false;
    set_flag_once(SettingKey::TutorialSeen, seen());
    state_changed.emit();
}

void TutorialService::skip_as_returning() {
    mark_prompt_answered();
    complete();
}

void TutorialService::set_flag_once(SettingKey key, bool already) {
    // Writing only a change keeps an unchanged flag from scheduling a save.
    SettingsStore* settings = _data.settings();
    if (settings && !already) settings->set_setting(key, Variant(true));
}

}  // namespace qv
