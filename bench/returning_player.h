#pragma once
// A user folder for a returning player: consent given, an adult, the first-run setup done, so a
// benchmarked start goes straight to the menu.
#include <filesystem>
#include <memory>

#include "game/data/game_data_options.h"
#include "game/services/game_data.h"
#include "game/services/local_store.h"
#include "platform/scene/scene_tree.h"

namespace qv {

// Writes the returning player's store and save under `home` (its "quorvale" folder must exist).
inline void seed_returning_player(const std::filesystem::path& home) {
    LocalStore::Options o;
    o.path = (home / "quorvale" / LocalStore::FILE_NAME).string();
    o.write_on_worker = false;
    SceneTree tree;
    auto* store = tree.add_service_of(std::make_unique<LocalStore>(o));
    GameDataOptions g;
    g.resource_root = QV_TEST_RESOURCE_DIR;
    g.save_path = (home / "quorvale" / "quorvale.cfg").string();
    g.env = [](std::string_view) { return std::string(); };
    auto* gd = tree.add_service_of(std::make_unique<GameData>(std::move(g)));
    tree.step(0.0);
    store->set_value("legal", "privacy_consented", Variant("yes"));
    store->set_value("guardian", "age_state", Variant("adult"));
    store->flush();
    gd->settings().set_setting(SettingKey::GuardianState, Variant("adult"));
    gd->settings().set_setting(SettingKey::OnboardSetupDone, Variant(true));
    gd->records().save_now();
}

}  // namespace qv
