#include "game/services/local_store.h"

#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/io/file_access.h"
#include "platform/io/user_data.h"
#include "platform/scene/scene_tree.h"

// QV_STORE_PASS_SALT, QV_STORE_PASS_SEPARATOR and QV_STORE_PASS_VERSION, from the build settings.
#include "game/services/local_store_pass.h"

namespace qv {

namespace {
LocalStore* g_instance = nullptr;
}  // namespace

std::string LocalStore::build_passphrase() {
    return std::string(QV_STORE_PASS_SALT) + QV_STORE_PASS_SEPARATOR + QV_STORE_PASS_VERSION;
}

LocalStore::LocalStore() : LocalStore(Options{}) {}

LocalStore::LocalStore(Options options)
    : Node("LocalStore"),
      _path(options.path.empty() ? user_data_path(FILE_NAME) : std::move(options.path)),
      _passphrase(options.passphrase.empty() ? build_passphrase() : std::move(options.passphrase)),
      _cost(options.cost) {
    g_instance = this;
}

LocalStore::~LocalStore() {
    if (g_instance == this) g_instance = nullptr;
}

LocalStore* LocalStore::get() {
    return g_instance;
}

void LocalStore::_ready() {
    if (!_loaded) _load();
}

void LocalStore::_exit_tree() {
    (void)flush();
}

bool LocalStore::_read_encrypted(const std::string& path) {
    const EncryptedFile::ReadResult r = EncryptedFile::read(path, _passphrase, _cost);
    if (!r.ok() || r.text.empty()) return false;
    ConfigFile parsed;
    if (!parsed.parse(r.text)) {
        log_warning(format_text("%s 内容损坏，已按空配置处理", path));
        _data.clear();
        return false;
    }
    _data = std::move(parsed);
    return true;
}

void LocalStore::_load() {
    _loaded = true;
    _data.clear();
    _main_readable = false;
    const std::string backup = FileAccess::backup_path(_path);
    if (!FileAccess::exists(_path)) {
        // An interrupted replace leaves only the backup; a first launch leaves nothing.
        if (FileAccess::exists(backup) && _read_encrypted(backup))
            log_warning("config.cfg 主档不可用，已回退到 .bak");
        return;
    }
    if (_read_encrypted(_path)) {
        _main_readable = true;
        return;
    }
    if (FileAccess::exists(backup) && _read_encrypted(backup)) {
        log_warning("config.cfg 主档不可用，已回退到 .bak");
        return;
    }
    // A store from before encryption: a plain configuration text, written back sealed at once.
    if (std::optional<std::string> plain = FileAccess::read_text(_path);
        plain && !EncryptedFile::looks_sealed(*plain)) {
        ConfigFile parsed;
        if (parsed.parse(*plain) && !parsed.empty()) {
            _data = std::move(parsed);
            _dirty = true;
            _main_readable = true;  // a readable old file: it becomes the backup
            (void)flush();
            return;
        }
    }
    _data.clear();
    log_warning("config.cfg 无法读取，已按空配置重建");
}

Variant LocalStore::get_value(std::string_view section, std::string_view key, const Variant& fallback) {
    if (!_loaded) _load();
    return _data.get_value(section, key, fallback);
}

void LocalStore::set_value(std::string_view section, std::string_view key, Variant value, bool save_now) {
    if (!_loaded) _load();
    if (_data.has_section_key(section, key) && _data.get_value(section, key) == value) return;
    _data.set_value(section, key, std::move(value));
    _dirty = true;
    if (save_now) _request_flush();
}

void LocalStore::erase_section(std::string_view section) {
    if (!_loaded) _load();
    if (!_data.has_section(section)) return;
    _data.erase_section(section);
    _dirty = true;
    _request_flush();
}

bool LocalStore::flush() {
    if (!_loaded) _load();
    if (!_dirty) return true;
    const std::optional<std::string> sealed = EncryptedFile::seal(_data.encode_to_text(), _passphrase, _cost);
    if (!sealed) {
        log_error(format_text("config.cfg 写入失败：%s", "out of memory"));
        return false;
    }
    // A main file we could not read is never turned into the backup: the good backup stays.
    const bool keep_backup = _main_readable;
    const ReplaceResult r = FileAccess::replace(_path, *sealed, keep_backup);
    if (r.status == ReplaceResult::Status::WriteFailed) {
        log_error(format_text("config.cfg 写入失败：%s", r.error));
        return false;
    }
    if (r.backup_failed) log_warning(format_text("%s 备份失败，继续覆盖写", _path));
    if (r.status == ReplaceResult::Status::ReplaceFailed) {
        log_error(format_text("%s 原子替换失败，原文件保持不变", _path));
        return false;
    }
    _dirty = false;
    _flush_retries = 0;
    _main_readable = true;
    return true;
}

void LocalStore::_request_flush() {
    if (_flush_queued) return;
    _flush_queued = true;
    if (!SceneTree::current()) {
        _flush_later();  // no frame loop to batch on
        return;
    }
    after(FLUSH_DELAY, [this] { _flush_later(); });
}

void LocalStore::_flush_later() {
    _flush_queued = false;
    if (flush() || _flush_retries >= FLUSH_RETRY_MAX) return;
    ++_flush_retries;
    if (SceneTree::current()) after(RETRY_DELAY, [this] { (void)flush(); });
}

}  // namespace qv
