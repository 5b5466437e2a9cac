/*
 * Holds the loaded charts, the settings, the best scores and the achievements, and stores and
 * announces changes to them. Settings exist twice: _settings is the keyed record that goes to
 * disk, _typed the parsed copy the getters read, and each setter has to update both. Saving goes
 * through request_save, which batches changes behind a delay, or through write_save, which starts
 * a write at once, on a worker if the options ask for it. Accessors stay usable with an empty
 * catalogue by falling back to static empty charts and default values.
 */
#include "game/services/game_data.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "game/data/chart_sanitiser.h"
#include "game/data/lane_math.h"
#include "game/data/result_format.h"
#include "game/data/settings_table.h"
#include "game/data/value_rules.h"
#include "game/data/window_fit.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/io/file_access.h"
#include "platform/io/resources.h"
#include "platform/io/user_data.h"
#include "platform/scene/scene_tree.h"
#include "platform/text/text_case.h"

namespace qv {

namespace {

GameData* g_instance = nullptr;

// Static, so that accessors returning a reference have a valid object to refer to when no song is
// loaded. empty_difficulty does the same for a difficulty the chart lacks.
const SongChart& empty_chart() {
    static const SongChart empty;
    return empty;
}

const DifficultyChart& empty_difficulty() {
    static const DifficultyChart empty;
    return empty;
}

// Gives the text before the separator, or all of it without one: "Dawn // first light" becomes
// "Dawn".
std::string chapter_head(const std::optional<std::string>& chapter) {
    if (!chapter) return {};
    const size_t cut = chapter->find(" // ");
    return cut == std::string::npos ? *chapter : chapter->substr(0, cut);
}

}  // namespace

// Members are initialised in the order the class declares them, whatever the order here. _typed
// reads _settings, so _settings has to be declared first.
GameData::GameData(GameDataOptions options, PlatformApplier applier)
    : Node("GameData"),
      _options(std::move(options)),
      _applier(std::move(applier)),
      _settings(SettingsTable::defaults()),
      _typed(SettingsTable::read(_settings)),
      _save(_options.save_path.empty() ? user_data_path(SaveFile::FILE_NAME) : _options.save_path) {
    g_instance = this;
}

GameData::~GameData() {
    // A newer instance may have taken over the pointer, and an older one going away must not clear
    // it.
    if (g_instance == this) g_instance = nullptr;
}

GameData* GameData::get() {
    return g_instance;
}

void GameData::_ready() {
    start();
}

void GameData::_exit_tree() {
    _save.drain();  // a save under way lands first
    if (!_save_pending) return;
    // A request still waiting for its delay is written now, as no later frame can be counted on.
    // With the flag cleared, a timer that fires after all finds nothing to do in
    // run_deferred_save.
    _save_pending = false;
    (void)save_now();
}

// Switches itself off when poll returns 0 and no write is under way, so idle frames cost nothing;
// write_save switches it on again.
void GameData::_process(double) {
    if (_save.poll() == 0 && !_save.writing()) set_process(false);
}

void GameData::start() {
    // _ready calls start as well, so after an explicit start the second call must not reload the
    // save over changes made since.
    if (_started) return;
    _started = true;
    _simulate_touch = false;
    // Settled before the steps below, because fit_window branches on it.
    if (!is_handheld())
        _simulate_touch = std::find(_options.user_args.begin(), _options.user_args.end(),
                                    "--mobile-layout") != _options.user_args.end();
    // The save comes before the catalogue: pick_start_selection looks for the saved song and
    // difficulty, which it takes from _typed.
    load_save();
    load_catalogue();
    apply_settings();
    fit_window();
}

// ---- catalogue -------------------------------------------------------------------------------------

std::optional<std::string> GameData::read_resource(std::string_view path) const {
    // Tests point the root at a fake file system; the game reads the packaged resources.
    if (_options.resource_root.empty()) return Resources::read_text(path);
    return FileAccess::read_text(_options.resource_root + "/" + std::string(path));
}

// Asks the file system for the size without opening the file. A path that does not resolve or a
// size that cannot be read counts as not oversized, so load_catalogue goes on to the read and
// reports the failure there. A file of exactly MAX_CHART_BYTES is accepted.
bool GameData::is_oversized_chart(std::string_view path) const {
    const std::optional<std::string> file =
        _options.resource_root.empty() ? Resources::path_of(path)
                                       : std::optional(_options.resource_root + "/" + std::string(path));
    if (!file) return false;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(*file, ec);
    if (ec || size <= ChartSanitiser::MAX_CHART_BYTES) return false;
    log_warning(format_text("谱面 %s 过大（%d 字节，上限 %d），已跳过", path, static_cast<int64_t>(size),
                            static_cast<int64_t>(ChartSanitiser::MAX_CHART_BYTES)));
    return true;
}

// Rebuilds the list in SONG_ORDER. A song that cannot be loaded is left out, so a song index is a
// position among the loaded songs and not in SONG_ORDER.
void GameData::load_catalogue() {
    _songs.clear();
    for (std::string_view id : SONG_ORDER) {
        const std::string path = std::string(CHART_DIR) + std::string(id) + ".json";
        std::optional<SongChart> chart;
        if (is_oversized_chart(path)) {
            // Refused before reading: a huge file must not cost start-up time or memory.
        } else if (std::optional<std::string> text = read_resource(path)) {
            chart = ChartSanitiser::read(*text, path);
        } else {
            log_error(format_text("无法读取谱面：%s", path));
        }
        // Oversized and unreadable charts both end up here, so each leaves two log lines: the
        // reason above and this one with the id.
        if (!chart) {
            log_warning(format_text("跳过缺失谱面：%s", id));
            continue;
        }
        // Counts the songs loaded so far, which sets the defaults below. If the second id is
        // skipped, the third gets k = 1 and, without a sector of its own, sector 2. The accents
        // start over when the list is used up.
        const size_t k = _songs.size();
        if (!chart->id) chart->id = std::string(id);
        if (!chart->accent) chart->accent = std::string(FALLBACK_ACCENTS[k % FALLBACK_ACCENTS.size()]);
        if (!chart->sector) chart->sector = static_cast<int>(k) + 1;
        if (!chart->sector_name) chart->sector_name = chapter_head(chart->chapter);
        _songs.push_back(std::move(*chart));
    }
    _selected_song = 0;
    // Set before the check for an empty list, so that a difficulty is selected even when there are
    // no songs.
    _selected_difficulty = "EZ";
    if (_songs.empty()) {
        log_error("没有任何可用谱面");
        return;
    }
    pick_start_selection();
}

// An environment value goes before the saved one, and an id that is not in the catalogue leaves
// the first song selected. Nothing is written back to the settings here, so an override alone does
// not change the saved choice.
void GameData::pick_start_selection() {
    std::string wanted = _typed.song_id;
    if (const std::string env = _options.env ? _options.env("QV_SONG_ID") : ""; !env.empty()) wanted = env;
    _selected_song = 0;
    for (size_t i = 0; i < _songs.size(); ++i) {
        if (_songs[i].id == wanted) {
            _selected_song = static_cast<int>(i);
            break;
        }
    }
    std::string diff = _typed.difficulty;
    if (const std::string env = _options.env ? _options.env("QV_DIFFICULTY") : ""; !env.empty()) diff = env;
    // Uses the song chosen above, so the song has to be settled first. front() needs at least one
    // key: a loaded chart must have a difficulty.
    if (!chart().difficulty(diff)) diff = difficulty_keys().front();
    _selected_difficulty = diff;
}

const SongChart& GameData::chart() const {
    return _songs.empty() ? empty_chart() : _songs[static_cast<size_t>(_selected_song)];
}

// A negative index means the selected song, and one past the end is held to the last: with 5
// songs, 9 becomes 4. The 0 for an empty list is no valid subscript, which is why song_meta checks
// for that case itself.
int GameData::resolve_index(int index) const {
    if (_songs.empty()) return 0;
    if (index < 0) return _selected_song;
    return std::min(index, song_count() - 1);
}

const SongChart& GameData::song_meta(int index) const {
    if (_songs.empty()) return empty_chart();
    return _songs[static_cast<size_t>(resolve_index(index))];
}

// load_catalogue fills in missing ids, so the fallback serves the case of an empty catalogue.
std::string GameData::song_id(int index) const {
    return song_meta(index).id.value_or("quorvale_drift");
}

std::string GameData::translate(std::string_view key) const {
    return _options.translate ? _options.translate(key) : std::string(key);
}

std::string GameData::song_title() const {
    const SongChart& c = chart();
    return c.title ? *c.title : translate("menu.brand");
}

// The song_text hook goes first. When it is unset or returns nothing, the chart's own text is
// used, then an empty string. tagline follows the same order.
std::string GameData::song_subtitle() const {
    if (_options.song_text)
        if (auto text = _options.song_text(chart(), "subtitle")) return *text;
    return chart().subtitle.value_or("");
}

std::string GameData::tagline() const {
    if (_options.song_text)
        if (auto text = _options.song_text(chart(), "tagline")) return *text;
    return chart().tagline.value_or("");
}

std::string GameData::artist() const {
    return chart().artist.value_or("");
}

std::string GameData::intro_text() const {
    return chart().chapter.value_or("");
}

std::string GameData::sector_label() const {
    const SongChart& c = chart();
    const int sector = c.sector.value_or(_songs.empty() ? 1 : _selected_song + 1);
    const std::string name = c.sector_name ? *c.sector_name : chapter_head(c.chapter);
    return format_text("SECTOR %02d · %s", sector, name);
}

std::string GameData::sector_label_at(int index) const {
    const SongChart& c = song_meta(index);
    return format_text("SECTOR %02d · %s", c.sector.value_or(index + 1), c.sector_name.value_or(""));
}

// Splits the catalogue by position, not by chart level. With 10 songs the cuts round to 2, 5 and
// 8: indexes 0-1 are beginner, 2-4 intermediate, 5-7 advanced and 8-9 expert. A lone song has cuts
// of 0, 0 and 1 and is advanced.
std::string GameData::tier_key(int index) const {
    const int i = resolve_index(index);
    const double n = std::max(song_count(), 1);
    if (i < std::round(0.2 * n)) return "tier.beginner";
    if (i < std::round(0.48 * n)) return "tier.intermediate";
    if (i < std::round(0.76 * n)) return "tier.advanced";
    return "tier.expert";
}

std::string GameData::tier_label(int index) const {
    return translate(tier_key(index));
}

std::string GameData::song_audio() const {
    return chart().audio.value_or(std::string(DEFAULT_AUDIO));
}

double GameData::song_duration() const {
    return _songs.empty() ? 91.6 : chart().duration;
}

int GameData::song_bpm() const {
    return _songs.empty() ? 150 : static_cast<int>(std::trunc(chart().bpm));
}

double GameData::preview_ratio() const {
    return std::clamp(chart().preview, 0.0, 0.9);
}

std::string GameData::song_title_at(int index) const {
    return song_meta(index).title.value_or("");
}

std::string GameData::song_sector_name_at(int index) const {
    return song_meta(index).sector_name.value_or("");
}

std::string GameData::song_tagline_at(int index) const {
    return song_meta(index).tagline.value_or("");
}

// Main difficulties come first in their fixed order, then the chart's extra ones as its container
// yields them. The order matters: pick_start_selection and select_song take the front key when the
// wanted difficulty is missing.
std::vector<std::string> GameData::difficulty_keys() const {
    if (_songs.empty()) return {MAIN_DIFFICULTIES.begin(), MAIN_DIFFICULTIES.end()};
    const SongChart& c = chart();
    std::vector<std::string> keys;
    for (std::string_view k : MAIN_DIFFICULTIES)
        if (c.difficulty(k)) keys.emplace_back(k);
    for (const auto& [k, d] : c.difficulties)
        if (std::find(std::begin(MAIN_DIFFICULTIES), std::end(MAIN_DIFFICULTIES), k) ==
            std::end(MAIN_DIFFICULTIES))
            keys.push_back(k);
    return keys;
}

const DifficultyChart& GameData::difficulty_data(std::string_view key) const {
    const DifficultyChart* d = chart().difficulty(key);
    return d ? *d : empty_difficulty();
}

double GameData::difficulty_level(std::string_view key) const {
    const DifficultyChart* d = chart().difficulty(key);
    return d ? d->level : 0.0;
}

std::string GameData::difficulty_name(std::string_view key) const {
    const DifficultyChart* d = chart().difficulty(key);
    // Names may be in any script ("Épreuve", "Лёд"): a full case mapping, not just ASCII.
    if (d && d->name) return to_upper_text(*d->name);
    if (key == "EZ") return "EASY";
    if (key == "HD") return "HARD";
    if (key == "IN") return "INSANE";
    return to_upper_text(key);
}

// The four keys named here choose between two ratings by level: IN gives 4 stars from level 12 and
// 3 below. Another key gets a star for every three levels, rounded up and held to 1-5: level 7
// gives 3, and level 0, also the level of a missing key, gives 1.
int GameData::difficulty_stars(std::string_view key) const {
    const double level = difficulty_level(key);
    if (key == "EZ") return level >= 6 ? 2 : 1;
    if (key == "HD") return level >= 9 ? 3 : 2;
    if (key == "IN") return level >= 12 ? 4 : 3;
    if (key == "AT") return level >= 15 ? 5 : 4;
    return static_cast<int>(std::clamp(std::ceil(level / 3.0), 1.0, 5.0));
}

std::string GameData::difficulty_stars_text(std::string_view key) const {
    const int stars = difficulty_stars(key);
    std::string out;
    for (int i = 0; i < 5; ++i) out += i < stars ? "★" : "☆";
    return out;
}

int GameData::difficulty_note_count(std::string_view key) const {
    const DifficultyChart* d = chart().difficulty(key);
    return d ? static_cast<int>(d->notes.size()) : 0;
}

// ---- selection -------------------------------------------------------------------------------------

void GameData::select_song(int index, bool save) {
    if (_songs.empty()) return;
    const int count = song_count();
    // % keeps the sign of its left operand, hence the second round. With 5 songs, -1 gives -1,
    // then 4, so a step back from the first song lands on the last; 5 gives 0.
    const int wrapped = ((index % count) + count) % count;
    if (wrapped == _selected_song) return;
    _selected_song = wrapped;
    // The new song may lack the difficulty selected for the old one. It is replaced before the
    // signal, so that listeners find a valid pair.
    if (!chart().difficulty(_selected_difficulty)) {
        _selected_difficulty = difficulty_keys().front();
        _settings.set("difficulty", _selected_difficulty);
        _typed.difficulty = _selected_difficulty;
    }
    _settings.set("song_id", song_id());
    _typed.song_id = song_id();
    // Without save, the new choice stays in the settings record and reaches the disk with the next
    // write.
    if (save) request_save();
    song_changed.emit(_selected_song);
}

void GameData::select_song_offset(int dir) {
    select_song(_selected_song + dir, true);
}

void GameData::select_difficulty(std::string_view key) {
    // A key the current chart lacks is ignored without a message.
    if (!chart().difficulty(key)) return;
    _selected_difficulty = std::string(key);
    _settings.set("difficulty", _selected_difficulty);
    _typed.difficulty = _selected_difficulty;
    request_save();
}

// ---- settings --------------------------------------------------------------------------------------

bool GameData::set_setting(SettingKey key, const Variant& value) {
    const SettingDef& def = SettingsTable::row(key);
    std::optional<Variant> stored = SettingsTable::checked(def, value);
    if (!stored) {
        log_warning(format_text("[GameData] 设置 %s 拒绝了值 %s", def.key, to_text(value)));
        return false;
    }
    // Has to come before the next line, which moves the value out of stored.
    if (key == SettingKey::Difficulty) _selected_difficulty = stored->as_string();
    _settings.set(def.key, std::move(*stored));
    // Re-read before apply_setting, which takes its values from _typed and would otherwise apply
    // the old one. The signal comes last, when record, typed copy and platform agree.
    _typed = SettingsTable::read(_settings);
    apply_setting(key);
    request_save();
    settings_changed.emit(key);
    return true;
}

// Pushes one setting to the platform, with the value from _typed. Keys without a case need no
// push. A hook that is not set is skipped, and so is the font while ui_ready says no; nothing is
// queued for later.
void GameData::apply_setting(SettingKey key) {
    switch (key) {
        case SettingKey::Fps:
            if (SceneTree* t = SceneTree::current()) t->set_max_fps(std::clamp(_typed.fps, 0, 100000));
            break;
        case SettingKey::Vsync:
            if (!is_touch_mode() && _applier.set_vsync) _applier.set_vsync(_typed.vsync);
            break;
        case SettingKey::UiFont:
            if (_applier.ui_ready && _applier.ui_ready() && _applier.apply_ui_font)
                _applier.apply_ui_font(_typed.ui_font);
            break;
        default:
            break;
    }
}

void GameData::apply_settings() {
    apply_setting(SettingKey::Fps);
    if (is_touch_mode()) {
        if (_applier.window_exists && _applier.window_exists() && _applier.set_content_base_size)
            _applier.set_content_base_size(MOBILE_BASE);
    } else {
        apply_setting(SettingKey::Vsync);
    }
    apply_setting(SettingKey::NoteStyle);
    apply_setting(SettingKey::UiFont);
}

// Takes the cases in turn: a simulated phone gets its size and a marked title, a window for
// QV_ALLOW_BIG_WINDOW is moved off the desktop and not fitted, and another desktop window is
// fitted to the screen and then moved back onto it if need be. Each step depends on hooks of the
// applier and is left out when they are not set.
void GameData::fit_window() {
    auto env = [&](std::string_view name) { return _options.env ? _options.env(name) : std::string(); };
    if (_simulate_touch && _applier.set_window_size) {
        _applier.set_window_size(WindowFit::simulated_size(env("QV_SIM_SIZE")));
        if (_applier.window_title && _applier.set_window_title)
            _applier.set_window_title(
                format_text("%s  [DEV 手机排版模拟 · 非电脑版]", _applier.window_title()));
    }
    if (is_handheld() || !_applier.window_size) return;
    // Read after the simulated size is set, so that the fitting starts from the window as it is
    // now.
    const WindowSize size = _applier.window_size();
    if (env("QV_ALLOW_BIG_WINDOW") == "1") {
        if (size.width <= 0 || size.height <= 0) return;
        // Leaves a gap of 80 between the window's right edge and the origin: a width of 1280 gives
        // x = -1360, and the window ends at -80.
        const int x = -(size.width + 80), y = -80;
        if (_applier.set_window_position) _applier.set_window_position(x, y);
        log_warning(format_text("[GameData] 截图窗口已移出可见桌面 pos=%s size=%s",
                                format_text("(%d, %d)", x, y),
                                format_text("(%d, %d)", size.width, size.height)));
        return;
    }
    if (!_applier.screen_size || !_applier.set_window_size) return;
    const WindowSize screen = _applier.screen_size();
    // Follows the fitting, because the position check below must use the new size and not the one
    // read before.
    WindowSize final_size = size;
    if (auto fitted = WindowFit::fitted(size, screen)) {
        _applier.set_window_size(*fitted);
        final_size = *fitted;
    }
    // The window was placed for the size it had when it opened: grown since (a simulated size), it
    // can reach past the screen's edge, with its controls out of the player's reach.
    if (!_applier.window_position || !_applier.screen_position || !_applier.set_window_position) return;
    if (auto moved =
            WindowFit::on_screen(_applier.window_position(), final_size, _applier.screen_position(), screen))
        _applier.set_window_position(moved->x, moved->y);
}

// ---- device, lanes, feel ---------------------------------------------------------------------------

bool GameData::is_handheld() const {
    if (_options.env && _options.env("QV_FAKE_HANDHELD") == "1") return true;
    return _options.os_is_handheld;
}

std::string GameData::platform_label() const {
    return translate(is_desktop_mode() ? "platform.desktop" : "platform.mobile");
}

// The setting serves directly as an index, so every value it can take needs an entry in
// ASSIST_WINDOWS.
double GameData::assist_delta() const {
    return ASSIST_WINDOWS[static_cast<size_t>(_typed.assist)];
}

// Gathers the values into a copy; a setting changed later does not reach a config already handed
// out.
PlayConfig GameData::play_config() const {
    PlayConfig c;
    c.assist_delta = assist_delta();
    c.touch = is_touch_mode();
    c.handheld = is_handheld();
    c.offset = timing_offset();
    c.note_speed = note_speed();
    // Tied to the real handheld check and not to touch mode, so the desktop's simulated layout
    // gets no lead. Milliseconds become seconds: 40 gives 0.04.
    c.touch_lead = c.handheld ? _typed.touch_lead_ms / 1000.0 : 0.0;
    c.tilt_threshold = _typed.gyro_sens;
    c.fx_scale = fx_scale();
    return c;
}

double GameData::timing_offset() const {
    return _typed.offset_ms / 1000.0;
}

double GameData::note_speed() const {
    return _typed.note_speed;
}

double GameData::bg_brightness() const {
    return _typed.bg_brightness;
}

// Starts from the default colour, takes the song's accent if it parses, and then the theme colour
// unless the settings follow the song. A theme name the hook does not know falls back to the
// colour found so far.
Color GameData::song_accent(int index) const {
    static const Color DEFAULT_ACCENT = *Color::from_html("#00F5D4");
    Color base = DEFAULT_ACCENT;
    if (!_songs.empty())
        if (const auto& accent = song_meta(index).accent)
            if (auto c = Color::from_html(*accent)) base = *c;
    if (_typed.follows_song_theme() || !_options.theme_color) return base;
    return _options.theme_color(_typed.theme_color).value_or(base);
}

double GameData::fx_scale() const {
    // A negative value means no override; 0 is a valid one, hence >= and not >.
    if (_fx_override >= 0.0) return _fx_override;
    switch (_typed.fx_level) {
        case EffectLevel::Low:
            return 0.55;
        case EffectLevel::High:
            return 1.35;
        case EffectLevel::Mid:
            break;
    }
    return 1.0;
}

// The override has three states: -1 leaves the choice to the setting, 0 is off and 1 is on.
bool GameData::bloom_enabled() const {
    return _bloom_override >= 0 ? _bloom_override == 1 : _typed.bloom;
}

void GameData::set_session_quality(double fx_scale_value, bool bloom_on) {
    // Held at 0 or above, since a negative number would read as no override. NaN and infinity
    // become 0. The settings stay untouched, so none of this reaches the save.
    _fx_override = std::isfinite(fx_scale_value) ? std::max(fx_scale_value, 0.0) : 0.0;
    _bloom_override = bloom_on ? 1 : 0;
    _auto_degraded = true;
    session_quality_changed.emit();
}

void GameData::clear_session_quality() {
    _fx_override = -1.0;
    _bloom_override = -1;
    _auto_degraded = false;
    session_quality_changed.emit();
}

// ---- save file -------------------------------------------------------------------------------------

std::string GameData::today() const {
    return _options.today ? _options.today() : std::string();
}

// Starts from the defaults and lays the saved values over them by known key: a key the file lacks
// keeps its default, and one that defs does not list is not copied. Without a readable save,
// contents stays empty and the same path runs on the defaults.
void GameData::load_save() {
    _settings = SettingsTable::defaults();
    _best.clear();
    _achievements.clear();
    _play_count = 0;
    std::optional<ConfigFile> config = _save.read(today());
    SaveContents contents;
    if (config) {
        contents = SaveFile::decode(*config);
        for (const SettingDef& def : SettingsTable::defs())
            if (const Variant* v = contents.settings.find(def.key)) _settings.set(def.key, *v);
        _best = contents.best;
        _achievements = contents.achievements;
        _play_count = contents.play_count;
    }
    SettingsTable::sanitise(_settings, contents.settings, is_handheld());
    bool migrated = contents.migrated;
    // Looks in the file's own settings, because _settings also holds defaults and could not show
    // whether the file had the key. Without a file there is no old speed to reset.
    if (config && !contents.settings.has("note_speed_scale")) {
        // Note speeds saved before the speed scale changed meaning start again from the default.
        _settings.set("note_speed", SettingsTable::row(SettingKey::NoteSpeed).fallback);
        _settings.set("note_speed_scale", 2);
        migrated = true;
    }
    // Parsed last, so that it takes in the sanitised and migrated values.
    _typed = SettingsTable::read(_settings);
    if (migrated) write_save(nullptr);  // one attempt: a failure is logged; the next save writes it all
}

bool GameData::save_now() {
    return _save.write(SaveFile::encode(_settings, _best, _achievements, _play_count));
}

// The first request starts the delay and later ones join it, so ten changes within SAVE_DELAY cost
// one write. The contents are encoded when the delay ends and so include them all.
void GameData::request_save() {
    if (_save_pending) return;
    // Set before either path, because run_deferred_save does nothing while it is false.
    _save_pending = true;
    if (!SceneTree::current()) {
        // No frame loop to batch on (a tool or a test without a tree): write now.
        run_deferred_save();
        return;
    }
    after(SAVE_DELAY, [this] { run_deferred_save(); });
}

// done may be empty. On the direct path it runs before this method returns, on the worker path
// later, so a caller must not rely on either.
void GameData::write_save(std::function<void(bool)> done) {
    if (_options.write_on_worker && SceneTree::current()) {
        // Off the main thread, from a snapshot; the result comes back through _process, and an exit
        // waits for it.
        _save.write_later(SaveFile::encode(_settings, _best, _achievements, _play_count), std::move(done));
        set_process(true);
        return;
    }
    const bool ok = save_now();
    if (done) done(ok);
}

void GameData::run_deferred_save() {
    if (!_save_pending) return;
    // Cleared before the write starts: a change made while the worker is writing is not in its
    // snapshot and has to be able to open a new request.
    _save_pending = false;
    write_save([this](bool ok) { deferred_save_done(ok); });
}

// Counts failures in a row and tries again after each delay until the limit is reached. Without a
// scene tree there is no timer to wait on, so it gives up at once.
void GameData::deferred_save_done(bool ok) {
    if (ok) {
        _save_retries = 0;
        return;
    }
    if (_save_retries < SAVE_RETRY_MAX && SceneTree::current()) {
        ++_save_retries;
        // If a request came in during the failed write, two timers are now waiting. The first to
        // fire clears the flag, and the second finds nothing to do.
        _save_pending = true;
        after(SAVE_DELAY, [this] { run_deferred_save(); });
        return;
    }
    log_error(format_text("存档连续 %d 次写入失败，本轮保存已放弃", SAVE_RETRY_MAX));
    // The data is still in memory, and the next request starts with its full number of retries.
    _save_retries = 0;
}

// Joins song id and difficulty, as in "quorvale_drift|IN". check_achievements builds the same form
// by hand, and the keys go to SaveFile::encode with _best, so a change of format touches all of
// these.
std::string GameData::record_key(std::string_view diff, int index) const {
    return song_id(index) + "|" + std::string(diff);
}

bool GameData::save_best(std::string_view diff, const PlayResult& result, int index) {
    const std::string key = record_key(diff, index);
    auto it = _best.find(key);
    const int64_t old = it == _best.end() ? 0 : it->second.score;
    // An equal score does not replace the record, which keeps its earlier date; a score of 0 is
    // not recorded even when there is no record yet.
    if (result.score <= 0 || result.score <= old) return false;
    BestRecord record;
    // Assigns just the PlayResult part of the record; the date is filled in separately.
    static_cast<PlayResult&>(record) = result;
    record.date = today();
    _best[key] = record;
    // The record counts from now on; the file follows, and a write that does not land falls back to
    // the deferred save with its retries.
    write_save([this](bool ok) {
        if (!ok) request_save();
    });
    progress_changed.emit();
    return true;
}

BestRecord GameData::best_of(std::string_view diff, int index) const {
    auto it = _best.find(record_key(diff, index));
    return it == _best.end() ? BestRecord{} : it->second;
}

BestRecord GameData::best_any(int index) const {
    BestRecord best;
    // Only a higher score replaces the one found, so on a tie the earlier entry in this list wins.
    for (std::string_view diff : {"IN", "HD", "EZ"}) {
        auto it = _best.find(record_key(diff, index));
        if (it != _best.end() && it->second.score > best.score) best = it->second;
    }
    return best;
}

int GameData::cleared_song_count() const {
    int n = 0;
    for (int i = 0; i < song_count(); ++i) n += song_has_record(i) ? 1 : 0;
    return n;
}

// Call it once per finished play, since each call raises the play count, and after save_best: the
// facts about cleared songs and difficulties are read from _best and would miss a record not yet
// stored.
std::vector<std::string> GameData::check_achievements(const PlayResult& result, std::string_view diff) {
    ++_play_count;
    AchievementFacts facts;
    facts.play_count = _play_count;
    facts.cleared_songs = cleared_song_count();
    facts.song_count = song_count();
    const std::string prefix = song_id() + "|";
    int found = 0;
    for (std::string_view d : MAIN_DIFFICULTIES) found += _best.count(prefix + std::string(d)) ? 1 : 0;
    // Has to match the number of entries in MAIN_DIFFICULTIES.
    facts.song_has_all_difficulties = found == 3;
    const std::vector<std::string_view> holding = AchievementRules::holding(result, facts);
    std::vector<std::string> unlocked;
    for (std::string_view id : holding) {
        // Skipping what is already unlocked keeps its first date and prevents a second
        // announcement.
        if (_achievements.has(id)) continue;
        _achievements.set(id, today());
        unlocked.emplace_back(id);
    }
    if (!holding.empty()) request_save();
    // Emitted after the loop, so that a listener to the first signal already finds the whole batch
    // recorded.
    for (const std::string& id : unlocked) achievement_unlocked.emit(id);
    return unlocked;
}

const AchievementInfo* GameData::achievement_info(std::string_view id) const {
    return AchievementRules::find(id);
}

// Hidden achievements are left out of the unlocked count, so that it can be set against the total
// from visible_count.
VariantDict GameData::achievement_progress() const {
    int unlocked = 0;
    for (const AchievementInfo& a : AchievementRules::table())
        if (!a.hidden && _achievements.has(a.id)) ++unlocked;
    VariantDict d;
    d.set("unlocked", unlocked);
    d.set("total", AchievementRules::visible_count());
    return d;
}

// ---- melody ----------------------------------------------------------------------------------------

const MelodyCurve& GameData::melody_curve(std::string_view id) {
    // Called for every hit sound: a cached curve is found without building a string.
    const auto& meta_id = song_meta().id;
    // An empty id means the selected song. The view refers to the argument, the chart's id or a
    // literal, and is copied into a string when the curve is stored.
    const std::string_view key = !id.empty() ? id : meta_id ? std::string_view(*meta_id) : "quorvale_drift";
    auto it = _melody.find(key);
    if (it != _melody.end()) return it->second;
    const std::string path = std::string(MELODY_DIR) + std::string(key) + ".json";
    MelodyCurve curve;
    // An unreadable file leaves an empty curve, which is cached like any other, so a song without
    // a melody costs one failed read and not one per hit.
    if (std::optional<std::string> text = read_resource(path)) curve = MelodyCurve::from_json(*text, path);
    return _melody.emplace(std::string(key), std::move(curve)).first->second;
}

double GameData::melody_lane_at(double t, std::string_view id) {
    return melody_curve(id).lane_at(t);
}

double GameData::melody_midi_at(double t, std::string_view id) {
    return melody_curve(id).midi_at(t);
}

double GameData::melody_center(std::string_view id) {
    return melody_curve(id).mid();
}

double GameData::melody_span(std::string_view id) {
    const MelodyCurve& c = melody_curve(id);
    return c.hi() - c.lo();
}

}  // namespace qv
