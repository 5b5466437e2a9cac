#pragma once
// LocalStore: a small sectioned key/value store kept apart from the save file (privacy consent, age
// state, guide flags). Its file "config.cfg" is sealed with a passphrase that is built into the game,
// which makes the file tamper-resistant, not secret. Writes are debounced, go through the crash-safe
// replace and keep the previous good file as "config.cfg.bak". A store file it cannot read is kept
// beside as "<name>.damaged-<date>" before anything may overwrite it.
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/variant.h"
#include "platform/io/config_file.h"
#include "platform/io/encrypted_file.h"
#include "platform/io/file_writer.h"
#include "platform/scene/node.h"

namespace qv {

class LocalStore : public Node {
  public:
    static constexpr const char* FILE_NAME = "config.cfg";
    static constexpr double FLUSH_DELAY = 0.25;
    static constexpr double RETRY_DELAY = 1.0;
    static constexpr int FLUSH_RETRY_MAX = 3;

    struct Options {
        std::string path;        // empty: "config.cfg" in the user data folder
        std::string passphrase;  // empty: the build's passphrase
        KdfCost cost = KdfCost::interactive();
        bool write_on_worker = true;         // false: deferred flushes write on the calling thread
        std::function<std::string()> today;  // "YYYY-MM-DD", names a kept unreadable file; empty: the clock
    };

    LocalStore();
    explicit LocalStore(Options options);
    ~LocalStore() override;
    [[nodiscard]] const char* class_name() const override { return "LocalStore"; }
    [[nodiscard]] static LocalStore* get();  // the live service, or null

    [[nodiscard]] Variant get_value(std::string_view section, std::string_view key,
                                    const Variant& fallback = {});
    void set_value(std::string_view section, std::string_view key, Variant value, bool save_now = true);
    void erase_section(std::string_view section);
    bool flush();  // writes now when dirty; true when there was nothing to write or it landed
    [[nodiscard]] bool writing() const { return _writer.busy(); }  // a deferred write is under way

    [[nodiscard]] bool loaded() const { return _loaded; }
    [[nodiscard]] bool dirty() const { return _dirty; }
    [[nodiscard]] bool flush_queued() const { return _flush_queued; }
    [[nodiscard]] int flush_retries() const { return _flush_retries; }
    [[nodiscard]] const std::string& path() const { return _path; }
    [[nodiscard]] static std::string build_passphrase();  // the three build-time pieces joined

  protected:
    void _ready() override;
    void _exit_tree() override;
    void _process(double delta) override;

  private:
    void _load();
    bool _read_encrypted(const std::string& path);
    void _keep_unusable(const std::string& path);
    void _await_key();
    [[nodiscard]] bool _key_ready() const;
    void _request_flush();
    void _flush_later();
    void _flush_on_worker(bool retry_allowed);
    bool _report(const ReplaceResult& r);  // logs a failed write; true when it landed

    std::string _path;
    std::string _passphrase;
    KdfCost _cost;
    // The key is derived once per run, on a worker started with the service, from the salt of the
    // file on disk (a fresh one on a first launch). Every write reuses it and so keeps the salt.
    std::shared_future<std::optional<SealKey>> _key_job;
    std::optional<SealKey> _key;
    ConfigFile _data;
    bool _loaded = false;
    bool _dirty = false;
    bool _flush_queued = false;
    int _flush_retries = 0;
    bool _write_on_worker = true;
    bool _load_when_key_ready = false;  // the service started before the key: load a frame later
    uint64_t _changes = 0;  // counts changes, so a finished write knows whether it wrote the latest
    FileWriter _writer;
    bool _main_readable = false;  // the main file is one we could read (or wrote): it may become the backup
    // A file this run could not use (another key, damaged) is kept beside before a write may replace it;
    // when that copy failed, nothing is written this run.
    bool _write_blocked = false;
    std::function<std::string()> _today;
};

}  // namespace qv
