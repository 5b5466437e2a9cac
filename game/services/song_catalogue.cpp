/*
 * Loads the charts in catalogue order and holds the current song and difficulty, which the
 * accessors without an index read. Index lookups go through resolve_index, so a negative index
 * means the current song and a large one the last. Selecting updates the state here first, then
 * the settings record, and a change of song is announced last. In the other direction, a
 * difficulty written as a setting arrives through the settings signal. load must run before any
 * song can be selected.
 */
#include "game/services/song_catalogue.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "game/data/chart_sanitiser.h"
#include "game/data/settings_table.h"
#include "game/data/song_order.h"
#include "game/services/settings_store.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/text/text_case.h"

namespace qv {

namespace {

// One shared static object, so accessors can return a reference that stays valid when there is no
// song.
const SongChart& empty_chart() {
    static const SongChart empty;
    return empty;
}

const DifficultyChart& empty_difficulty() {
    static const DifficultyChart empty;
    return empty;
}

// Keeps the part before the first " // ": "Act 1 // Dawn" gives "Act 1". Without the separator the
// whole text is kept, and no chapter gives an empty string.
std::string chapter_head(const std::optional<std::string>& chapter) {
    if (!chapter) return {};
    const size_t cut = chapter->find(" // ");
    return cut == std::string::npos ? *chapter : chapter->substr(0, cut);
}

}  // namespace

SongCatalogue::SongCatalogue(const GameDataOptions& options, SettingsStore& settings)
    : _options(options), _settings(settings) {
    // The catalogue dies before the settings it listens to (both belong to GameData), and drops the
    // connection itself.
    _difficulty_setting = _settings.settings_changed.connect_unowned([this](SettingKey key) {
        // The typed settings are refreshed before the signal goes out, so this reads the new
        // value. remember_selection emits nothing, so the catalogue's own picks do not come back
        // through here.
        if (key == SettingKey::Difficulty) _selected_difficulty = _settings.values().difficulty;
    });
}

SongCatalogue::~SongCatalogue() {
    _difficulty_setting.disconnect();
}

bool SongCatalogue::is_oversized_chart(std::string_view path) const {
    const std::optional<std::string> file = _options.resource_file(path);
    if (!file) return false;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(*file, ec);
    // A size that cannot be read is not treated as oversized; the normal read then decides whether
    // the chart loads. A file of exactly the limit passes.
    if (ec || size <= ChartSanitiser::MAX_CHART_BYTES) return false;
    log_warning(format_text("谱面 %s 过大（%d 字节，上限 %d），已跳过", path, static_cast<int64_t>(size),
                            static_cast<int64_t>(ChartSanitiser::MAX_CHART_BYTES)));
    return true;
}

void SongCatalogue::load() {
    _songs.clear();
    for (std::string_view id : SONG_ORDER) {
        const std::string path = std::string(CHART_DIR) + std::string(id) + ".json";
        std::optional<SongChart> chart;
        if (is_oversized_chart(path)) {
            // Refused before reading: a huge file must not cost start-up time or memory.
        } else if (std::optional<std::string> text = _options.read_resource(path)) {
            chart = ChartSanitiser::read(*text, path);
        } else {
            log_error(format_text("无法读取谱面：%s", path));
        }
        if (!chart) {
            log_warning(format_text("跳过缺失谱面：%s", id));
            continue;
        }
        // Counts the songs loaded so far, not the place in SONG_ORDER. If the second of three
        // charts is missing, the third gets k = 1, and so sector 2 and the second fallback accent.
        // Only fields the chart leaves unset are filled.
        const size_t k = _songs.size();
        if (!chart->id) chart->id = std::string(id);
        if (!chart->accent) chart->accent = std::string(FALLBACK_ACCENTS[k % FALLBACK_ACCENTS.size()]);
        if (!chart->sector) chart->sector = static_cast<int>(k) + 1;
        if (!chart->sector_name) chart->sector_name = chapter_head(chart->chapter);
        _songs.push_back(std::move(*chart));
    }
    // Resets the selection before the empty check, so a reload that finds no songs does not keep
    // an index into the old list.
    _selected_song = 0;
    _selected_difficulty = std::string(DEFAULT_DIFFICULTY);
    if (_songs.empty()) {
        log_error("没有任何可用谱面");
        return;
    }
    pick_start_selection();
}

// An environment value replaces the saved one when it is not empty. An id that matches no loaded
// song leaves the first song selected. The song is settled before the difficulty, because the
// difficulty is checked against that song's chart.
void SongCatalogue::pick_start_selection() {
    std::string wanted = _settings.values().song_id;
    if (const std::string env = _options.env ? _options.env("QV_SONG_ID") : ""; !env.empty()) wanted = env;
    _selected_song = 0;
    for (size_t i = 0; i < _songs.size(); ++i) {
        if (_songs[i].id == wanted) {
            _selected_song = static_cast<int>(i);
            break;
        }
    }
    std::string diff = _settings.values().difficulty;
    if (const std::string env = _options.env ? _options.env("QV_DIFFICULTY") : ""; !env.empty()) diff = env;
    // Falls back to the first difficulty the song offers, main ones first; front() relies on the
    // chart having at least one.
    if (!chart().difficulty(diff)) diff = difficulty_keys().front();
    _selected_difficulty = diff;
}

const SongChart& SongCatalogue::chart() const {
    return _songs.empty() ? empty_chart() : _songs[static_cast<size_t>(_selected_song)];
}

int SongCatalogue::resolve_index(int index) const {
    // With no songs 0 is not a usable index, so song_meta tests for that case before indexing.
    // With five songs, 9 becomes 4.
    if (_songs.empty()) return 0;
    if (index < 0) return _selected_song;
    return std::min(index, song_count() - 1);
}

const SongChart& SongCatalogue::song_meta(int index) const {
    if (_songs.empty()) return empty_chart();
    return _songs[static_cast<size_t>(resolve_index(index))];
}

std::string SongCatalogue::song_id(int index) const {
    return song_meta(index).id.value_or(std::string(FIRST_SONG_ID));
}

std::string SongCatalogue::translate(std::string_view key) const {
    return _options.translate ? _options.translate(key) : std::string(key);
}

std::string SongCatalogue::song_title() const {
    const SongChart& c = chart();
    // Only an unset title falls back to the brand text; a title that is set but empty is returned
    // as it is.
    return c.title ? *c.title : translate("menu.brand");
}

std::string SongCatalogue::song_subtitle() const {
    // The text hook is optional and may also answer nothing; in both cases the chart's own
    // subtitle is used.
    if (_options.song_text)
        if (auto text = _options.song_text(chart(), "subtitle")) return *text;
    return chart().subtitle.value_or("");
}

std::string SongCatalogue::tagline() const {
    if (_options.song_text)
        if (auto text = _options.song_text(chart(), "tagline")) return *text;
    return chart().tagline.value_or("");
}

std::string SongCatalogue::artist() const {
    return chart().artist.value_or("");
}

std::string SongCatalogue::intro_text() const {
    return chart().chapter.value_or("");
}

std::string SongCatalogue::sector_label() const {
    const SongChart& c = chart();
    const int sector = c.sector.value_or(_songs.empty() ? 1 : _selected_song + 1);
    const std::string name = c.sector_name ? *c.sector_name : chapter_head(c.chapter);
    return format_text("SECTOR %02d · %s", sector, name);
}

std::string SongCatalogue::sector_label_at(int index) const {
    const SongChart& c = song_meta(index);
    return format_text("SECTOR %02d · %s", c.sector.value_or(index + 1), c.sector_name.value_or(""));
}

// Splits the catalogue by position, not by chart level. With 10 songs the limits round to 2, 5 and
// 8, so indices 0-1 are beginner, 2-4 intermediate, 5-7 advanced and 8-9 expert. A catalogue of
// one song has limits 0, 0 and 1, which makes that song advanced.
std::string SongCatalogue::tier_key(int index) const {
    const int i = resolve_index(index);
    const double n = std::max(song_count(), 1);
    if (i < std::round(0.2 * n)) return "tier.beginner";
    if (i < std::round(0.48 * n)) return "tier.intermediate";
    if (i < std::round(0.76 * n)) return "tier.advanced";
    return "tier.expert";
}

std::string SongCatalogue::tier_label(int index) const {
    return translate(tier_key(index));
}

std::string SongCatalogue::song_audio() const {
    return chart().audio.value_or(std::string(DEFAULT_AUDIO));
}

double SongCatalogue::song_duration() const {
    return _songs.empty() ? 91.6 : chart().duration;
}

int SongCatalogue::song_bpm() const {
    // The fraction is dropped, not rounded: 128.9 gives 128.
    return _songs.empty() ? 150 : static_cast<int>(std::trunc(chart().bpm));
}

double SongCatalogue::preview_ratio() const {
    return std::clamp(chart().preview, 0.0, 0.9);
}

std::string SongCatalogue::song_title_at(int index) const {
    return song_meta(index).title.value_or("");
}

std::string SongCatalogue::song_sector_name_at(int index) const {
    return song_meta(index).sector_name.value_or("");
}

std::string SongCatalogue::song_tagline_at(int index) const {
    return song_meta(index).tagline.value_or("");
}

// Works from the weakest source to the strongest: the first fallback accent, the song's own accent
// if it parses, then the theme colour. The theme colour is used only when the settings do not
// follow the song and the hook knows the name; otherwise the song's colour stays.
Color SongCatalogue::song_accent(int index) const {
    static const Color DEFAULT_ACCENT = *Color::from_html(FALLBACK_ACCENTS.front());
    Color base = DEFAULT_ACCENT;
    if (!_songs.empty())
        if (const auto& accent = song_meta(index).accent)
            if (auto c = Color::from_html(*accent)) base = *c;
    const Settings& s = _settings.values();
    if (s.follows_song_theme() || !_options.theme_color) return base;
    return _options.theme_color(s.theme_color).value_or(base);
}

// Main difficulties come first in their fixed order, then the chart's others in the order its
// container gives. Callers take front() as the default, so this order also decides the fallback
// difficulty.
std::vector<std::string> SongCatalogue::difficulty_keys() const {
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

const DifficultyChart& SongCatalogue::difficulty_data(std::string_view key) const {
    const DifficultyChart* d = chart().difficulty(key);
    return d ? *d : empty_difficulty();
}

double SongCatalogue::difficulty_level(std::string_view key) const {
    const DifficultyChart* d = chart().difficulty(key);
    return d ? d->level : 0.0;
}

std::string SongCatalogue::difficulty_name(std::string_view key) const {
    const DifficultyChart* d = chart().difficulty(key);
    // Names may be in any script ("Épreuve", "Лёд"): a full case mapping, not just ASCII.
    if (d && d->name) return to_upper_text(*d->name);
    // Reached only when the chart gives no name. Keys without a line here, such as "AT", are shown
    // in upper case.
    if (key == "EZ") return "EASY";
    if (key == "HD") return "HARD";
    if (key == "IN") return "INSANE";
    return to_upper_text(key);
}

// Each known key has two possible ratings, the higher from a level threshold: "IN" at 12 gives 4,
// at 11.9 gives 3. Other keys get a star per three levels, rounded up and held to 1-5, so level 7
// gives 3. A missing difficulty counts as level 0.
int SongCatalogue::difficulty_stars(std::string_view key) const {
    const double level = difficulty_level(key);
    if (key == "EZ") return level >= 6 ? 2 : 1;
    if (key == "HD") return level >= 9 ? 3 : 2;
    if (key == "IN") return level >= 12 ? 4 : 3;
    if (key == "AT") return level >= 15 ? 5 : 4;
    return static_cast<int>(std::clamp(std::ceil(level / 3.0), 1.0, 5.0));
}

std::string SongCatalogue::difficulty_stars_text(std::string_view key) const {
    const int stars = difficulty_stars(key);
    std::string out;
    for (int i = 0; i < 5; ++i) out += i < stars ? "★" : "☆";
    return out;
}

int SongCatalogue::difficulty_note_count(std::string_view key) const {
    const DifficultyChart* d = chart().difficulty(key);
    return d ? static_cast<int>(d->notes.size()) : 0;
}

void SongCatalogue::select_song(int index, bool save) {
    if (_songs.empty()) return;
    const int count = song_count();
    // In C++ the remainder keeps the sign of the dividend, hence the added count. With five songs,
    // -1 gives 4 and 5 gives 0, so stepping past either end wraps round.
    const int wrapped = ((index % count) + count) % count;
    // Choosing the current song again ends here, with no save request and no signal.
    if (wrapped == _selected_song) return;
    _selected_song = wrapped;
    // chart() already means the new song here. The difficulty is kept if that song has it, else
    // replaced and remembered so that the record matches the selection.
    if (!chart().difficulty(_selected_difficulty)) {
        _selected_difficulty = difficulty_keys().front();
        _settings.remember_selection(SettingKey::Difficulty, _selected_difficulty);
    }
    _settings.remember_selection(SettingKey::SongId, song_id());
    // Without save the record is still updated, so the choice goes out with whatever save comes
    // next.
    if (save) _settings.request_save();
    song_changed.emit(_selected_song);
}

void SongCatalogue::select_song_offset(int dir) {
    select_song(_selected_song + dir, true);
}

// A key the current song lacks is ignored. song_changed is not emitted, since the song stays the
// same.
void SongCatalogue::select_difficulty(std::string_view key) {
    if (!chart().difficulty(key)) return;
    _selected_difficulty = std::string(key);
    _settings.remember_selection(SettingKey::Difficulty, _selected_difficulty);
    _settings.request_save();
}

}  // namespace qv
