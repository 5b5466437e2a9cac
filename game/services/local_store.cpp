#include "game/services/local_store.h"

#include <chrono>

#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/io/file_access.h"
#include "platform/io/user_data.h"
#include "platform/os/os.h"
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
      _cost(options.cost),
      _write_on_worker(options.write_on_worker),
      _today(options.today ? std::move(options.today) : [] { return OS::local_date_text(); }) {
    g_instance = this;
    // The file's bytes are read here (cheap); only the key derivation runs on the worker, which
    // touches nothing but its own copies.
    std::string sealed;
    for (const std::string& path : {_path, FileAccess::backup_path(_path)}) {
        std::optional<std::string> bytes = FileAccess::read_text(path);
        if (bytes && EncryptedFile::looks_sealed(*bytes)) {
            sealed = std::move(*bytes);
            break;
        }
    }
    _key_job = std::async(
        std::launch::async,
        [sealed = std::move(sealed), pass = _passphrase, cost = _cost]() -> std::optional<SealKey> {
            if (auto key = EncryptedFile::derive_key_for(sealed, pass, cost)) return key;
            return EncryptedFile::derive_key(pass, cost);
        });
}

LocalStore::~LocalStore() {
    if (_key_job.valid()) _key_job.wait();
    if (g_instance == this) g_instance = nullptr;
}

void LocalStore::_await_key() {
    if (!_key_job.valid()) return;
    _key = _key_job.get();
    _key_job = {};
}

LocalStore* LocalStore::get() {
    return g_instance;
}

void LocalStore::_ready() {
    if (_loaded) return;
    // Loading waits for the key; at start nothing needs the values yet, so the frames go on and the
    // load happens once the worker is done (or at the first use, whichever comes first).
    if (_key_ready()) {
        _load();
        return;
    }
    _load_when_key_ready = true;
    set_process(true);
}

bool LocalStore::_key_ready() const {
    return !_key_job.valid() || _key_job.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void LocalStore::_exit_tree() {
    (void)flush();
}

void LocalStore::_process(double) {
    if (_load_when_key_ready && _key_ready()) {
        _load_when_key_ready = false;
        if (!_loaded) _load();
    }
    if (_writer.poll() == 0 && !_writer.busy() && !_load_when_key_ready) set_process(false);
}

bool LocalStore::_read_encrypted(const std::string& path) {
    const std::optional<std::string> bytes = FileAccess::read_text(path);
    if (!bytes) return false;
    _await_key();
    // The cached key opens any file it sealed; another file (a backup from an older run) derives its own.
    const EncryptedFile::ReadResult r = _key && EncryptedFile::matches(*bytes, *_key)
                                            ? EncryptedFile::open_with(*bytes, *_key)
                                            : EncryptedFile::open(*bytes, _passphrase, _cost);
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

void LocalStore::_keep_unusable(const std::string& path) {
    std::optional<std::string> raw = FileAccess::read_text(path);
    if (raw && raw->empty()) return;  // nothing in it to lose
    const std::string kept = FileAccess::keep_damaged(path, raw ? *raw : std::string(), _today());
    if (kept.empty()) {
        _write_blocked = true;
        log_error(format_text("%s 无法读取，也无法另存，本次运行不写入", path));
        return;
    }
    log_warning(format_text("%s 无法读取，原文件另存为 %s", path, kept));
}

void LocalStore::_load() {
    _loaded = true;
    _data.clear();
    _main_readable = false;
    const std::string backup = FileAccess::backup_path(_path);
    // A file this run cannot use may still be readable by another build (another key) or by hand; the
    // writes to come would replace it (the main file at once, the backup at the second write), so each
    // one that was tried and failed is kept beside first.
    if (!FileAccess::exists(_path)) {
        // An interrupted replace leaves only the backup; a first launch leaves nothing.
        if (!FileAccess::exists(backup)) return;
        if (_read_encrypted(backup)) {
            log_warning("config.cfg 主档不可用，已回退到 .bak");
            return;
        }
        _data.clear();
        _keep_unusable(backup);
        return;
    }
    if (_read_encrypted(_path)) {
        _main_readable = true;
        return;
    }
    const bool backup_exists = FileAccess::exists(backup);
    if (backup_exists && _read_encrypted(backup)) {
        log_warning("config.cfg 主档不可用，已回退到 .bak");
        _keep_unusable(_path);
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
            if (backup_exists) _keep_unusable(backup);
            (void)flush();
            return;
        }
    }
    _data.clear();
    log_warning("config.cfg 无法读取，已按空配置重建");
    _keep_unusable(_path);
    if (backup_exists) _keep_unusable(backup);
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
    ++_changes;
    if (save_now) _request_flush();
}

void LocalStore::erase_section(std::string_view section) {
    if (!_loaded) _load();
    if (!_data.has_section(section)) return;
    _data.erase_section(section);
    _dirty = true;
    ++_changes;
    _request_flush();
}

bool LocalStore::flush() {
    if (!_loaded) _load();
    _writer.drain();  // a write under way lands (and reports) first
    if (!_dirty) return true;
    if (_write_blocked) {
        log_error(format_text("config.cfg 写入失败：%s", "an unreadable store could not be kept aside"));
        return false;
    }
    _await_key();
    if (!_key) _key = EncryptedFile::derive_key(_passphrase, _cost);
    if (!_key) {
        log_error(format_text("config.cfg 写入失败：%s", "out of memory"));
        return false;
    }
    const std::optional<std::string> sealed = EncryptedFile::seal_with(_data.encode_to_text(), *_key);
    // A main file we could not read is never turned into the backup: the good backup stays.
    const bool keep_backup = _main_readable;
    const ReplaceResult r = FileAccess::replace(_path, *sealed, keep_backup);
    if (!_report(r)) return false;
    _dirty = false;
    _flush_retries = 0;
    _main_readable = true;
    return true;
}

bool LocalStore::_report(const ReplaceResult& r) {
    if (r.status == ReplaceResult::Status::WriteFailed) {
        log_error(format_text("config.cfg 写入失败：%s", r.error));
        return false;
    }
    if (r.backup_failed) log_warning(format_text("%s 备份失败，继续覆盖写", _path));
    if (r.status == ReplaceResult::Status::ReplaceFailed) {
        log_error(format_text("%s 原子替换失败，原文件保持不变", _path));
        return false;
    }
    return true;
}

void LocalStore::_flush_on_worker(bool retry_allowed) {
    if (!_loaded) _load();
    if (!_dirty) return;
    if (_write_blocked) {
        (void)flush();  // refuses, with the message
        return;
    }
    // The worker gets a snapshot: the text as it is now, and the key (or the job still deriving it).
    std::optional<SealKey> key = _key;
    std::shared_future<std::optional<SealKey>> key_job = _key_job;
    FileWriter::Make make = [text = _data.encode_to_text(), key = std::move(key), key_job, pass = _passphrase,
                             cost = _cost](std::string* message) -> std::optional<std::string> {
        std::optional<SealKey> k = key;
        if (!k && key_job.valid()) k = key_job.get();
        if (!k) k = EncryptedFile::derive_key(pass, cost);
        if (!k) {
            *message = "out of memory";
            return std::nullopt;
        }
        return EncryptedFile::seal_with(text, *k);
    };
    const uint64_t written = _changes;
    _writer.post(_path, std::move(make), _main_readable,
                 [this, written, retry_allowed](const ReplaceResult& r) {
                     if (_report(r)) {
                         _main_readable = true;
                         _flush_retries = 0;
                         if (written == _changes) _dirty = false;
                         return;
                     }
                     if (!retry_allowed || _flush_retries >= FLUSH_RETRY_MAX) return;
                     ++_flush_retries;
                     if (SceneTree::current()) after(RETRY_DELAY, [this] { _flush_on_worker(false); });
                 });
    set_process(true);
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
    if (_write_on_worker && SceneTree::current()) {
        _flush_on_worker(true);
        return;
    }
    if (flush() || _flush_retries >= FLUSH_RETRY_MAX) return;
    ++_flush_retries;
    if (SceneTree::current()) after(RETRY_DELAY, [this] { (void)flush(); });
}

}  // namespace qv
