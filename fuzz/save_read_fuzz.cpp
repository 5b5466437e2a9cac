// The save file's reading of a main file and its backup as they lie on disk: the check line's grading
// (cut, altered, unchecked), the fallback to the backup and the copies kept beside. Any two files give
// no crash, and after two writes nothing that could be read is gone: the file the save was read from
// lives on in the new content, every other readable file still stands byte for byte somewhere.
// Input: a mode byte, a split byte, then the bytes of the main file and of the backup.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/data/save_file.h"
#include "platform/core/log.h"
#include "platform/io/checked_text.h"
#include "support/memory_file_system.h"

namespace {

const std::string SAVE = "/user/quorvale.cfg";
const std::string BAK = SAVE + ".bak";

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// A file that reads as a whole save: intact behind its check line, or from before the check.
bool readable(const std::string& bytes) {
    const qv::CheckedText::Result r = qv::CheckedText::unwrap(bytes);
    if (r.status == qv::CheckedText::Status::Damaged) return false;
    qv::ConfigFile c;
    const qv::ConfigFile::ParseResult p = c.parse(r.body);
    return p && p.skipped == 0 && !c.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    qv::LogCapture quiet;
    const uint8_t mode = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t split = rest.size() * data[1] / 255;
    std::string main(rest.substr(0, split)), backup(rest.substr(split));
    // The check line is a 64-bit sum nobody guesses: wrapping lets the checked paths see any body.
    if (mode & 1) main = qv::CheckedText::wrap(main);
    if (mode & 2) backup = qv::CheckedText::wrap(backup);
    for (const std::string* text : {&main, &backup}) {
        const qv::CheckedText::Result r = qv::CheckedText::unwrap(*text);
        if (r.status == qv::CheckedText::Status::Ok) check(qv::CheckedText::wrap(r.body) == *text);
    }
    if (mode & 1) check(qv::CheckedText::unwrap(main).status == qv::CheckedText::Status::Ok);

    qv::test::MemoryFileSystem fs;
    fs.install_as_current();
    if (!(mode & 4)) fs.put(SAVE, main);
    if (!(mode & 8)) fs.put(BAK, backup);
    qv::SaveFile save(SAVE);
    const std::optional<qv::ConfigFile> read = save.read("2026-12-31");
    const qv::SaveContents contents = read ? qv::SaveFile::decode(*read) : qv::SaveContents{};
    // Which file was read (compared as text: a "nan" value is never equal to itself).
    const auto read_from = [&](const std::string& bytes) {
        qv::ConfigFile c;
        return read && c.parse(qv::CheckedText::unwrap(bytes).body) &&
               c.encode_to_text() == read->encode_to_text();
    };
    const bool main_carried = !(mode & 4) && (save.main_trusted() || read_from(main));
    const bool backup_carried = !(mode & 8) && read_from(backup);

    qv::ConfigFile next = qv::SaveFile::encode(contents.settings, contents.best, contents.achievements,
                                               contents.play_count + 1);
    const bool first = save.write(next);
    next.set_value("achievements", qv::SaveFile::PLAYS_KEY, contents.play_count + 2);
    const bool second = save.write(next);
    check(first == second);
    if (!(mode & 4) && readable(main) && !main_carried) check(fs.holds(main));
    if (!(mode & 8) && readable(backup) && !main_carried && !backup_carried) check(fs.holds(backup));
    // A write that did not land left the main file as it was.
    if (!first && !(mode & 4)) check(fs.content(SAVE) == main);
    return 0;
}
