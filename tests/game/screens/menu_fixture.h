/*
 * Builds a menu that tests can step frame by frame and look into. MenuWorld writes the charts and
 * fills in the options before it installs the services, which take those options over; open_menu()
 * then adds the host and the screen, and has to run before anything that uses either. After that
 * frames() steps the tree and settles the layout, while resize() and pointer() bring in changes as
 * a window would. Start requests collect in a list instead of leading to a play screen, and the
 * probe reaches the screen's private members.
 */
#pragma once
// A menu on a headless tree with the real services and UI kit: a catalogue of N generated songs in a
// scratch resource folder, the packaged fonts and icons for the kit, and a host filling the viewport.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/data/song_order.h"
#include "game/screens/menu/menu_screen.h"
#include "game/screens/menu/rail_tile.h"
#include "game/screens/menu/star_map.h"
#include "game/services/app_services.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/services/tutorial_service.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/io/resources.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/box_container.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/gui.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/texture_rect.h"
#include "support/scratch_dir.h"

namespace qv {

// Reads the built screen; the screen's public interface stays what the main scene uses.
struct MenuScreenProbe {
    // The probe hands out the screen's own nodes without ownership, so a pointer taken here must
    // not be used once the menu is freed.
    static StarMap* map(MenuScreen& m) { return m._star_map; }
    static const std::string& difficulty(MenuScreen& m) { return m._difficulty; }
    static bool starting(MenuScreen& m) { return m._starting; }
    static Color accent(MenuScreen& m) { return m._accent; }
    static float card_fit(MenuScreen& m) { return m._card_fit; }
    static PanelContainer* card(MenuScreen& m) { return m._card; }
    static Label* archive_label(MenuScreen& m) { return m._archive_label; }
    static ColorRect* archive_fill(MenuScreen& m) { return m._archive_fill; }
    static Label* sector_label(MenuScreen& m) { return m._sector_label; }
    static Label* index_label(MenuScreen& m) { return m._song_index_label; }
    static Label* title(MenuScreen& m) { return m._title_label; }
    static Label* notes(MenuScreen& m) { return m._notes_value; }
    static Label* level(MenuScreen& m) { return m._diff_level_label; }
    static BoxContainer* diff_row(MenuScreen& m) { return m._diff_row; }
    static PanelContainer* best_panel(MenuScreen& m) { return m._best_panel; }
    static QuorvaleButton* start_btn(MenuScreen& m) { return m._start_btn; }
    static QuorvaleButton* prev_btn(MenuScreen& m) { return m._prev_btn; }
    static QuorvaleButton* next_btn(MenuScreen& m) { return m._next_btn; }
    static ScrollContainer* rail_scroll(MenuScreen& m) { return m._rail_scroll; }
    static BoxContainer* rail_head(MenuScreen& m) { return m._rail_head; }
    // A reference to the live list, not a copy: do not loop over it while doing something that may
    // rebuild the rail.
    static const std::vector<RailTile*>& tiles(MenuScreen& m) { return m._rail_tiles; }
    static Control* pad_l(MenuScreen& m) { return m._rail_pad_l; }
    // The index goes straight into the member without a range check.
    static TextureRect* fade(MenuScreen& m, int i) { return m._rail_fades[i]; }
    static int glides(MenuScreen& m) { return m._rail_glides; }
    static BoxContainer* logo(MenuScreen& m) { return m._logo_block; }
    static BoxContainer* footer_right(MenuScreen& m) { return m._footer_right; }
    static BoxContainer* footer_left(MenuScreen& m) { return m._footer_left; }
    static BoxContainer* top_row(MenuScreen& m) { return m._top_row; }
    static TextureRect* tag_badge(MenuScreen& m) { return m._tag_badge; }
    // From here on the functions act on the screen instead of reading it; they call the private
    // steps directly, without the input that would normally lead there.
    static void center(MenuScreen& m) { m._center_rail_on_selected(); }
    static void queue_center(MenuScreen& m) { m.queue_rail_center(); }
    static void step_song(MenuScreen& m, int dir) { m._step_song(dir); }
    static void select_difficulty(MenuScreen& m, const std::string& k) { m._select_difficulty(k); }
    static void start(MenuScreen& m) { m._start(); }
    static void apply_song_theme(MenuScreen& m, bool animate) { m._apply_song_theme(animate); }
    static void select_from_rail(MenuScreen& m, int i) { m._select_sector_from_rail(i); }
};

namespace test {

// Both strings are pasted into the JSON without escaping. diffs comes without its outer braces,
// which the constructor adds.
struct SongFile {
    std::string chapter;  // "chapter" member ("" = none)
    std::string diffs;    // the "difficulties" object body ("" = EZ/HD/IN)
};

// Keep one world alive at a time: the resource root is set through a static call, so a second
// world would change it for the first, and the destructor of either resets it for both.
class MenuWorld {
  public:
    // Writes at most as many charts as SONG_ORDER has entries. songs_given fills them from the
    // first on and the rest take the defaults, so MenuWorld(4) makes "Song 0" to "Song 3".
    explicit MenuWorld(int songs, Vec2 viewport = {1920, 1080}, bool touch = false, std::string lang = "en",
                       std::vector<SongFile> songs_given = {})
        : _viewport(viewport) {
        // An output stream does not create folders, so without this no chart would be written.
        std::filesystem::create_directories(dir / "assets/chart");
        for (int i = 0; i < songs && i < static_cast<int>(SONG_ORDER.size()); ++i) {
            const SongFile song =
                i < static_cast<int>(songs_given.size()) ? songs_given[static_cast<size_t>(i)] : SongFile{};
            // The default levels have two, three and one notes, so a test can tell by the count
            // which difficulty is shown.
            const std::string diffs =
                song.diffs.empty()
                    ? R"("EZ": {"level": 2.5, "notes": [{"t": 1}, {"t": 2}]}, "HD": {"level": 7, "notes": [{"t": 1}, {"t": 2}, {"t": 3}]}, "IN": {"level": 11.5, "notes": [{"t": 1}]})"
                    : song.diffs;
            // The object is left open here; the optional chapter and the difficulties follow, and
            // the last piece brings the closing brace.
            std::string json = format_text(
                R"({"title": "Song %d", "subtitle": "Sub %d", "artist": "Artist %d", "sector_name": "Nebula %d", "tagline": "A line for song %d", "bpm": 128, "duration": 92)",
                i, i, i, i, i);
            if (!song.chapter.empty()) json += ", \"chapter\": \"" + song.chapter + "\"";
            json += ", \"difficulties\": {" + diffs + "}}";
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, well before the services are installed.
            std::ofstream(dir / ("assets/chart/" + std::string(SONG_ORDER[static_cast<size_t>(i)]) + ".json"))
                << json;
        }
        // There are two roots: this one serves the packaged fonts and icons, while the options
        // below point the game data at the scratch folder with the charts.
        Resources::set_root(QV_TEST_RESOURCE_DIR);
        // Starts from the process options, then replaces what would make a test depend on the
        // machine: the save file, the environment and the date.
        GameDataOptions o = GameDataOptions::from_process();
        o.resource_root = dir.path().string();
        o.save_path = (dir / "save.cfg").string();
        o.env = [](std::string_view) { return std::string(); };
        o.today = [] { return std::string("2026-12-31"); };
        if (touch) o.user_args = {"--mobile-layout"};
        tree = std::make_unique<SceneTree>();
        gui = Gui::install(*tree);
        // The size is set before any control exists, so the first layout already works with it.
        gui->set_viewport_size(viewport);
        services = AppServices::install(*tree, std::move(o));
        kit = UiKit::install(*tree, services.data());
        services.locale->set_language(lang, false);
        data = services.game_data;
    }
    // The nodes go first, while the resource root and the members declared before the tree still
    // stand.
    ~MenuWorld() {
        tree.reset();
        Resources::set_root("");
    }

    MenuScreen* open_menu() {
        // A fresh save makes the tutorial service ask for the onboarding prompt on its first frame;
        // taken here, it stays off the menu unless a test wants it.
        if (!keep_service_prompt) {
            frames(1);
            if (TutorialService* tut = TutorialService::get()) (void)tut->consume_prompt();
        }
        auto host = std::make_unique<Control>("ScreenHost");
        host->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        host->set_mouse_filter(MouseFilter::Pass);
        // The local variable of the same name hides the member, hence this->. add() takes
        // ownership and returns the plain pointer that is kept.
        this->host = tree->root()->add(std::move(host));
        menu = this->host->add(std::make_unique<MenuScreen>(services.data()));
        // The lambda holds this, so the world has to outlive the menu; the destructor sees to that
        // by freeing the tree first.
        menu->start_requested.connect_unowned([this](const std::string& d) { starts.push_back(d); });
        frames(2);
        return menu;
    }
    // The layout is updated once after the last step, so rectangles read afterwards are current.
    // With the default step frames(60) is one second, and frames(0) only updates the layout.
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) tree->step(dt);
        gui->update_layout();
    }
    void resize(Vec2 viewport) {
        _viewport = viewport;
        // The new size must be in place before the notification, or its handlers would still read
        // the old one.
        gui->set_viewport_size(viewport);
        tree->notify_all(NOTIFICATION_WM_SIZE_CHANGED);
        frames(1);
    }
    // A pointer event at a window position, through the whole input path.
    void pointer(InputKind kind, Vec2 at, bool pressed = false, Vec2 relative = {},
                 MouseButton button = MouseButton::Left) {
        InputEvent e;
        e.kind = kind;
        e.position = at;
        e.pressed = pressed;
        e.relative = relative;
        e.button = button;
        // For a motion, pressed means that a button is held during the move, which makes it a
        // drag. The mask is set to the same bit whatever button is passed.
        if (kind == InputKind::MouseMotion) e.button_mask = pressed ? 1u : 0u;
        tree->dispatch_input(e);
    }
    void click_at(Vec2 at) {
        pointer(InputKind::MouseButton, at, true);
        pointer(InputKind::MouseButton, at, false);
    }
    // Uses the last computed layout, so call it after frames(). A control at (100, 40) of size 200
    // x 50 gives (200, 65).
    static Vec2 center_of(const Control* c) {
        const Rect2 r = c->get_global_rect();
        return r.position + r.size * 0.5f;
    }
    // The values are stored as given: nothing checks that the rank or the two flags fit the score.
    PlayResult result(int64_t score, double acc, bool fc = false, bool ap = false, std::string rank = "A") {
        PlayResult r;
        r.score = score;
        r.acc = acc;
        r.fc = fc;
        r.ap = ap;
        r.max_combo = 321;
        r.rank = std::move(rank);
        return r;
    }

    LogCapture quiet;  // missing charts and a missing save are expected here
    // Declared ahead of the tree, and so destroyed after everything in it.
    ScratchDir dir{"menu_world"};
    std::unique_ptr<SceneTree> tree;
    Gui* gui = nullptr;
    AppServices::Started services;
    UiKit* kit = nullptr;
    GameData* data = nullptr;
    Control* host = nullptr;
    MenuScreen* menu = nullptr;
    std::vector<std::string> starts;
    // Has an effect only when set before open_menu(), which reads it once.
    bool keep_service_prompt = false;

  private:
    Vec2 _viewport;
};

}  // namespace test
}  // namespace qv
