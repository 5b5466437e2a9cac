#include "game/data/save_file.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/io/checked_text.h"
#include "platform/io/file_access.h"
#include "support/memory_file_system.h"
#include "support/variant_printer.h"

namespace qv {
namespace {

const std::string SAVE = "/user/quorvale.cfg";
const std::string BAK = SAVE + ".bak";
const std::string DATE = "2026-12-31";

// A save as a player builds it up: settings, many records, achievements and the play count.
ConfigFile save_with(int records, int64_t plays) {
    VariantDict settings;
    settings.set("offset_ms", -12);
    settings.set("language", "en");
    settings.set("note_speed", 1.35);
    settings.set("note_speed_scale", 2);
    std::map<std::string, BestRecord> best;
    for (int i = 0; i < records; ++i) {
        BestRecord r;
        r.score = 900000 + i * 37;
        r.acc = 97.5 + i * 0.01;
        r.perfect = 400 + i;
        r.max_combo = 512;
        r.rank = "A";
        r.date = "2026-12-0" + std::to_string(1 + i % 9);
        best["song" + std::to_string(i) + "|HD"] = r;
    }
    VariantDict achievements;
    achievements.set("first_clear", "2026-11-02");
    return SaveFile::encode(settings, best, achievements, plays);
}

class SaveFileTest : public ::testing::Test {
  protected:
    void SetUp() override { fs.install_as_current(); }
    test::MemoryFileSystem fs;
};

// The main file cut at every byte offset, with the backup a whole older save: every cut is either told
// apart and the backup read, or (never) trusted. Nothing is lost, and the backup survives the next write.
TEST_F(SaveFileTest, CutAtEveryOffsetWithAGoodBackupLosesNothing) {
    const ConfigFile older = save_with(12, 30);
    const ConfigFile newer = save_with(13, 31);
    {
        SaveFile writer(SAVE);
        ASSERT_TRUE(writer.write(older));
        ASSERT_TRUE(writer.write(newer));
    }
    const std::string full = *fs.content(SAVE);
    const std::string backup = *fs.content(BAK);
    const SaveContents expected = SaveFile::decode(older);
    int fell_back = 0;
    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        fs.put(SAVE, full.substr(0, cut));
        fs.put(BAK, backup);
        LogCapture log;
        SaveFile save(SAVE);
        const std::optional<ConfigFile> read = save.read(DATE);
        ASSERT_TRUE(read.has_value());
        EXPECT_FALSE(save.main_trusted());
        const SaveContents got = SaveFile::decode(*read);
        EXPECT_EQ(got.best, expected.best);
        EXPECT_EQ(got.play_count, expected.play_count);
        fell_back += log.contains("主存档损坏，已回退到 .bak");
        ASSERT_TRUE(save.write(save_with(14, 32)));
        EXPECT_EQ(fs.content(BAK), backup) << "a cut file was linked over the good backup";
    }
    EXPECT_EQ(fell_back, static_cast<int>(full.size()));
    RecordProperty("cut_points", static_cast<int>(full.size()));
    // The whole file still reads as itself.
    fs.put(SAVE, full);
    SaveFile save(SAVE);
    ASSERT_TRUE(save.read(DATE));
    EXPECT_TRUE(save.main_trusted());
}

TEST_F(SaveFileTest, FilesFromBeforeTheCheckStillLoadAndAreTrusted) {
    const ConfigFile plain = save_with(3, 5);
    fs.put(SAVE, plain.encode_to_text());
    fs.put(BAK, "[settings]\noffset_ms = 1\n");
    SaveFile save(SAVE);
    const auto read = save.read(DATE);
    ASSERT_TRUE(read);
    EXPECT_TRUE(save.main_trusted());
    EXPECT_EQ(SaveFile::decode(*read).best.size(), 3u);
    // The next write adds the check and keeps the old file as the backup.
    ASSERT_TRUE(save.write(save_with(4, 6)));
    EXPECT_EQ(CheckedText::unwrap(*fs.content(SAVE)).status, CheckedText::Status::Ok);
    EXPECT_EQ(fs.content(BAK), plain.encode_to_text());
}

// With no usable backup, a main file we could not read is kept beside before anything replaces it,
// with one warning that names both files.
TEST_F(SaveFileTest, UnreadableMainWithoutABackupIsKeptBeside) {
    const std::string checked = CheckedText::wrap(save_with(5, 9).encode_to_text());
    struct Case {
        const char* what;
        std::string main;
        std::string backup;  // "" for none
        bool salvaged;       // some of the main file is still used
    };
    const Case cases[] = {
        {"NUL byte", std::string("[settings]\noffset_ms = 3\0\0\0", 27), "", false},
        {"binary", "\x01\x02\xff\xfe binary", "", false},
        {"cut checked file", checked.substr(0, checked.size() / 2), "", true},
        {"backup damaged too", checked.substr(0, 40), "\x01\x02", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MemoryFileSystem local;
        local.install_as_current();
        local.put(SAVE, c.main);
        if (!c.backup.empty()) local.put(BAK, c.backup);
        LogCapture log;
        SaveFile save(SAVE);
        const auto read = save.read(DATE);
        EXPECT_EQ(read.has_value(), c.salvaged);
        const std::string kept = SAVE + ".damaged-" + DATE;
        EXPECT_EQ(local.content(kept), c.main);
        EXPECT_EQ(log.count(LogLevel::Warning), 1);
        ASSERT_FALSE(log.entries().empty());
        EXPECT_NE(log.entries().back().message.find(kept), std::string::npos) << log.entries().back().message;
        ASSERT_TRUE(save.write(save_with(1, 1)));
        EXPECT_EQ(local.content(kept), c.main) << "the kept copy was touched";
        if (!c.backup.empty()) {
            EXPECT_EQ(local.content(BAK), c.backup);
        }
        // A second damaged file on the same day gets a name of its own.
        local.put(SAVE, c.main);
        SaveFile again(SAVE);
        (void)again.read(DATE);
        EXPECT_EQ(local.content(kept + "-2"), c.main);
    }
}

// Whether a file's bytes would read as a save: checked and intact, or from before the check.
bool readable(const std::string& bytes) {
    const CheckedText::Result r = CheckedText::unwrap(bytes);
    ConfigFile c;
    return r.status != CheckedText::Status::Damaged && c.parse(r.body) && !c.empty();
}

// Every file this version writes is checked, so an unchecked main file beside a checked backup is the
// remains of a damaged one (a cut at a line end still parses): the backup is read and the main file kept
// beside. Files from before the check read as they always did. After the next write, the main file
// (when it was readable) and the file that was read still stand somewhere; only a backup may give way
// to the good main file it backs up.
TEST_F(SaveFileTest, AnUncheckedMainBesideACheckedBackupIsKeptAsideAndTheBackupRead) {
    const std::string old_plain = save_with(3, 5).encode_to_text();
    const std::string checked = CheckedText::wrap(save_with(12, 30).encode_to_text());
    const std::string body(CheckedText::unwrap(checked).body);
    const std::string cut_at_line = body.substr(0, body.rfind('\n', body.size() / 2) + 1);
    struct Case {
        const char* what;
        std::string main;
        std::string backup;  // "" for none
        bool from_backup;
    };
    const Case cases[] = {
        {"checked file cut at a line end, beside its backup", cut_at_line, checked, true},
        {"old file beside a checked backup", old_plain, checked, true},
        {"old pair", old_plain, save_with(2, 4).encode_to_text(), false},
        {"old file alone", old_plain, "", false},
        {"old file beside a damaged checked backup", old_plain, checked.substr(0, checked.size() - 5), false},
    };
    const std::string kept = SAVE + ".damaged-" + DATE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::MemoryFileSystem local;
        local.install_as_current();
        local.put(SAVE, c.main);
        if (!c.backup.empty()) local.put(BAK, c.backup);
        LogCapture log;
        SaveFile save(SAVE);
        const std::optional<ConfigFile> read = save.read(DATE);
        ASSERT_TRUE(read);
        ConfigFile expected;
        ASSERT_TRUE(expected.parse(CheckedText::unwrap(c.from_backup ? c.backup : c.main).body));
        EXPECT_EQ(SaveFile::decode(*read).best, SaveFile::decode(expected).best);
        EXPECT_EQ(save.main_trusted(), !c.from_backup);
        EXPECT_EQ(log.contains("主存档损坏，已回退到 .bak"), c.from_backup);
        EXPECT_EQ(local.content(kept), c.from_backup ? std::optional(c.main) : std::nullopt);

        ASSERT_TRUE(save.write(save_with(1, 1)));
        for (const std::string& before : {c.main, c.from_backup ? c.backup : c.main}) {
            if (!readable(before)) continue;
            EXPECT_TRUE(local.holds(before)) << "a readable file was overwritten without a copy:\n" << before;
        }
    }
    // When the copy cannot be made, the unchecked main file is never overwritten.
    fs.put(SAVE, old_plain);
    fs.put(BAK, checked);
    fs.fail_step(1);
    LogCapture log;
    SaveFile save(SAVE);
    EXPECT_TRUE(save.read(DATE));
    EXPECT_FALSE(save.write(save_with(1, 1)));
    EXPECT_EQ(fs.content(SAVE), old_plain);
    EXPECT_EQ(fs.content(BAK), checked);
    EXPECT_GE(log.count(LogLevel::Error), 1);
}

TEST_F(SaveFileTest, AFileThatCannotBeKeptIsNeverOverwritten) {
    fs.put(SAVE, std::string("\0\0\0", 3));
    fs.fail_step(1);  // opening the kept copy: the first step that changes anything
    LogCapture log;
    SaveFile save(SAVE);
    EXPECT_FALSE(save.read(DATE));
    EXPECT_FALSE(save.write(save_with(1, 1)));
    EXPECT_EQ(fs.content(SAVE), std::string("\0\0\0", 3));
    EXPECT_GE(log.count(LogLevel::Error), 1);
}

TEST_F(SaveFileTest, UnchangedContentIsNotWrittenAgain) {
    const ConfigFile first = save_with(2, 3);
    {
        SaveFile save(SAVE);
        ASSERT_TRUE(save.write(save_with(1, 1)));
        ASSERT_TRUE(save.write(first));
    }
    const std::string backup = *fs.content(BAK);
    SaveFile save(SAVE);
    ASSERT_TRUE(save.read(DATE));
    const int steps = fs.steps();
    EXPECT_TRUE(save.write(first));
    EXPECT_EQ(fs.steps(), steps) << "an unchanged save was rewritten";
    EXPECT_EQ(fs.content(BAK), backup);
    ASSERT_TRUE(save.write(save_with(2, 4)));
    EXPECT_GT(fs.steps(), steps);
}

// A change back to the bytes last written, posted while another write is still on its way, must still
// be written: otherwise the file ends up with the content in between.
TEST_F(SaveFileTest, AChangeBackWhileAWriteIsUnderWayIsStillWritten) {
    const ConfigFile first = save_with(1, 1);
    SaveFile save(SAVE);
    ASSERT_TRUE(save.write(first));
    bool between_landed = false, back_landed = false;
    save.write_later(save_with(1, 2), [&](bool ok) { between_landed = ok; });
    save.write_later(first, [&](bool ok) { back_landed = ok; });  // before the first one is polled
    save.drain();
    EXPECT_TRUE(between_landed);
    EXPECT_TRUE(back_landed);
    SaveFile reread(SAVE);
    const std::optional<ConfigFile> on_disk = reread.read(DATE);
    ASSERT_TRUE(on_disk);
    EXPECT_EQ(on_disk->get_value("achievements", SaveFile::PLAYS_KEY), Variant(1));
}

TEST(CheckedText, RoundTripsAndRefusesEveryAlteration) {
    const std::string body = "[settings]\nfps = 60\n";
    const std::string text = CheckedText::wrap(body);
    const CheckedText::Result ok = CheckedText::unwrap(text);
    EXPECT_EQ(ok.status, CheckedText::Status::Ok);
    EXPECT_EQ(ok.body, body);
    EXPECT_EQ(CheckedText::unwrap(body).status, CheckedText::Status::Unchecked);
    EXPECT_EQ(CheckedText::unwrap("").status, CheckedText::Status::Unchecked);
    for (size_t i = 0; i < text.size(); ++i) {
        std::string flipped = text;
        flipped[i] = static_cast<char>(flipped[i] ^ 0x04);
        const auto status = CheckedText::unwrap(flipped).status;
        // Flipping the first line's bytes makes it an unchecked text (which then parses as a comment-less
        // body or not at all); anywhere else the check fails.
        if (i >= 10) {
            EXPECT_EQ(status, CheckedText::Status::Damaged) << i;
        }
    }
    std::string longer = text + "x = 1\n";
    EXPECT_EQ(CheckedText::unwrap(longer).status, CheckedText::Status::Damaged);
}

}  // namespace
}  // namespace qv
