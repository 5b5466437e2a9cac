/*
 * Runs GameData against an in-memory file system, with the environment, the date, the theme
 * colours and the window calls supplied by the test. Without a scene tree a save is written at
 * once; with one it is deferred and lands after enough stepped time, on a worker thread if asked.
 * Tests that check persistence build a service, change it, destroy it and build another over the
 * same files. The groups run from the catalogue through selection, settings and window fitting to
 * records, damaged saves, retries and achievements.
 */
#include "game/services/game_data.h"
#include "game/data/lane_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <thread>

#include "game/data/chart_sanitiser.h"
#include "game/data/settings_table.h"
#include "platform/core/log.h"
#include "platform/io/config_file.h"
#include "platform/io/file_access.h"
#include "platform/scene/scene_tree.h"
#include "support/memory_file_system.h"
#include "support/variant_printer.h"

namespace qv {
namespace {

const std::string ROOT = "/res";
const std::string SAVE = "/user/quorvale.cfg";
// Constants in one source file are initialised from top to bottom, so SAVE has to stand above this
// line.
const std::string BAK = SAVE + ".bak";

// `diffs` replaces the whole content of the difficulties object, while `extra` is appended after
// it as top-level members. Without `diffs` the chart has EZ with two notes, and HD and IN with one
// note each.
std::string chart_json(const std::string& extra = "", const std::string& diffs = "") {
    std::string d =
        diffs.empty()
            ? R"("EZ": {"level": 3, "notes": [{"t": 1}, {"t": 2}]}, "HD": {"level": 9, "notes": [{"t": 1}]}, "IN": {"level": 12, "notes": [{"t": 1}]})"
            : diffs;
    return "{\"difficulties\": {" + d + "}" + (extra.empty() ? "" : ", " + extra) + "}";
}

class GameDataTest : public ::testing::Test {
  protected:
    // Has to happen before a service is built, because loading reads the charts and the save
    // through the current file system.
    void SetUp() override { fs.install_as_current(); }

    void put_chart(std::string_view id, const std::string& json) {
        fs.put(ROOT + "/assets/chart/" + std::string(id) + ".json", json);
    }
    void put_all_charts() {
        for (size_t i = 0; i < GameData::SONG_ORDER.size(); ++i)
            put_chart(GameData::SONG_ORDER[i], chart_json("\"title\": \"Song " + std::to_string(i) + "\""));
    }

    // The environment and date callbacks read the fixture's members at each call, so a test can
    // change `env` or `date` while a service is running. An unset variable reads as an empty text.
    GameDataOptions options() {
        GameDataOptions o;
        o.resource_root = ROOT;
        o.save_path = SAVE;
        o.env = [this](std::string_view name) {
            auto it = env.find(std::string(name));
            return it == env.end() ? std::string() : it->second;
        };
        o.today = [this] { return date; };
        // Copied here, unlike the two callbacks, so a test has to set `on_worker` before it calls
        // make().
        o.write_on_worker = on_worker;
        // Knows a single colour name. For any other name it returns nothing, and the service has
        // to fall back to the song's accent.
        o.theme_color = [](std::string_view name) -> std::optional<Color> {
            if (name == "琥珀") return Color::from_html("#FFD166");
            return std::nullopt;
        };
        return o;
    }

    // A started service, with a scene tree when asked (deferred saves need one).
    GameData& make(bool with_tree = false, PlatformApplier applier = {}) {
        // With a tree, ownership moves to the tree, `data_owned` is left empty and the first step
        // brings the service up. Without one the fixture keeps ownership and calls start() itself.
        // `data` points at the service in both cases.
        if (with_tree && !tree) tree = std::make_unique<SceneTree>();
        data_owned = std::make_unique<GameData>(options(), std::move(applier));
        if (with_tree) {
            data = tree->add_service_of(std::move(data_owned));
            tree->step(0.0);
        } else {
            data = data_owned.get();
            data->start();
        }
        return *data;
    }
    // Ends the service but keeps `fs`, so the next make() reads what this one wrote. References
    // from an earlier make() are dangling afterwards, which is why several tests hold theirs in an
    // inner block. The tree is cleared too, so the next make() chooses its mode anew.
    void restart() {
        if (tree) {
            tree.reset();  // the service leaves the tree: a pending save is written
        }
        data_owned.reset();
        data = nullptr;
    }
    // Runs frames until the worker has written everything posted and its results are back.
    void finish_writes() {
        // Steps of zero seconds let the worker's results arrive without moving the save delay
        // forward. The loop is bounded at 20000 waits of at least 1 ms, so a write that does not
        // finish fails the test instead of hanging it. It needs a service made with a tree.
        for (int i = 0; i < 20000 && data->save_file().writing(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            tree->step(0.0);
        }
        ASSERT_FALSE(data->save_file().writing());
    }
    // Reads the file itself and not the service's record, so it shows what has really been
    // written.
    [[nodiscard]] ConfigFile saved() const {
        ConfigFile c;
        EXPECT_TRUE(c.parse(fs.content(SAVE).value_or("")));
        return c;
    }

    // Members are destroyed in reverse order. Because `fs` comes first it goes last, and a save
    // written while the tree or the service is being destroyed still finds its file system. `env`
    // and `date`, which the callbacks read, outlive the service for the same reason.
    test::MemoryFileSystem fs;
    std::map<std::string, std::string> env;
    std::string date = "2026-12-31";
    bool on_worker = false;  // as in the game: saves with a tree are written on the worker
    std::unique_ptr<SceneTree> tree;
    std::unique_ptr<GameData> data_owned;
    GameData* data = nullptr;
};

// A score above zero brings five perfect hits, and no misses means a full combo. result(0)
// therefore has `fc` set but no score and no perfect hits, which lets a test count a play without
// unlocking the clear achievements.
PlayResult result(int64_t score, double acc = 95.0, int64_t miss = 0, int64_t combo = 10) {
    PlayResult r;
    r.score = score;
    r.acc = acc;
    r.perfect = score > 0 ? 5 : 0;
    r.miss = miss;
    r.max_combo = combo;
    r.fc = miss == 0;
    r.rank = "B";
    return r;
}

// ---- catalogue ----

TEST_F(GameDataTest, CatalogueSkipsMissingFilesAndCompletesEntries) {
    // Three of the listed songs get a file and one of those is broken, so two load. A chart that
    // cannot be read or parsed logs its cause first and then the same skip message.
    put_chart("jazz_take_two", chart_json("\"chapter\": \"Neon Rim // the first crossing\""));
    put_chart("dark_winds", chart_json("\"sector\": 9, \"accent\": \"#112233\", \"id\": \"winds\""));
    put_chart("riverline", "{broken");
    LogCapture log;
    GameData& d = make();
    ASSERT_EQ(d.song_count(), 2);
    EXPECT_TRUE(log.contains("跳过缺失谱面：quorvale_drift"));
    EXPECT_TRUE(log.contains("无法读取谱面：assets/chart/quorvale_drift.json"));
    EXPECT_TRUE(log.contains("谱面 JSON 无效：assets/chart/riverline.json"));
    EXPECT_TRUE(log.contains("跳过缺失谱面：riverline"));
    // k counts loaded songs: the first loaded file becomes sector 1 with the first accent.
    EXPECT_EQ(d.song_id(0), "jazz_take_two");
    EXPECT_EQ(d.songs()[0].sector, 1);
    EXPECT_EQ(d.songs()[0].accent, "#00F5D4");
    // The sector name is the part of the chapter before `//`, without the space in front of it.
    EXPECT_EQ(d.song_sector_name_at(0), "Neon Rim");
    EXPECT_EQ(d.sector_label(), "SECTOR 01 · Neon Rim");
    EXPECT_EQ(d.song_id(1), "winds");  // the file's own id wins
    // The number is padded to two digits, so 9 becomes 09. The chart has no chapter, so the name
    // after the dot stays empty.
    EXPECT_EQ(d.sector_label_at(1), "SECTOR 09 · ");
    EXPECT_EQ(d.song_accent(1), *Color::from_html("#112233"));
    EXPECT_EQ(d.song_id(99), "winds");  // clamped
}

TEST_F(GameDataTest, AnOversizedChartIsLeftOutBySize) {
    put_all_charts();
    std::string huge = chart_json("\"title\": \"Huge\"");
    // Trailing spaces are valid JSON, so the size alone can get this chart rejected. The padding
    // equals the limit, and the chart text in front of it takes the total past it.
    huge += std::string(ChartSanitiser::MAX_CHART_BYTES, ' ');
    put_chart("riverline", huge);
    LogCapture log;
    GameData& d = make();
    EXPECT_EQ(d.song_count(), static_cast<int>(GameData::SONG_ORDER.size()) - 1);
    EXPECT_TRUE(log.contains("谱面 assets/chart/riverline.json 过大"));
    EXPECT_TRUE(log.contains("跳过缺失谱面：riverline"));
}

TEST_F(GameDataTest, EmptyCatalogueGivesTheDefaults) {
    LogCapture log;
    GameData& d = make();
    EXPECT_TRUE(log.contains("没有任何可用谱面"));
    EXPECT_EQ(d.song_count(), 0);
    // Without a loaded song the accessors answer with fixed defaults, so callers need no check for
    // an empty catalogue before they ask for an id, a length or a title.
    EXPECT_EQ(d.song_id(), "quorvale_drift");
    EXPECT_EQ(d.difficulty_keys(), (std::vector<std::string>{"EZ", "HD", "IN"}));
    EXPECT_TRUE(d.difficulty_data("EZ").notes.empty());
    EXPECT_EQ(d.sector_label(), "SECTOR 01 · ");
    EXPECT_EQ(d.song_duration(), 91.6);
    EXPECT_EQ(d.song_bpm(), 150);
    EXPECT_EQ(d.song_audio(), "assets/audio/quorvale_drift.ogg");
    EXPECT_EQ(d.song_title(), "menu.brand");
    EXPECT_EQ(d.song_accent(), *Color::from_html("#00F5D4"));
    EXPECT_EQ(d.selected_difficulty(), "EZ");
    int changes = 0;
    d.song_changed.connect_unowned([&](int) { ++changes; });
    // There is no song count to wrap the index into, so the call has to return before it selects
    // or signals anything.
    d.select_song(3);
    EXPECT_EQ(changes, 0);
}

TEST_F(GameDataTest, DifficultyAccessors) {
    put_chart(
        "quorvale_drift",
        chart_json(
            "",
            R"("X9": {"level": 7, "name": "extra", "notes": [{"t": 1}]}, "IN": {"level": 12.5, "notes": [{"t": 1}]},
                                "EZ": {"level": 5.9, "notes": [{"t": 1}, {"t": 2}]}, "AT": {"level": 15, "notes": [{"t": 1}]},
                                "fr": {"name": "Épreuve", "notes": [{"t": 1}]}, "ru": {"name": "лёд", "notes": [{"t": 1}]},
                                "ex": {"notes": [{"t": 1}]})"));
    GameData& d = make();
    // EZ and IN are moved to the front in their fixed order, although the file lists X9 first and
    // IN before EZ. The other keys follow in file order.
    EXPECT_EQ(d.difficulty_keys(), (std::vector<std::string>{"EZ", "IN", "X9", "AT", "fr", "ru", "ex"}));
    // The known keys have fixed names, even HD, which this chart lacks. Other keys use the chart's
    // own name in upper case, including accented and Cyrillic letters, or else the key itself in
    // upper case.
    const std::pair<const char*, const char*> names[] = {
        {"EZ", "EASY"},    {"HD", "HARD"}, {"X9", "EXTRA"}, {"AT", "AT"},
        {"fr", "ÉPREUVE"}, {"ru", "ЛЁД"},  {"ex", "EX"},    {"zz", "ZZ"},  // absent: the key itself
    };
    for (const auto& [key, name] : names) EXPECT_EQ(d.difficulty_name(key), name) << key;
    // Stars for EZ, HD and IN do not follow the division that X9 shows. EZ at 5.9 would give
    // ceil(5.9 / 3) = 2 and IN at 12.5 would give 5, but 1 and 4 are expected. AT at 15 gives 15 /
    // 3 = 5.
    EXPECT_EQ(d.difficulty_stars("EZ"), 1);
    EXPECT_EQ(d.difficulty_stars("IN"), 4);
    EXPECT_EQ(d.difficulty_stars("AT"), 5);
    EXPECT_EQ(d.difficulty_stars("X9"), 3);  // ceil(7 / 3)
    EXPECT_EQ(d.difficulty_stars("HD"), 2);  // absent: level 0
    EXPECT_EQ(d.difficulty_stars_text("IN"), "★★★★☆");
    EXPECT_EQ(d.difficulty_level("HD"), 0.0);
    EXPECT_EQ(d.difficulty_note_count("EZ"), 2);
    EXPECT_EQ(d.difficulty_note_count("HD"), 0);
    // Compares addresses, so a change that returns a copy of the notes fails here even when the
    // content is equal.
    EXPECT_EQ(&d.difficulty_data("IN"), d.chart().difficulty("IN"));  // shared, not a copy
}

TEST_F(GameDataTest, TiersSplitTwentyFiveSongs) {
    put_all_charts();
    GameData& d = make();
    ASSERT_EQ(d.song_count(), 25);
    // Each pair of checks sits on a boundary. The 25 songs split into 5, 7, 7 and 6: indices 0 to
    // 4, 5 to 11, 12 to 18, and 19 to 24. An index past the end takes the last tier.
    EXPECT_EQ(d.tier_key(4), "tier.beginner");
    EXPECT_EQ(d.tier_key(5), "tier.intermediate");
    EXPECT_EQ(d.tier_key(11), "tier.intermediate");
    EXPECT_EQ(d.tier_key(12), "tier.advanced");
    EXPECT_EQ(d.tier_key(18), "tier.advanced");
    EXPECT_EQ(d.tier_key(19), "tier.expert");
    EXPECT_EQ(d.tier_key(99), "tier.expert");
}

// ---- selection ----

TEST_F(GameDataTest, SelectionWrapsWritesSettingsDirectlyAndSignals) {
    put_chart("quorvale_drift", chart_json());
    // This song has HD alone, which forces a change of difficulty when it is selected after IN.
    put_chart("jazz_take_two", chart_json("", R"("HD": {"notes": [{"t": 1}]})"));
    put_chart("dark_winds", chart_json());
    GameData& d = make();
    // Chosen before the listeners are connected, so the counters below see the song changes alone.
    d.select_difficulty("IN");
    std::vector<int> changes;
    int settings_signals = 0;
    d.song_changed.connect_unowned([&](int i) { changes.push_back(i); });
    d.settings_changed.connect_unowned([&](SettingKey) { ++settings_signals; });
    // With three songs the index wraps both ways: -1 becomes 2, and 3 becomes 0.
    d.select_song(-1);
    EXPECT_EQ(d.selected_song(), 2);
    d.select_song(3);
    EXPECT_EQ(d.selected_song(), 0);
    d.select_song(0);  // the current song again: nothing
    EXPECT_EQ(changes, (std::vector<int>{2, 0}));
    d.select_song_offset(1);
    EXPECT_EQ(d.song_id(), "jazz_take_two");
    EXPECT_EQ(d.selected_difficulty(), "HD");  // the chart lacks "IN"
    EXPECT_EQ(d.stored_settings().get("difficulty", {}), Variant("HD"));
    EXPECT_EQ(d.stored_settings().get("song_id", {}), Variant("jazz_take_two"));
    // The song and the difficulty that replaced IN went into the stored record without
    // settings_changed. A listener that follows the selection has to use song_changed.
    EXPECT_EQ(settings_signals, 0);
    d.select_difficulty("EZ");  // absent here: nothing
    EXPECT_EQ(d.selected_difficulty(), "HD");
}

TEST_F(GameDataTest, SelectingWithoutSaveStillSignalsButRequestsNoSave) {
    put_chart("quorvale_drift", chart_json());
    put_chart("jazz_take_two", chart_json());
    put_chart("dark_winds", chart_json());
    // The tree is needed because save_pending() reports a deferred save, and without a tree saves
    // are written directly.
    GameData& d = make(true);
    std::vector<int> changes;
    d.song_changed.connect_unowned([&](int i) { changes.push_back(i); });
    // The second argument suppresses the save request and nothing else. The later select_song(2)
    // asks for a save again, and that save covers the record as a whole.
    d.select_song(1, false);
    EXPECT_FALSE(d.save_pending());
    EXPECT_EQ(d.stored_settings().get("song_id", {}),
              Variant("jazz_take_two"));  // the record changes all the same
    d.select_song(2);
    EXPECT_TRUE(d.save_pending());
    EXPECT_EQ(changes, (std::vector<int>{1, 2}));
}

TEST_F(GameDataTest, StartPickFollowsSettingsAndEnvironment) {
    put_chart("quorvale_drift", chart_json());
    put_chart("riverline", chart_json("", R"("HD": {"notes": [{"t": 1}]}, "X": {"notes": [{"t": 1}]})"));
    // `note_speed_scale = 2` marks a save whose note speed needs no migration. Other tests include
    // it so that loading does not reset the speed and rewrite the file.
    fs.put(SAVE, "[settings]\nsong_id = \"riverline\"\ndifficulty = \"X\"\nnote_speed_scale = 2\n");
    {
        GameData& d = make();
        EXPECT_EQ(d.song_id(), "riverline");
        EXPECT_EQ(d.selected_difficulty(), "X");
    }
    restart();
    // The environment takes precedence over the save for this start. An unknown id picks the first
    // song and not the stored one, and the stored choice has to survive for the next start.
    env["QV_SONG_ID"] = "nope";
    env["QV_DIFFICULTY"] = "IN";
    GameData& d = make();
    EXPECT_EQ(d.selected_song(), 0);  // unknown id: the first song
    EXPECT_EQ(d.selected_difficulty(), "IN");
    EXPECT_EQ(d.stored_settings().get("song_id", {}), Variant("riverline"));  // not written back
}

// ---- settings ----

TEST_F(GameDataTest, SetSettingStoresAppliesOnlyWhatDependsOnItSavesAndNamesTheSetting) {
    put_chart("quorvale_drift", chart_json());
    std::vector<bool> vsync;
    std::vector<std::string> fonts;
    PlatformApplier a;
    a.set_vsync = [&](bool on) { vsync.push_back(on); };
    bool ui_ready = false;
    // Reads the local flag at each call, so the font is skipped during start and applied once the
    // flag is raised further down.
    a.ui_ready = [&] { return ui_ready; };
    a.apply_ui_font = [&](std::string_view f) { fonts.emplace_back(f); };
    GameData& d = make(true, std::move(a));
    EXPECT_EQ(vsync, (std::vector<bool>{true}));  // applied once at start, font skipped
    EXPECT_TRUE(fonts.empty());
    std::vector<SettingKey> signals;
    d.settings_changed.connect_unowned([&](SettingKey k) { signals.push_back(k); });
    // Sets the cap behind the service's back. If changing the note shape re-applied every setting,
    // the stored frame rate would overwrite 30 and the check below would fail.
    tree->set_max_fps(30);  // as the frame-rate guard would
    ui_ready = true;
    EXPECT_TRUE(d.set_setting(SettingKey::NoteShape, NoteShape::Star));
    EXPECT_EQ(d.settings().note_shape, NoteShape::Star);
    EXPECT_EQ(tree->max_fps(), 30);  // another setting: the guard's cap stays ...
    EXPECT_EQ(vsync.size(), 1u);     // ... and nothing else is re-applied
    EXPECT_TRUE(fonts.empty());
    EXPECT_TRUE(d.set_setting(SettingKey::Fps, 120));
    EXPECT_EQ(tree->max_fps(), 120);  // the stored choice replaces the guard's cap
    EXPECT_TRUE(d.set_setting(SettingKey::UiFont, "Exo 2"));
    EXPECT_EQ(fonts.back(), "Exo 2");
    EXPECT_TRUE(d.set_setting(SettingKey::Difficulty, "HD"));
    EXPECT_EQ(d.selected_difficulty(), "HD");
    // Each accepted write signals once and names its own key, in the order of the calls.
    EXPECT_EQ(signals, (std::vector<SettingKey>{SettingKey::NoteShape, SettingKey::Fps, SettingKey::UiFont,
                                                SettingKey::Difficulty}));
    EXPECT_TRUE(d.save_pending());
    // The delay has not run out after 0.2 s and has after 0.4 s, so all four changes land in one
    // write. Other tests step 0.36 s to get past the same delay in one go.
    tree->step(0.2);
    EXPECT_FALSE(fs.has(SAVE));  // batched
    tree->step(0.2);
    EXPECT_FALSE(d.save_pending());
    const ConfigFile c = saved();
    EXPECT_EQ(c.get_value("settings", "fps"), Variant(120));
    EXPECT_EQ(c.get_value("settings", "note_shape"), Variant("星形"));  // stored as the file's word
    EXPECT_EQ(c.get_section_keys("settings").front(), "assist");
}

TEST_F(GameDataTest, AWriteIsCheckedAgainstItsRow) {
    put_chart("quorvale_drift", chart_json());
    GameData& d = make(true);
    int signals = 0;
    d.settings_changed.connect_unowned([&](SettingKey) { ++signals; });
    struct Refused {
        SettingKey key;
        Variant value;
    };
    // Covers wrong types, numbers that are not finite, and values outside a fixed list of choices.
    // A refused write has to return false, leave the record as it was, send no signal and request
    // no save.
    for (const Refused& r : {Refused{SettingKey::Fps, Variant(75)},    // not one of the caps
                             Refused{SettingKey::Fps, Variant("60")},  // a text for a number
                             Refused{SettingKey::NoteSpeed, Variant("fast")},
                             Refused{SettingKey::NoteSpeed, Variant(std::nan(""))},  // not finite
                             Refused{SettingKey::Bloom, Variant(1)},                 // a number for a truth
                             Refused{SettingKey::FxLevel, Variant(3)},               // past the last choice
                             Refused{SettingKey::FxLevel, Variant("低")},       // the word, not the choice
                             Refused{SettingKey::UiFont, Variant("Michroma")},  // not offered
                             Refused{SettingKey::GuardianState, Variant(2)}}) {
        const Variant before = d.stored_settings().get(SettingsTable::row(r.key).key, {});
        EXPECT_FALSE(d.set_setting(r.key, r.value)) << SettingsTable::row(r.key).key;
        EXPECT_EQ(d.stored_settings().get(SettingsTable::row(r.key).key, {}), before);
    }
    EXPECT_EQ(signals, 0);
    EXPECT_FALSE(d.save_pending());
    // Numbers are clamped into the row's range, as they are when read from the file.
    struct Clamped {
        SettingKey key;
        Variant value;
        Variant stored;
    };
    // A number that is out of range is accepted and clamped, unlike a value that is not among the
    // choices. Fractions are cut and not rounded: 12.9 becomes 12.
    for (const Clamped& c : {Clamped{SettingKey::NoteSpeed, Variant(3.0), Variant(2.0)},
                             Clamped{SettingKey::OffsetMs, Variant(-400), Variant(-150)},
                             Clamped{SettingKey::OffsetMs, Variant(12.9), Variant(12)},
                             Clamped{SettingKey::BgBrightness, Variant(0.1), Variant(0.35)}}) {
        EXPECT_TRUE(d.set_setting(c.key, c.value));
        EXPECT_EQ(d.stored_settings().get(SettingsTable::row(c.key).key, {}), c.stored);
    }
    EXPECT_DOUBLE_EQ(d.note_speed(), 2.0);
    // The last offset written was 12 ms, and the accessor returns seconds: 12 / 1000 = 0.012.
    EXPECT_DOUBLE_EQ(d.timing_offset(), 0.012);
}

TEST_F(GameDataTest, AnExistingSaveReadsIntoTheTypedRecordAndIsWrittenBackByteForByte) {
    // Every key, with the words and numbers a save written before the typed record holds.
    const std::string section =
        "[settings]\nassist = \"严格\"\ngyro_sens = 14\noffset_ms = -35\nmusic_volume = 0.4\nsfx_volume = "
        "0.25\n"
        "hit_sound = false\nfps = 144\nnote_speed = 1.65\nnote_speed_scale = 2\ntutorial_seen = true\n"
        "guardian_state = \"adult\"\nonboard_asked = true\nsong_id = \"riverline\"\ndifficulty = \"IN\"\n"
        "bloom = false\nglass = false\nvsync = false\nfx_level = \"高\"\ntheme_color = \"琥珀\"\n"
        "ui_font = \"Exo 2\"\nnote_style = \"极简\"\nnote_shape = \"方形\"\nbg_brightness = 0.7\n"
        "language = \"ja\"\nlanguage_chosen = true\nhaptic = \"轻\"\nonboard_setup_done = true\n"
        "touch_lead_ms = 25\n";
    ConfigFile original;
    ASSERT_TRUE(original.parse(section));
    // Runs the section through the save encoder first, so the comparison at the end is between two
    // encoder outputs and not against the spelling of the literal above.
    ASSERT_TRUE(SaveFile(SAVE).write(SaveFile::encode(*original.section("settings"), {}, {}, 0)));
    const std::string before = fs.content(SAVE).value_or("");
    GameData& d = make();
    const Settings& s = d.settings();
    EXPECT_EQ(s.assist, Assist::Strict);
    EXPECT_EQ(s.gyro_sens, 14);
    EXPECT_EQ(s.offset_ms, -35);
    EXPECT_DOUBLE_EQ(s.music_volume, 0.4);
    EXPECT_DOUBLE_EQ(s.sfx_volume, 0.25);
    EXPECT_FALSE(s.hit_sound);
    EXPECT_EQ(s.fps, 144);
    EXPECT_DOUBLE_EQ(s.note_speed, 1.65);
    EXPECT_TRUE(s.tutorial_seen);
    EXPECT_EQ(s.guardian_state, "adult");
    EXPECT_TRUE(s.onboard_asked);
    // No chart is loaded in this test. The stored song and difficulty still have to stay in the
    // record, because replacing a choice that cannot be found would lose it at the next save.
    EXPECT_EQ(s.song_id, "riverline");
    EXPECT_EQ(s.difficulty, "IN");
    EXPECT_FALSE(s.bloom || s.glass || s.vsync);
    EXPECT_EQ(s.fx_level, EffectLevel::High);
    EXPECT_EQ(s.theme_color, "琥珀");
    EXPECT_FALSE(s.follows_song_theme());
    EXPECT_EQ(s.ui_font, "Exo 2");
    EXPECT_EQ(s.note_style, NoteStyle::Minimal);
    EXPECT_EQ(s.note_shape, NoteShape::Square);
    EXPECT_DOUBLE_EQ(s.bg_brightness, 0.7);
    EXPECT_EQ(s.language, "ja");
    EXPECT_TRUE(s.language_chosen);
    EXPECT_EQ(s.haptic, HapticLevel::Light);
    EXPECT_TRUE(s.onboard_setup_done);
    EXPECT_EQ(s.touch_lead_ms, 25);
    // What the game writes back from its record is the file it read.
    const std::string again = "/user/again.cfg";
    // A key that moved, a number that was spelled differently or a choice word that was not mapped
    // back would each break the byte comparison.
    ASSERT_TRUE(SaveFile(again).write(
        SaveFile::encode(d.stored_settings(), d.best(), d.achievements(), d.total_play_count())));
    EXPECT_EQ(fs.content(again).value_or(""), before);
}

TEST_F(GameDataTest, SavedSettingsAreSanitisedAtTheNextStart) {
    fs.put(
        SAVE,
        "[settings]\nfps = 75\ngyro_sens = 12\noffset_ms = 200.7\nmusic_volume = \"loud\"\nui_font = "
        "\"Michroma\"\n"
        "language = \"ja\"\nlanguage_chosen = false\nnote_speed_scale = 2\nnote_speed = 1.7\nunknown = 1\n");
    GameData& d = make();
    // Loading repairs what set_setting() would refuse. The cap 75 turns into 0, the offset 200.7
    // is clamped to 150, and the text for the volume gives way to 0.82.
    EXPECT_EQ(d.stored_settings().get("fps", {}), Variant(0));
    EXPECT_EQ(d.stored_settings().get("gyro_sens", {}), Variant(10));
    EXPECT_EQ(d.stored_settings().get("offset_ms", {}), Variant(150));
    EXPECT_EQ(d.stored_settings().get("music_volume", {}), Variant(0.82));
    EXPECT_EQ(d.stored_settings().get("ui_font", {}), Variant("Rajdhani"));
    // `ja` is dropped because `language_chosen` is false. The byte-for-byte test keeps the same
    // language with the flag set to true.
    EXPECT_EQ(d.stored_settings().get("language", {}), Variant("zh"));
    EXPECT_EQ(d.note_speed(), 1.7);
    EXPECT_FALSE(d.stored_settings().has("unknown"));  // keys the record does not know are ignored
}

TEST_F(GameDataTest, HandheldDefaultsAndTouchMode) {
    env["QV_FAKE_HANDHELD"] = "1";
    fs.put(SAVE, "[settings]\nbloom = true\nnote_speed_scale = 2\n");
    std::vector<WindowSize> bases;
    int vsync_calls = 0;
    PlatformApplier a;
    a.window_exists = [] { return true; };
    a.set_content_base_size = [&](WindowSize s) { bases.push_back(s); };
    a.set_vsync = [&](bool) { ++vsync_calls; };
    GameData& d = make(false, std::move(a));
    EXPECT_TRUE(d.is_handheld());
    EXPECT_TRUE(d.is_touch_mode());
    // The save's own value wins over the handheld default, which would have turned this effect
    // off. The keys absent from the file, `glass` and `fx_level`, take the handheld values.
    EXPECT_EQ(d.stored_settings().get("bloom", {}), Variant(true));
    EXPECT_EQ(d.stored_settings().get("glass", {}), Variant(false));
    EXPECT_EQ(d.stored_settings().get("fx_level", {}), Variant("低"));
    EXPECT_EQ(d.fx_scale(), 0.55);
    EXPECT_EQ(bases, (std::vector<WindowSize>{GameData::MOBILE_BASE}));
    EXPECT_EQ(vsync_calls, 0);  // left alone in touch mode
    EXPECT_EQ(d.platform_label(), "platform.mobile");
}

TEST_F(GameDataTest, FeelQualityAndAccent) {
    put_chart("quorvale_drift", chart_json("\"accent\": \"#FF0000\""));
    put_chart("jazz_take_two", chart_json("\"accent\": \"not a colour\""));
    GameData& d = make();
    EXPECT_EQ(d.assist_delta(), 0.0);
    // The deltas are in seconds: loose adds 20 ms and strict takes away 15 ms. Standard comes
    // last, so the check also shows that the delta returns to zero.
    const std::pair<Assist, double> assists[] = {
        {Assist::Loose, 0.02}, {Assist::Strict, -0.015}, {Assist::Standard, 0.0}};
    for (const auto& [choice, delta] : assists) {
        d.set_setting(SettingKey::Assist, choice);
        EXPECT_EQ(d.assist_delta(), delta) << static_cast<int>(choice);
    }
    d.set_setting(SettingKey::Assist, Assist::Strict);
    // Strict is set just before, so a refused value that fell back to the default would show up as
    // 0.0 instead of -0.015.
    for (const Variant& other : {Variant("fun"), Variant(5), Variant(true)}) {
        EXPECT_FALSE(d.set_setting(SettingKey::Assist, other)) << other.to_display();
        EXPECT_EQ(d.assist_delta(), -0.015);
    }
    d.set_setting(SettingKey::Assist, Assist::Standard);
    d.set_setting(SettingKey::OffsetMs, -25);
    EXPECT_DOUBLE_EQ(d.timing_offset(), -0.025);
    d.set_setting(SettingKey::NoteSpeed, 5.0);
    EXPECT_EQ(d.note_speed(), 2.0);
    d.set_setting(SettingKey::BgBrightness, 0.0);
    EXPECT_EQ(d.bg_brightness(), 0.35);
    EXPECT_EQ(d.song_accent(0), *Color::from_html("#FF0000"));
    EXPECT_EQ(d.song_accent(1), *Color::from_html("#00F5D4"));  // invalid text
    // A named theme colour replaces the accent of every song, including the one whose own accent
    // is invalid. Choosing 跟随曲目 brings back the colours from the charts.
    d.set_setting(SettingKey::ThemeColor, "琥珀");
    EXPECT_EQ(d.song_accent(0), *Color::from_html("#FFD166"));
    EXPECT_EQ(d.song_accent(1), *Color::from_html("#FFD166"));
    d.set_setting(SettingKey::ThemeColor, "跟随曲目");
    EXPECT_EQ(d.song_accent(0), *Color::from_html("#FF0000"));

    int quality = 0;
    d.session_quality_changed.connect_unowned([&] { ++quality; });
    d.set_setting(SettingKey::FxLevel, EffectLevel::High);
    EXPECT_EQ(d.fx_scale(), 1.35);
    // Overrides the stored effect level and bloom for the running session. The setting itself
    // stays at High, so clearing the override returns the scale from 0.55 to 1.35.
    d.set_session_quality(0.55, false);
    EXPECT_EQ(d.fx_scale(), 0.55);
    EXPECT_FALSE(d.bloom_enabled());
    EXPECT_TRUE(d.auto_degraded());
    d.clear_session_quality();
    EXPECT_EQ(d.fx_scale(), 1.35);
    EXPECT_TRUE(d.bloom_enabled());
    EXPECT_EQ(quality, 2);
    // The automatic reduction belongs to the session and must not reach the file, or a single slow
    // run would lower the quality for good.
    EXPECT_FALSE(saved().has_section_key("settings", "auto_degraded"));
}

// The nine columns lie 0.2 apart from -0.8 to 0.8, so the column is (lane + 0.8) / 0.2, rounded
// and clamped to 0 to 8. Lane 0.1 gives 4.5 and takes column 5, while -0.9 gives -0.5 and stays at
// 0.
TEST(GameDataLanes, LaneKeysAndPositions) {
    EXPECT_EQ(lane_column(-0.9), 0);
    EXPECT_EQ(lane_column(0.1), 5);
    EXPECT_EQ(lane_column(0.0), 4);
    EXPECT_EQ(lane_column(0.8), 8);
    // Halfway between two columns takes the higher one.
    const std::pair<double, int> halves[] = {{-0.7, 1}, {-0.5, 2}, {-0.3, 3}, {-0.1, 4},
                                             {0.3, 6},  {0.5, 7},  {0.7, 8},  {0.9, 8}};
    // These values are exact halves on paper but not as binary fractions, so a plain division can
    // land just below the half. At 0.9 rounding up would give 9, and the clamp brings it back to
    // 8.
    for (const auto& [lane, column] : halves) EXPECT_EQ(lane_column(lane), column) << lane;
    EXPECT_EQ(lane_key_label(-0.8), "A");
    EXPECT_EQ(lane_key_label(0.8), "L");
    EXPECT_EQ(column_lane(12), 0.8);
    EXPECT_EQ(column_lane(-3), -0.8);
    EXPECT_EQ(column_lane(5), 0.2);
    // A key without a lane gives -1, so a caller has to test for it before using the result as an
    // index.
    EXPECT_EQ(key_column('Q'), -1);
    EXPECT_EQ(key_column('D'), 2);
}

TEST_F(GameDataTest, WindowFitting) {
    struct Case {
        std::map<std::string, std::string> env;
        std::vector<std::string> args;
        WindowSize start;
        WindowSize expect;
    };
    // The window shrinks in proportion to fit the screen: 1920 - 16 = 1904 wide, and 1080 * 1904 /
    // 2400 = 856.8, cut to 856. The simulated size accepts `x` or `×`. A size that is unusable, or
    // not a size at all, becomes 1600 x 720, and a valid one still has to fit the screen.
    const Case cases[] = {
        {{}, {}, {2400, 1080}, {1904, 856}},
        {{}, {}, {1280, 720}, {1280, 720}},
        {{{"QV_SIM_SIZE", "1280×720"}}, {"--mobile-layout"}, {800, 600}, {1280, 720}},
        {{{"QV_SIM_SIZE", "300x900"}}, {"--mobile-layout"}, {800, 600}, {1600, 720}},
        {{{"QV_SIM_SIZE", "abc"}}, {"--mobile-layout"}, {800, 600}, {1600, 720}},
        {{{"QV_SIM_SIZE", "2400x1080"}}, {"--mobile-layout"}, {800, 600}, {1904, 856}},
        {{{"QV_ALLOW_BIG_WINDOW", "1"}}, {}, {2400, 1080}, {2400, 1080}},
    };
    for (const Case& c : cases) {
        // Replaces the whole map, so a variable from the previous row cannot carry over.
        env = c.env;
        WindowSize window = c.start;
        std::string title = "Quorvale";
        std::pair<int, int> pos{0, 0};
        PlatformApplier a;
        a.window_size = [&] { return window; };
        a.set_window_size = [&](WindowSize s) { window = s; };
        a.screen_size = [] { return WindowSize{1920, 1080}; };
        a.window_title = [&] { return title; };
        a.set_window_title = [&](std::string_view t) { title = std::string(t); };
        a.set_window_position = [&](int x, int y) { pos = {x, y}; };
        LogCapture log;
        auto o = options();
        o.user_args = c.args;
        // Built directly and not through make(), because the arguments have to be in the options.
        // It is declared after the locals that its callbacks capture, so it is destroyed before
        // them.
        GameData d(o, std::move(a));
        d.start();
        EXPECT_EQ(window, c.expect) << window.width << "x" << window.height;
        if (!c.args.empty()) {
            EXPECT_TRUE(d.is_touch_mode());
            EXPECT_EQ(title, "Quorvale  [DEV 手机排版模拟 · 非电脑版]");
        }
        if (c.env.count("QV_ALLOW_BIG_WINDOW")) {
            // The window keeps its full size and is moved off the desktop instead: -(2400 + 80) =
            // -2480, with 80 above the top edge.
            EXPECT_EQ(pos, (std::pair<int, int>{-2480, -80}));
            EXPECT_TRUE(log.contains("[GameData] 截图窗口已移出可见桌面 pos=(-2480, -80) size=(2400, 1080)"));
        }
    }
}

// The window opened centred for its first size; the simulated size grows it past the screen's edge,
// where Quit and the score would be out of reach.
TEST_F(GameDataTest, ASimulatedWindowIsKeptOnItsScreen) {
    struct Case {
        const char* sim;
        WindowSize screen;
        WindowSize expect_size;
        WindowPlace expect_at;
    };
    // In the first row the window opens at x = 640. 640 + 2400 = 3040 overhangs the 2560 screen by
    // 480, so x becomes 160, while 360 + 1080 = 1440 just fits. In the second row 320 + 1904 -
    // 1920 = 304, so x becomes 16.
    const Case cases[] = {
        {"2400x1080", {2560, 1440}, {2400, 1080}, {160, 360}},
        {"2400x1080", {1920, 1080}, {1904, 856}, {16, 180}},  // shrunk, then moved by what still overhangs
        {"1600x720", {2560, 1440}, {1600, 720}, {640, 360}},  // fits where it is: not moved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sim);
        env = {{"QV_SIM_SIZE", c.sim}};
        WindowSize window{1280, 720};
        // Centred on the screen for 1280 x 720, as the window opens.
        WindowPlace at{(c.screen.width - 1280) / 2, (c.screen.height - 720) / 2};
        PlatformApplier a;
        a.window_size = [&] { return window; };
        a.set_window_size = [&](WindowSize s) { window = s; };
        a.window_position = [&] { return at; };
        // Writes back into the variable that window_position reads, so a later query sees the
        // moved window just as it would on a real desktop.
        a.set_window_position = [&](int x, int y) { at = {x, y}; };
        a.screen_size = [&] { return c.screen; };
        a.screen_position = [] { return WindowPlace{}; };
        auto o = options();
        o.user_args = {"--mobile-layout"};
        GameData d(o, std::move(a));
        d.start();
        EXPECT_EQ(window, c.expect_size) << window.width << "x" << window.height;
        EXPECT_EQ(at, c.expect_at) << at.x << "," << at.y;
    }
}

TEST_F(GameDataTest, MobileLayoutSwitchChangesNothingOnAHandheld) {
    env["QV_FAKE_HANDHELD"] = "1";
    env["QV_SIM_SIZE"] = "1280x720";
    WindowSize window{800, 600};
    std::string title = "Quorvale";
    PlatformApplier a;
    a.window_size = [&] { return window; };
    a.set_window_size = [&](WindowSize s) { window = s; };
    // Smaller than the window on purpose. If the desktop fitting ran on a handheld, the 800 x 600
    // window would shrink and the check would catch it.
    a.screen_size = [] { return WindowSize{640, 480}; };
    a.window_title = [&] { return title; };
    a.set_window_title = [&](std::string_view t) { title = std::string(t); };
    auto o = options();
    o.user_args = {"--mobile-layout"};
    GameData d(o, std::move(a));
    d.start();
    EXPECT_TRUE(d.is_touch_mode());             // as a handheld, not as a simulation
    EXPECT_EQ(window, (WindowSize{800, 600}));  // neither simulated nor shrunk
    EXPECT_EQ(title, "Quorvale");
}

// ---- records and the save file ----

TEST_F(GameDataTest, OnlyBetterScoresReplaceARecord) {
    put_chart("quorvale_drift", chart_json());
    GameData& d = make();
    int progress = 0;
    d.progress_changed.connect_unowned([&] { ++progress; });
    // A score of zero creates no record. An equal score does not replace one either, which the
    // unchanged date shows after `date` has moved on.
    EXPECT_FALSE(d.save_best("EZ", result(0)));
    EXPECT_TRUE(d.best().empty());
    EXPECT_TRUE(d.save_best("EZ", result(1)));
    date = "2027-01-01";
    EXPECT_FALSE(d.save_best("EZ", result(1)));
    EXPECT_EQ(d.best_of("EZ").date, "2026-12-31");
    EXPECT_TRUE(d.save_best("EZ", result(500)));
    EXPECT_EQ(d.best_of("EZ").date, "2027-01-01");
    EXPECT_EQ(progress, 2);
    // Written at once.
    EXPECT_EQ(saved().get_value("best", "quorvale_drift|EZ").dict().get("score", {}), Variant(500));
}

TEST_F(GameDataTest, BestAnyPrefersTheHarderKeyOnEqualScores) {
    put_chart("quorvale_drift", chart_json());
    GameData& d = make();
    EXPECT_EQ(d.song_best_rank(0), "");
    d.save_best("EZ", result(700));
    PlayResult in = result(700);
    // The two records tie at 700, so the differing rank tells which one was returned. The higher
    // 900 under X must not win, as best_any() looks at the standard keys.
    in.rank = "S";
    d.save_best("IN", in);
    d.save_best("X", result(900));  // other keys are not considered
    EXPECT_EQ(d.best_any(0).rank, "S");
    EXPECT_TRUE(d.song_has_record(0));
    // Counts songs with a record and not records, so three saves for one song give 1.
    EXPECT_EQ(d.cleared_song_count(), 1);
}

TEST_F(GameDataTest, SaveRoundTripKeepsEverything) {
    put_chart("quorvale_drift", chart_json());
    put_chart("riverline", chart_json());
    {
        GameData& d = make(true);
        d.set_setting(SettingKey::OffsetMs, -12);
        d.set_setting(SettingKey::Language, "en");
        d.set_setting(SettingKey::LanguageChosen, true);
        d.select_song(1);
        d.select_difficulty("HD");
        PlayResult r = result(987654, 99.5);
        r.ap = true;
        r.rank = "Λ";
        d.save_best("HD", r);
        EXPECT_EQ(d.check_achievements(r, "HD"),
                  (std::vector<std::string>{"first_clear", "first_perfect", "first_fc", "all_perfect"}));
        // A second play that unlocks nothing, so the reloaded play count of 2 can come from
        // counting alone and not from the achievements.
        d.check_achievements(result(0), "HD");
    }
    restart();  // the pending save is written as the service leaves
    // Moves the date before the reload. The record and the achievement then have to show the
    // stored date and not the current one.
    date = "2030-05-05";
    GameData& d = make();
    EXPECT_EQ(d.stored_settings().get("offset_ms", {}), Variant(-12));
    EXPECT_EQ(d.stored_settings().get("language", {}), Variant("en"));
    EXPECT_EQ(d.song_id(), "riverline");
    EXPECT_EQ(d.selected_difficulty(), "HD");
    const BestRecord b = d.best_of("HD");
    EXPECT_EQ(b.score, 987654);
    EXPECT_EQ(b.rank, "Λ");
    EXPECT_EQ(b.date, "2026-12-31");
    EXPECT_TRUE(b.ap);
    EXPECT_EQ(d.total_play_count(), 2);
    EXPECT_EQ(d.achievements().get("first_fc", {}), Variant("2026-12-31"));
    EXPECT_EQ(d.achievement_progress().get("unlocked", {}), Variant(4));
}

TEST_F(GameDataTest, MigrationsMoveBareKeysAndResetTheNoteSpeedOnce) {
    // A bare difficulty key is read as a record of `quorvale_drift`, so EZ collides with a full
    // key and HD moves over. The zero score and the plain number 7 are not usable records and are
    // dropped.
    fs.put(SAVE,
           "[settings]\nnote_speed = 1.8\n[best]\nEZ = {score: 100, acc: 90.0}\n"
           "\"quorvale_drift|EZ\" = {score: 300, acc: 99.0}\nHD = {score: 50, acc: 80.0}\n"
           "\"x|IN\" = {score: 0}\n\"y|IN\" = 7\n");
    put_chart("quorvale_drift", chart_json());
    {
        GameData& d = make();
        EXPECT_EQ(d.best().size(), 2u);
        EXPECT_EQ(d.best_of("EZ").score, 300);  // the record already there wins
        EXPECT_EQ(d.best_of("HD").score, 50);
        EXPECT_EQ(d.best_of("HD").rank, "D");
        // The three are the bare EZ, the full EZ and the bare HD, counted before the merge leaves
        // two.
        EXPECT_EQ(d.total_play_count(), 3);  // no "_meta_plays": the records read
        // The file has no speed scale, so its 1.8 is replaced by the default. The scale is then
        // written to the file, which is what stops the reset from happening again.
        EXPECT_EQ(d.note_speed(), 1.1);
        const ConfigFile c = saved();  // rewritten at once
        EXPECT_FALSE(c.has_section_key("best", "EZ"));
        EXPECT_FALSE(c.has_section_key("best", "HD"));
        EXPECT_EQ(c.get_value("settings", "note_speed_scale"), Variant(2));
        EXPECT_EQ(c.get_value("achievements", "_meta_plays"), Variant(3));
    }
    restart();
    // From now on the speed stays the player's.
    std::string text = *fs.content(SAVE);
    ConfigFile c;
    ASSERT_TRUE(c.parse(text));
    // Stands for the player choosing a new speed after the migration. With the scale marker in the
    // file, the next start must keep 1.6.
    c.set_value("settings", "note_speed", 1.6);
    fs.put(SAVE, c.encode_to_text());
    GameData& d = make();
    EXPECT_EQ(d.note_speed(), 1.6);
}

TEST_F(GameDataTest, DamagedMainFileFallsBackToTheBackupAndNeverBecomesIt) {
    const std::string good = "[settings]\noffset_ms = 42\nnote_speed_scale = 2\n";
    // The three forms of damage are binary noise, a file cut off in the middle of a value, and an
    // empty file. The second still has a readable offset of 1, but the intact backup's 42 has to
    // win.
    const std::string damaged_cases[] = {"\x01\x02\x03\xff binary", "[settings]\noffset_ms = 1\nvsync = tr",
                                         ""};
    for (const std::string& damaged : damaged_cases) {
        SCOPED_TRACE(damaged);
        fs.put(SAVE, damaged);
        fs.put(BAK, good);
        LogCapture log;
        GameData& d = make();
        EXPECT_TRUE(log.contains("主存档损坏，已回退到 .bak"));
        EXPECT_EQ(d.stored_settings().get("offset_ms", {}), Variant(42));
        d.set_setting(SettingKey::OffsetMs, 43);  // written at once without a tree
        EXPECT_EQ(fs.content(BAK), good);         // the damaged file never became the backup
        // The second save replaces a main file that is whole again, so rotating it into the backup
        // is allowed now. The last check wants a backup in which no line had to be skipped.
        d.set_setting(SettingKey::OffsetMs, 44);
        EXPECT_EQ(saved().get_value("settings", "offset_ms"), Variant(44));
        EXPECT_EQ(ConfigFile().parse(*fs.content(BAK)).skipped, 0);
        restart();
    }
}

TEST_F(GameDataTest, PartlyDamagedMainFileWithoutABackupIsSalvaged) {
    // Only the last line is broken and there is no backup, so the settings that can be read are
    // kept instead of starting from the defaults.
    fs.put(SAVE, "[settings]\noffset_ms = 30\nnote_speed_scale = 2\nvsync = fa\x01\n");
    LogCapture log;
    GameData& d = make();
    EXPECT_TRUE(log.contains("部分损坏"));
    EXPECT_EQ(d.stored_settings().get("offset_ms", {}), Variant(30));
    d.set_setting(SettingKey::Haptic, HapticLevel::Light);
    EXPECT_FALSE(fs.has(BAK));  // the damaged file is not kept as a backup
    EXPECT_EQ(saved().get_value("settings", "offset_ms"), Variant(30));
}

TEST_F(GameDataTest, MissingMainFileReadsTheBackupAfterAnInterruptedReplace) {
    // A crash between moving the old file away and putting the new one in place leaves just the
    // backup. This must not be taken for a first start, which would lose the player's settings.
    fs.put(BAK, "[settings]\nhaptic = \"强\"\nnote_speed_scale = 2\n");
    LogCapture log;
    GameData& d = make();
    EXPECT_TRUE(log.contains("主存档损坏，已回退到 .bak"));
    EXPECT_EQ(d.stored_settings().get("haptic", {}), Variant("强"));
}

// Starts that change nothing leave the file alone, so the backup keeps the state before the last change.
TEST_F(GameDataTest, StartsWithoutChangesDoNotRewriteTheSave) {
    put_all_charts();
    {
        GameData& d = make(true);
        d.set_setting(SettingKey::OffsetMs, 7);
        // Two separate writes are needed: this one creates the main file, and the one at restart
        // moves it to the backup. Without both, the comparison below would have nothing to hold on
        // to.
        ASSERT_TRUE(d.save_now());
        d.set_setting(SettingKey::OffsetMs, 8);
    }
    restart();
    const auto main = fs.content(SAVE);
    const auto backup = fs.content(BAK);
    ASSERT_TRUE(main && backup);
    for (int run = 0; run < 3; ++run) {
        // A start reads files, yet this count has to stay the same, so it follows changes to the
        // file system and not reads.
        const int steps = fs.steps();
        make(true);
        // Longer than the save delay, so a save that the start had wrongly requested would be
        // written here and noticed.
        tree->step(1.0);
        restart();
        EXPECT_EQ(fs.steps(), steps) << "run " << run;
    }
    EXPECT_EQ(fs.content(SAVE), main);
    EXPECT_EQ(fs.content(BAK), backup);
}

// As in the game: deferred saves are written on a worker from a snapshot, reported back on the main
// thread, and whatever is still under way at exit lands before the service goes.
TEST_F(GameDataTest, DeferredSavesOnTheWorkerLandAndExitWaitsForThem) {
    put_chart("quorvale_drift", chart_json());
    tree = std::make_unique<SceneTree>();
    GameDataOptions o = options();
    o.write_on_worker = true;
    data = tree->add_service_of(std::make_unique<GameData>(std::move(o)));
    tree->step(0.0);
    data->set_setting(SettingKey::OffsetMs, 21);
    // The delay runs out and a snapshot with 21 goes to the worker. The change to 22 starts a new
    // delay, and the zero-length steps in the loop do not move it forward, so the file holds 21 at
    // first.
    tree->step(0.36);
    data->set_setting(SettingKey::OffsetMs, 22);  // the snapshot already taken keeps 21
    for (int i = 0; i < 2000 && data->save_file().writing(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        tree->step(0.0);
    }
    EXPECT_EQ(saved().get_value("settings", "offset_ms"), Variant(21));
    tree->step(0.36);  // the second deferred save goes to the worker
    restart();         // and the exit waits for it
    EXPECT_EQ(saved().get_value("settings", "offset_ms"), Variant(22));
}

TEST_F(GameDataTest, NoFileStartsFromDefaultsAndWritesNothing) {
    GameData& d = make();
    EXPECT_EQ(d.stored_settings().get("note_speed", {}), Variant(1.1));
    // With no save there is nothing to migrate, and the defaults are not written until something
    // changes.
    EXPECT_FALSE(fs.has(SAVE));
    EXPECT_EQ(d.total_play_count(), 0);
}

TEST_F(GameDataTest, FailedDeferredSavesRetryThreeTimesThenGiveUp) {
    put_chart("quorvale_drift", chart_json());
    GameData& d = make(true);
    LogCapture log;
    fs.die_at_step(fs.steps() + 1);  // every write from now on fails
    d.set_setting(SettingKey::Vsync, false);
    d.set_setting(SettingKey::Fps, 60);  // batched into the same attempt
    // The first attempt and three retries make four, and each step of 0.36 s is long enough for
    // one. The message about giving up must not appear until the fourth has failed.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_TRUE(d.save_pending());
        EXPECT_FALSE(log.contains("存档连续"));
        tree->step(0.36);
    }
    EXPECT_EQ(log.count(LogLevel::Error), 5);  // four failed writes and the give-up
    EXPECT_TRUE(log.contains("存档写入临时文件失败"));
    EXPECT_TRUE(log.contains("存档连续 3 次写入失败，本轮保存已放弃"));
    EXPECT_FALSE(d.save_pending());
    tree->step(1.0);
    EXPECT_EQ(log.count(LogLevel::Error), 5);  // given up: nothing more
    fs.die_at_step(0);
    d.set_setting(SettingKey::Glass, false);
    // Giving up drops the request and not the values. A save encodes the whole record, so this one
    // also carries the vsync and frame rate changes that could not be written before.
    tree->step(0.36);
    EXPECT_FALSE(d.save_pending());
    const ConfigFile c = saved();
    EXPECT_EQ(c.get_value("settings", "vsync"), Variant(false));
    EXPECT_EQ(c.get_value("settings", "fps"), Variant(60));
}

TEST_F(GameDataTest, ARecordWhoseImmediateWriteFailsIsSavedByTheDeferredRetries) {
    put_chart("quorvale_drift", chart_json());
    GameData& d = make(true);
    LogCapture log;
    fs.die_at_step(fs.steps() + 1);
    int progress = 0;
    d.progress_changed.connect_unowned([&] { ++progress; });
    // The result tells whether the score is a new record and not whether it reached the disk. The
    // progress signal is sent as well, so the screen can show the record while the save is being
    // retried.
    EXPECT_TRUE(d.save_best("EZ", result(4321)));
    EXPECT_EQ(progress, 1);
    EXPECT_TRUE(d.save_pending());
    tree->step(0.36);  // the first deferred attempt fails too
    EXPECT_TRUE(d.save_pending());
    fs.die_at_step(0);
    tree->step(0.36);
    EXPECT_FALSE(d.save_pending());
    EXPECT_EQ(saved().get_value("best", "quorvale_drift|EZ").dict().get("score", {}), Variant(4321));
    EXPECT_FALSE(log.contains("存档连续"));
}

// In the game a record's write goes to the worker as well: the end of a play never waits for the disk,
// and a write that does not land there falls back to the deferred save and its retries.
TEST_F(GameDataTest, ARecordIsWrittenOnTheWorkerAndAFailedWriteIsRetried) {
    put_chart("quorvale_drift", chart_json());
    on_worker = true;
    GameData& d = make(true);
    LogCapture log;
    fs.die_at_step(fs.steps() + 1);
    EXPECT_TRUE(d.save_best("EZ", result(4321)));
    EXPECT_EQ(d.best_of("EZ").score, 4321);  // the record counts at once
    EXPECT_FALSE(d.save_pending()) << "the write's failure cannot be known before the worker reports";
    // The failure is known once the worker's result is back on this thread. At that point the
    // service itself requests the deferred save.
    finish_writes();
    EXPECT_TRUE(log.contains("存档写入临时文件失败"));
    EXPECT_TRUE(d.save_pending());
    fs.die_at_step(0);
    tree->step(0.36);  // the deferred retry, again on the worker
    finish_writes();
    EXPECT_FALSE(d.save_pending());
    EXPECT_EQ(saved().get_value("best", "quorvale_drift|EZ").dict().get("score", {}), Variant(4321));
    // Neither the record's write nor the retry may run on the thread that draws the frames.
    EXPECT_FALSE(fs.written_from(std::this_thread::get_id()));
}

// The load-time migration is written off the main thread too, and a quit right after a record waits
// for its write.
TEST_F(GameDataTest, TheMigrationAndARecordJustBeforeAQuitLandFromTheWorker) {
    put_chart("quorvale_drift", chart_json());
    fs.put(SAVE, "[settings]\nnote_speed = 1.7\n");  // from before the speed scale
    on_worker = true;
    GameData& d = make(true);
    // Lets the migration's write finish, so that the file checked next is the migrated one and the
    // later record is a separate write.
    finish_writes();
    EXPECT_EQ(saved().get_value("settings", "note_speed_scale"), Variant(2));
    EXPECT_TRUE(d.save_best("HD", result(777)));
    // Called with no wait for the worker, so the record survives only if destroying the service
    // waits for the write in progress.
    restart();
    EXPECT_EQ(saved().get_value("best", "quorvale_drift|HD").dict().get("score", {}), Variant(777));
    EXPECT_FALSE(fs.written_from(std::this_thread::get_id()));
}

TEST_F(GameDataTest, AchievementsCountPlaysAndUnlockOnce) {
    put_all_charts();
    GameData& d = make(true);
    std::vector<std::string> signalled;
    d.achievement_unlocked.connect_unowned([&](const std::string& id) { signalled.push_back(id); });
    // Each call counts as a play, even with a score of zero. Nine stay silent and the tenth
    // unlocks `plays_10`.
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(d.check_achievements(result(0), "EZ").empty());
    EXPECT_EQ(d.check_achievements(result(0), "EZ"), (std::vector<std::string>{"plays_10"}));
    // Rules that hold for unlocked achievements only: nothing new, still a save request.
    tree->step(1.0);
    EXPECT_FALSE(d.save_pending());
    EXPECT_TRUE(d.check_achievements(result(0), "EZ").empty());
    // Nothing was unlocked, but the play count rose to 11 and has to be saved.
    EXPECT_TRUE(d.save_pending());
    // Three difficulties of one song.
    for (const char* diff : {"EZ", "HD", "IN"}) d.save_best(diff, result(10));
    EXPECT_EQ(d.check_achievements(result(10), "IN"),
              (std::vector<std::string>{"first_clear", "first_perfect", "first_fc", "clear_diff"}));
    // Songs 1 to 4 join song 0, which makes the five cleared songs that `clear_5` needs.
    for (int i = 1; i < 5; ++i) {
        d.select_song(i);
        d.save_best("EZ", result(10));
    }
    // The twelve misses bring `never_give_up`. They also clear the full combo flag, but `first_fc`
    // is already unlocked and is not reported twice.
    auto ids = d.check_achievements(result(10, 95.0, 12), "EZ");
    EXPECT_EQ(ids, (std::vector<std::string>{"clear_5", "never_give_up"}));
    EXPECT_EQ(d.achievement_progress().get("unlocked", {}), Variant(6));
    EXPECT_EQ(d.achievement_progress().get("total", {}), Variant(14));
    // One signal from the tenth play, four from the first clear and two from the last check make
    // seven, while the progress above counts six of them.
    EXPECT_EQ(signalled.size(), 7u);
    // The plays are 9 + 1 + 1 + 1 + 1 = 13. Calls to save_best() do not count as plays.
    EXPECT_EQ(d.total_play_count(), 13);
}

TEST_F(GameDataTest, MelodyCurvesAreReadOnceAndCached) {
    put_chart("quorvale_drift", chart_json());
    fs.put(ROOT + "/assets/chart/_melody/quorvale_drift.json",
           R"({"step": 0.05, "midi": [60, 62, 64, 65, 67, 69, 71, 72, 74, 76]})");
    GameData& d = make();
    // The upper of the two middle notes among the ten, 67 and 69. The mean would be 68.
    EXPECT_EQ(d.melody_center(), 69);
    EXPECT_EQ(d.melody_span(), 76 - 60);
    EXPECT_DOUBLE_EQ(d.melody_lane_at(0.0), -0.8);
    // 0.05 s is one step, so note 62 applies. It lies 2 / 16 of the span above the lowest note,
    // and 2 / 16 * 1.6 = 0.2 moves the lane from -0.8 to -0.6.
    EXPECT_DOUBLE_EQ(d.melody_lane_at(0.05), -0.6);
    EXPECT_EQ(d.melody_midi_at(0.0), 60);
    // No curve gives NaN and not a lane, since 0.0 would be a valid position. This lookup also
    // stores the miss that the end of the test relies on.
    EXPECT_TRUE(std::isnan(d.melody_lane_at(0.0, "riverline")));
    const int steps = fs.steps();
    fs.put(ROOT + "/assets/chart/_melody/riverline.json", R"({"midi": [60, 61, 62, 63, 64, 65, 66, 67]})");
    EXPECT_TRUE(d.melody_curve("riverline").empty());  // the missing file was looked for once
    EXPECT_EQ(fs.steps(), steps);
}

TEST_F(GameDataTest, PlayConfigCarriesThePlaySettings) {
    GameData& d = make(true);
    d.set_setting(SettingKey::Assist, Assist::Strict);
    d.set_setting(SettingKey::OffsetMs, -40);
    d.set_setting(SettingKey::NoteSpeed, 1.6);
    d.set_setting(SettingKey::TouchLeadMs, 25);
    d.set_setting(SettingKey::GyroSens, 14);
    d.set_setting(SettingKey::FxLevel, EffectLevel::Low);
    PlayConfig c = d.play_config();
    EXPECT_EQ(c.assist_delta, -0.015);
    EXPECT_FALSE(c.touch);
    EXPECT_FALSE(c.handheld);
    // The config carries times in seconds, while the settings hold milliseconds: -40 becomes
    // -0.04, and the lead of 25 becomes 0.025 further down.
    EXPECT_DOUBLE_EQ(c.offset, -0.04);
    EXPECT_EQ(c.note_speed, 1.6);
    EXPECT_EQ(c.touch_lead, 0.0);  // the lead applies on a real handheld only
    EXPECT_EQ(c.tilt_threshold, 14.0);
    EXPECT_EQ(c.fx_scale, 0.55);

    // Set while the service is running. play_config() has to ask for the device kind at each call,
    // or the second config would repeat the desktop values.
    env["QV_FAKE_HANDHELD"] = "1";
    c = d.play_config();
    EXPECT_TRUE(c.touch);
    EXPECT_TRUE(c.handheld);
    EXPECT_DOUBLE_EQ(c.touch_lead, 0.025);
}

}  // namespace
}  // namespace qv
