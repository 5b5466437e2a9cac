#include "game/data/save_file.h"

#include "game/data/difficulty_chart.h"
#include "game/data/value_rules.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/io/checked_text.h"
#include "platform/io/file_access.h"

namespace qv {

namespace {

struct FileState {
    enum class Kind { Missing, Clean, Partial, Unreadable } kind = Kind::Missing;
    ConfigFile config;     // Clean: the content; Partial: what could be read
    std::string raw;       // the bytes as read (empty when they could not be read)
    bool checked = false;  // it carries the check line and passed it
};

// A file counts as clean only when it passed its check (or predates it) and every line was readable:
// a cut or damaged file is worse than its backup.
FileState read_state(const std::string& path) {
    FileState st;
    if (!FileAccess::exists(path)) return st;
    st.kind = FileState::Kind::Unreadable;
    std::optional<std::string> text = FileAccess::read_text(path);
    if (!text) return st;
    st.raw = std::move(*text);
    const CheckedText::Result checked = CheckedText::unwrap(st.raw);
    if (checked.status == CheckedText::Status::Damaged) {
        // What still parses is kept for the case where nothing better exists.
        if (st.config.parse(st.raw) && !st.config.empty()) st.kind = FileState::Kind::Partial;
        return st;
    }
    st.checked = checked.status == CheckedText::Status::Ok;
    const ConfigFile::ParseResult r = st.config.parse(checked.body);
    if (!r) return st;
    // We never write an empty save file, so one is the remains of a failed write.
    st.kind = r.skipped > 0 || st.config.empty() ? FileState::Kind::Partial : FileState::Kind::Clean;
    return st;
}

}  // namespace

bool SaveFile::keep_damaged(const std::string& raw, std::string_view date, std::string* kept) {
    *kept = FileAccess::keep_damaged(_path, raw, date);
    return !kept->empty();
}

std::optional<ConfigFile> SaveFile::read(std::string_view date) {
    _main_trusted = false;
    _write_blocked = false;
    _last_written.clear();
    FileState main = read_state(_path);
    if (main.kind == FileState::Kind::Clean && main.checked) {
        _main_trusted = true;
        _last_written = std::move(main.raw);
        return std::move(main.config);
    }
    FileState backup = read_state(FileAccess::backup_path(_path));
    const bool backup_good = backup.kind == FileState::Kind::Clean;
    if (main.kind == FileState::Kind::Clean && !(backup_good && backup.checked)) {
        // A file from before the check line, alone or beside another such file: trusted as it reads.
        _main_trusted = true;
        _last_written = std::move(main.raw);
        return std::move(main.config);
    }
    if (main.kind == FileState::Kind::Clean) {
        // Every file this version writes is checked, so an unchecked one beside a checked backup did
        // not come from a whole write (a cut at a line end still parses). The backup is the last good
        // state; the main file is kept beside, since the next write replaces it.
        std::string kept;
        if (!keep_damaged(main.raw, date, &kept)) {
            _write_blocked = true;
            log_error(format_text("存档 %s 未通过校验，也无法另存，本次运行不写存档", _path));
        } else {
            log_warning(format_text("存档 %s 未通过校验，原文件另存为 %s", _path, kept));
        }
        log_warning("主存档损坏，已回退到 .bak");
        return std::move(backup.config);
    }
    if (backup_good) {
        log_warning("主存档损坏，已回退到 .bak");
        return std::move(backup.config);
    }
    if (main.kind == FileState::Kind::Missing) return std::nullopt;

    // No good copy anywhere. The file we could not read is never overwritten: it is kept beside.
    std::string kept;
    if (!keep_damaged(main.raw, date, &kept)) {
        _write_blocked = true;
        log_error(format_text("存档 %s 无法读取，也无法另存，本次运行不写存档", _path));
        return main.kind == FileState::Kind::Partial ? std::optional(std::move(main.config)) : std::nullopt;
    }
    if (main.kind == FileState::Kind::Partial) {
        log_warning(format_text("存档 %s 部分损坏，已读取可用的部分，原文件另存为 %s", _path, kept));
        return std::move(main.config);
    }
    log_warning(format_text("存档 %s 无法读取，原文件另存为 %s，从默认设置开始", _path, kept));
    return std::nullopt;
}

bool SaveFile::write(const ConfigFile& config) {
    drain();  // never two writers on one file: a write under way lands first
    if (_write_blocked) {
        log_error(format_text("存档 %s 无法另存，不覆盖写", _path));
        return false;
    }
    std::string text = CheckedText::wrap(config.encode_to_text());
    // Nothing changed since the file was read or last written: leave it, and its backup, alone.
    if (_main_trusted && text == _last_written) return true;
    const ReplaceResult r = FileAccess::replace(_path, text, _main_trusted);
    return report(r, std::move(text));
}

bool SaveFile::report(const ReplaceResult& r, std::string text) {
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
    _last_written = std::move(text);
    return true;
}

void SaveFile::write_later(const ConfigFile& config, std::function<void(bool)> done) {
    if (_write_blocked) {
        log_error(format_text("存档 %s 无法另存，不覆盖写", _path));
        if (done) done(false);
        return;
    }
    std::string text = CheckedText::wrap(config.encode_to_text());
    // The last written bytes only stand for the file once nothing is still on its way to it: a change
    // back to them after another write was posted must be written too.
    if (!writing() && _main_trusted && text == _last_written) {
        if (done) done(true);
        return;
    }
    if (!_writer) _writer = std::make_unique<FileWriter>();
    auto shared = std::make_shared<std::string>(std::move(text));
    _writer->post(
        _path, [shared](std::string*) -> std::optional<std::string> { return *shared; }, _main_trusted,
        [this, shared, done = std::move(done)](const ReplaceResult& r) {
            const bool ok = report(r, *shared);
            if (done) done(ok);
        });
}

int SaveFile::poll() {
    return _writer ? _writer->poll() : 0;
}

void SaveFile::drain() {
    if (_writer) _writer->drain();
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
    for (std::string_view diff : MAIN_DIFFICULTIES) {
        const std::string bare(diff);
        auto it = out.best.find(bare);
        if (it == out.best.end()) continue;
        const std::string key = "quorvale_drift|" + bare;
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
