// The encrypted store's load on any pair of files as they lie on disk: sealed with the game's
// passphrase, sealed with another one, or plain (a store from before encryption), damaged or not,
// either one missing. No crash, and after two writes nothing is gone: a file whose values the store
// took lives on in them, every other file still stands byte for byte somewhere.
// Input: a mode byte, a split byte, then the text of the main file and of the backup.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/services/local_store.h"
#include "platform/core/log.h"
#include "platform/io/config_file.h"
#include "platform/io/encrypted_file.h"
#include "support/memory_file_system.h"

namespace {

const std::string STORE = "/user/config.cfg";
const std::string BAK = STORE + ".bak";
const std::string PASS = "fuzz passphrase of the store";

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// mode: bits 0-1 the main file's form, 2-3 the backup's (0 plain, 1 sealed, 2 sealed with another
// passphrase, 3 sealed and then cut); bit 4 no main file, bit 5 no backup.
std::string form(const std::string& text, int kind) {
    if (kind == 0) return text;
    std::optional<std::string> sealed =
        qv::EncryptedFile::seal(text, kind == 2 ? "another passphrase" : PASS, qv::KdfCost::minimum());
    if (!sealed) return text;
    if (kind == 3) sealed->resize(sealed->size() - sealed->size() / 3);
    return *sealed;
}

// The values a file holds, when it can be read with the game's passphrase or as plain text.
std::optional<qv::ConfigFile> values_of(const std::string& bytes) {
    std::string text = bytes;
    if (qv::EncryptedFile::looks_sealed(bytes)) {
        const qv::EncryptedFile::ReadResult r = qv::EncryptedFile::open(bytes, PASS, qv::KdfCost::minimum());
        if (!r.ok()) return std::nullopt;
        text = r.text;
    }
    qv::ConfigFile c;
    if (!c.parse(text)) return std::nullopt;
    return c;  // an empty one holds nothing to lose
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    qv::LogCapture quiet;
    const uint8_t mode = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t split = rest.size() * data[1] / 255;
    const bool has_main = !(mode & 16), has_backup = !(mode & 32);
    const std::string main = form(std::string(rest.substr(0, split)), mode & 3);
    const std::string backup = form(std::string(rest.substr(split)), (mode >> 2) & 3);

    qv::test::MemoryFileSystem fs;
    fs.install_as_current();
    if (has_main) fs.put(STORE, main);
    if (has_backup) fs.put(BAK, backup);
    {
        qv::LocalStore store(
            {STORE, PASS, qv::KdfCost::minimum(), false, [] { return std::string("2026-12-31"); }});
        // Which file the store took its values from: each of them must show in what it holds now.
        const auto taken = [&](bool present, const std::string& bytes) {
            if (!present) return false;
            const std::optional<qv::ConfigFile> values = values_of(bytes);
            if (!values) return false;
            for (const std::string& section : values->get_sections())
                for (const std::string& key : values->get_section_keys(section))
                    if (store.get_value(section, key) != values->get_value(section, key)) return false;
            return true;
        };
        const bool main_taken = taken(has_main, main);
        const bool backup_taken = taken(has_backup, backup);
        store.set_value("fuzz", "first", true);
        (void)store.flush();
        store.set_value("fuzz", "second", true);
        (void)store.flush();
        check(store.get_value("fuzz", "second") == qv::Variant(true));  // memory stays authoritative
        if (has_main && !main.empty() && !main_taken) check(fs.holds(main));
        if (has_backup && !backup.empty() && !main_taken && !backup_taken) check(fs.holds(backup));
    }
    return 0;
}
