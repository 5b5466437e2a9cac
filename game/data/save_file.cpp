#include "game/data/save_file.h"

#include "game/data/value_rules.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/io/file_access.h"

namespace qv {

namespace {

// A file counts as read only when every line of it was readable: a truncated or damaged file is
// worse than its backup.
std::optional<ConfigFile> read_clean(const std::string& path, bool* partial) {
    if (!FileAccess::exists(path)) return std::nullopt;
    ConfigFile config;
    const ConfigFile::ParseResult r = config.load(path);
    if (!r) return std::nullopt;
    // We never write an empty save file, so one is the remains of a failed write.
    if (r.skipped > 0 || config.empty()) {
        if (partial) *partial = true;
        return std::nullopt;
    }
    return config;
}

}  // namespace

std::optional<ConfigFile> SaveFile::read() {
    _main_trusted = false;
    bool main_partial = false;
    if (auto main = read_clean(_path, &main_partial)) {
        _main_trusted = true;
        return main;
    }
    if (auto backup = read_clean(FileAccess::backup_path(_path), nullptr)) {
        log_warning("主存档损坏，已回退到 .bak");
        return backup;
    }
    if (main_partial) {
        // No clean copy anywhere: what is left of the main file beats the defaults.
        ConfigFile salvaged;
        (void)salvaged.load(_path);
        log_warning(format_text("存档 %s 部分损坏，已读取可用的部分", _path));
        return salvaged;
    }
    return std::nullopt;
}

bool SaveFile::write(const ConfigFile& config) {
    const ReplaceResult r = FileAccess::replace(_path, config.encode_to_text(), _main_trusted);
    if (r.status == ReplaceResult::Status::WriteFailed) {
        log_error(format_text("存档写入临时文件失败：%s", r.error));
        return false;
    }
    if (r.backup_failed) log_warning("存档备份失败，继续覆盖写");
    if (r.status == ReplaceResult::Status::ReplaceFailed) {
        log_error("存档原子替换失败，原存档保持不变");
        return false;
    }
    _main_trusted = true;
    return true;
}

SaveContents SaveFile::decode(const ConfigFile& config) {
    SaveContents out;
    if (const VariantDict* settings = config.section("settings")) {
        out.settings = *settings;
        out.has_settings_section = true;
    }
    if (const VariantDict* best = config.section("best")) {
        for (size_t i = 0; i < best->size(); ++i)
            if (auto record = BestRecord::from_variant(best->value_at(i)))
                out.best[best->key_at(i)] = *record;
    }
    if (const VariantDict* achievements = config.section("achievements")) out.achievements = *achievements;
    const Variant* plays = out.achievements.find(PLAYS_KEY);
    out.play_count =
        plays ? std::max<int64_t>(to_integer(*plays, 0), 0) : static_cast<int64_t>(out.best.size());
    // Records from before the catalogue had more than one song stand under a bare difficulty key.
    for (const char* bare : {"EZ", "HD", "IN"}) {
        auto it = out.best.find(bare);
        if (it == out.best.end()) continue;
        const std::string key = std::string("quorvale_drift|") + bare;
        if (!out.best.count(key)) out.best[key] = it->second;
        out.best.erase(it);
        out.migrated = true;
    }
    return out;
}

ConfigFile SaveFile::encode(const VariantDict& settings, const std::map<std::string, BestRecord>& best,
                            const VariantDict& achievements, int64_t play_count) {
    ConfigFile config;
    for (size_t i = 0; i < settings.size(); ++i)
        config.set_value("settings", settings.key_at(i), settings.value_at(i));
    for (const auto& [key, record] : best) config.set_value("best", key, record.to_variant());
    for (size_t i = 0; i < achievements.size(); ++i)
        if (achievements.key_at(i) != PLAYS_KEY)
            config.set_value("achievements", achievements.key_at(i), achievements.value_at(i));
    config.set_value("achievements", PLAYS_KEY, play_count);
    return config;
}

}  // namespace qv
