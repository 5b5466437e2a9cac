/*
 * Exercises the menu screen as a whole: a test builds a MenuWorld with a number of songs, a window
 * size and a language, opens the menu and then drives it by clicks, raw input events, catalogue
 * and settings changes or resizes. Results are read back through MenuScreenProbe and StarMapProbe,
 * next to what the catalogue itself reports, so that screen, map and rail are checked to agree.
 * Records and song files are prepared before open_menu, because the first build already shows
 * them. Frames are advanced by hand wherever the menu queues work or animates, and checks made
 * without a frame in between demand an immediate effect.
 */
#include "game/screens/menu/menu_screen.h"
#include "game/data/palette.h"

#include <gtest/gtest.h>

#include "game/screens/menu_fixture.h"
#include "game/screens/star_map_probe.h"
#include "game/ui_kit/quorvale_button.h"
#include "platform/render/shader_material.h"
#include "platform/ui/texture_rect.h"

namespace qv {
namespace {

using P = MenuScreenProbe;
using test::MenuWorld;
using test::SongFile;

// Reads the keys in child order, which is the order of the cards on screen. Each child of the row
// must carry the "diff_key" meta, and a replaced card still in the row would show up as an extra
// key.
std::vector<std::string> card_keys(MenuScreen& m) {
    std::vector<std::string> keys;
    for (int i = 0; i < P::diff_row(m)->child_count(); ++i)
        keys.push_back(P::diff_row(m)->child(i)->get_meta("diff_key").as_string());
    return keys;
}

// The walk cannot be stopped early, so the !found test keeps the first match. Null means that no
// Label has this name; callers that dereference the result directly rely on the label being there.
Label* find_label(Node* root, std::string_view name) {
    Label* found = nullptr;
    root->walk([&](Node& n) {
        if (!found && n.name() == name) found = n.as<Label>();
    });
    return found;
}

// Compares the whole text, not a part of it, so spacing counts: "S  97.25%" needs both blanks.
bool has_text(Node* root, std::string_view text) {
    bool found = false;
    root->walk([&](Node& n) {
        if (auto* l = n.as<Label>(); l && l->text() == text) found = true;
    });
    return found;
}

TEST(MenuScreenBuild, ArchiveBarCountsClearedSongs) {
    MenuWorld w(25);
    // Three songs get a record on "EZ" although the menu does not open on a chosen difficulty
    // here: a song counts as cleared through a record on one of its difficulties.
    for (int i : {2, 5, 9}) w.data->records().save_best("EZ", w.result(500000, 80.0), i);
    w.data->records().save_best("HD", w.result(0, 0.0), 11);  // a score of 0 clears nothing
    MenuScreen& m = *w.open_menu();
    EXPECT_EQ(P::archive_label(m)->text(), "03 / 25 CLEARED");
    // The bar is 302 px wide when full, so 3 of 25 songs give 302 * 3 / 25 = 36.24 px.
    EXPECT_NEAR(P::archive_fill(m)->size().x, 302.0f * 3 / 25, 0.01f);
    EXPECT_EQ(P::index_label(m)->text(), "01 / 25");
    EXPECT_EQ(P::title(m)->text(), "Song 0");
    EXPECT_EQ(StarMapProbe::selected_index(*P::map(m)), 0);
    EXPECT_TRUE(P::start_btn(m)->has_focus());
}

TEST(MenuScreenBuild, EmptyCatalogueStillBuilds) {
    MenuWorld w(0);
    MenuScreen& m = *w.open_menu();
    EXPECT_EQ(P::difficulty(m), "HD");
    // With no songs the totals are shown as 1, never 0, which also keeps the archive ratio at 0 /
    // 1 instead of a division by zero.
    EXPECT_EQ(P::index_label(m)->text(), "01 / 01");
    EXPECT_EQ(P::archive_label(m)->text(), "00 / 01 CLEARED");
    EXPECT_EQ(P::archive_fill(m)->size().x, 0.0f);
    EXPECT_EQ(P::title(m)->text(), w.services.locale->t("menu.brand"));
    // The three standard cards are built even without a song to read charts from, each with level
    // "0.0".
    EXPECT_EQ(card_keys(m), (std::vector<std::string>{"EZ", "HD", "IN"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(find_label(P::diff_row(m)->child(i), "DiffLevel")->text(), "0.0");
    // A single placeholder tile stands in the rail. The assert has to stop the test here, because
    // the next line indexes the tile.
    ASSERT_EQ(P::tiles(m).size(), 1u);
    RailTile* tile = P::tiles(m)[0];
    EXPECT_TRUE(has_text(tile, "01"));
    EXPECT_TRUE(has_text(tile, "·"));
    EXPECT_TRUE(has_text(tile, "--"));
    // Choosing a card changes only the screen's own difficulty.
    P::select_difficulty(m, "IN");
    EXPECT_EQ(P::difficulty(m), "IN");
}

TEST(MenuScreenTexts, ChapterHeadlineTable) {
    // The text after the first "//" is appended only for some languages: "zh" and "mixed" show it,
    // "en" does not. It is trimmed, ends at a second "//" (of "A // B // C" only "B" remains), and
    // without a separator nothing is appended, not even the dot.
    struct Case {
        std::string lang, chapter, expected;
    } cases[] = {
        {"zh", "Neon Rim // the first crossing ", "SECTOR 01 · Nebula 0  ·  the first crossing"},
        {"mixed", "A // B // C", "SECTOR 01 · Nebula 0  ·  B"},
        {"zh", "no separator", "SECTOR 01 · Nebula 0"},
        {"en", "Neon Rim // the first crossing", "SECTOR 01 · Nebula 0"},
    };
    for (const Case& c : cases) {
        // The list of SongFile entries goes by song index, so the single entry sets the chapter of
        // song 0, the one selected when the menu opens.
        MenuWorld w(2, {1920, 1080}, false, c.lang, {SongFile{c.chapter, ""}});
        MenuScreen& m = *w.open_menu();
        EXPECT_EQ(P::sector_label(m)->text(), c.expected) << c.lang << " / " << c.chapter;
    }
}

TEST(MenuScreenSelection, StepsWrapAndTheScreenFollowsThroughSongChanged) {
    MenuWorld w(25);
    MenuScreen& m = *w.open_menu();
    std::vector<int> changes;
    // Connected after the menu was opened, so the list holds only the changes made by the steps
    // below.
    w.data->catalogue().song_changed.connect_unowned([&](int i) { changes.push_back(i); });
    // One step back from song 0 wraps to 25 - 1 = 24, shown as "25 / 25" since the label counts
    // from one.
    P::step_song(m, -1);
    EXPECT_EQ(w.data->catalogue().selected_song(), 24);
    EXPECT_EQ(P::index_label(m)->text(), "25 / 25");
    EXPECT_EQ(StarMapProbe::selected_index(*P::map(m)), 24);
    // The map remembers the node it is leaving: the move to 24 starts at the old selection, 0.
    EXPECT_EQ(StarMapProbe::travel_from(*P::map(m)), 0);
    P::step_song(m, +1);
    EXPECT_EQ(w.data->catalogue().selected_song(), 0);
    // Selected on the catalogue, past the screen: label, accent and map can only follow by way of
    // the song_changed signal.
    w.data->catalogue().select_song(6);
    EXPECT_EQ(P::index_label(m)->text(), "07 / 25");
    EXPECT_EQ(P::accent(m).to_rgba8(), w.data->catalogue().song_accent().to_rgba8());
    // One signal per change, in order; a screen that wrote the selection back to the catalogue and
    // caused a second signal would add entries here.
    EXPECT_EQ(changes, (std::vector<int>{24, 0, 6}));
    // The selected song again, from the map or the rail: nothing.
    P::map(m)->sector_selected.emit(6);
    P::select_from_rail(m, 6);
    EXPECT_EQ(changes.size(), 3u);
}

TEST(MenuScreenSelection, APressOnANodePastTheLastSongWrapsIntoTheCatalogue) {
    MenuWorld w(3);
    MenuScreen& m = *w.open_menu();
    w.frames(30);
    // The map has 8 nodes for only three songs, so nodes 3 to 7 can be pressed although no song
    // has that index.
    ASSERT_EQ(StarMapProbe::node_count(*P::map(m)), 8);
    std::vector<int> asked;
    P::map(m)->sector_selected.connect_unowned([&](int i) { asked.push_back(i); });
    std::vector<Vec2> nodes;
    P::map(m)->projected_nodes(nodes);
    // Projected nodes are in the map's own coordinates; a click needs window coordinates.
    w.click_at(P::map(m)->to_global(nodes[4]));
    // The map reports the raw node index. Wrapping is left to the receiver: 4 % 3 = 1.
    EXPECT_EQ(asked, std::vector<int>{4});
    EXPECT_EQ(w.data->catalogue().selected_song(), 1);  // 4 wraps over three songs
    // The map's own selection must also land on the wrapped node 1, not stay on the pressed node
    // 4.
    EXPECT_EQ(StarMapProbe::selected_index(*P::map(m)), 1);
    EXPECT_EQ(P::index_label(m)->text(), "02 / 03");
}

TEST(MenuScreenSelection, ASongWithoutTheDifficultyFallsBackToItsFirstKey) {
    // Neither "EZ" nor "HD" is in this chart, and "SP" is not a standard key. The note counts
    // differ (4 and 1), so the check on the note label shows which chart was read.
    const std::string only_in =
        R"("IN": {"level": 12, "notes": [{"t": 1}, {"t": 2}, {"t": 3}, {"t": 4}]}, "SP": {"level": 14, "notes": [{"t": 1}]})";
    MenuWorld w(3, {1920, 1080}, false, "en", {SongFile{}, SongFile{"", only_in}});
    // The last argument is the song index: the record belongs to song 1, whose file is the second
    // entry above.
    w.data->records().save_best("IN", w.result(912345, 97.25, true, false, "S"), 1);
    MenuScreen& m = *w.open_menu();
    P::select_difficulty(m, "HD");
    // Asserted because the fallback is only tested if the screen really holds "HD" before it moves
    // to a song that lacks it.
    ASSERT_EQ(P::difficulty(m), "HD");
    w.data->catalogue().select_song(1);
    EXPECT_EQ(P::difficulty(m), "IN");
    EXPECT_EQ(card_keys(m), (std::vector<std::string>{"IN", "SP"}));
    EXPECT_EQ(P::notes(m)->text(), "4");
    EXPECT_EQ(P::level(m)->text(), "Lv 12.0");
    // The score is padded to seven digits: 912345 becomes "0912345".
    EXPECT_TRUE(has_text(P::best_panel(m), "0912345   97.25%"));
    EXPECT_TRUE(has_text(P::diff_row(m), "S  97.25%"));
    // A key beyond the three standard ones gets the "ring" glyph, like "HD"; "IN" its own.
    auto glyph_of = [&](int card) {
        // Stays null when the card has no node with the "diff_glyph" meta, and the lambda then
        // returns a null texture.
        TextureRect* g = nullptr;
        P::diff_row(m)->child(card)->walk([&](Node& n) {
            if (n.has_meta("diff_glyph")) g = n.as<TextureRect>();
        });
        return g ? g->texture() : nullptr;
    };
    // Checked first so that the comparison below cannot succeed by comparing null with null.
    ASSERT_NE(glyph_of(0), nullptr);
    EXPECT_EQ(glyph_of(0), w.kit->icon("falling-star"));
    EXPECT_EQ(glyph_of(1), w.kit->icon("ring"));
}

TEST(MenuScreenSelection, ADifficultyCardFreedInItsOwnPressIsDetachedAtOnce) {
    MenuWorld w(3);
    MenuScreen& m = *w.open_menu();
    Node* old_card = P::diff_row(m)->child(2);
    ASSERT_EQ(old_card->get_meta("diff_key").as_string(), "IN");
    // A weak reference, because the card is destroyed during this test and the raw pointer says
    // nothing about that.
    WeakRef<Node> weak(old_card);
    // The press rebuilds the row that holds the pressed card while that card is still handling its
    // input. It therefore has to leave the row at once, so the row lists only new cards, but may
    // be destroyed only after the input has been dealt with.
    w.click_at(MenuWorld::center_of(static_cast<Control*>(old_card)));
    EXPECT_EQ(P::difficulty(m), "IN");
    EXPECT_EQ(w.data->catalogue().selected_difficulty(), "IN");
    ASSERT_TRUE(weak.valid()) << "kept alive until the end of the frame";
    EXPECT_EQ(old_card->parent(), nullptr);
    // Three keys and not six: the old cards are already out of the row before a frame has passed.
    EXPECT_EQ(card_keys(m), (std::vector<std::string>{"EZ", "HD", "IN"}));
    w.frames(1);
    EXPECT_FALSE(weak.valid());
    // Pressing the selected card again does nothing.
    Node* now = P::diff_row(m)->child(2);
    w.click_at(MenuWorld::center_of(static_cast<Control*>(now)));
    // A rebuild would have detached this card, so its unchanged parent proves that the row was
    // left alone.
    EXPECT_EQ(now->parent(), P::diff_row(m));
}

TEST(MenuScreenStart, StartingRefusesEverySelectionUntilCancelled) {
    MenuWorld w(5);
    MenuScreen& m = *w.open_menu();
    P::select_difficulty(m, "HD");
    w.frames(1);  // the rebuilt cards move Start
    w.click_at(MenuWorld::center_of(P::start_btn(m)));
    ASSERT_EQ(w.starts, std::vector<std::string>{"HD"});
    EXPECT_TRUE(P::start_btn(m)->is_disabled());
    EXPECT_EQ(P::start_btn(m)->text(), w.services.locale->t("menu.loading"));
    // The four ways to change the selection are tried in turn while a start is pending: stepping,
    // the rail, the map and a difficulty card. Each must leave both the catalogue and the screen
    // as they were.
    P::step_song(m, 1);
    P::select_from_rail(m, 3);
    P::map(m)->sector_selected.emit(2);
    P::select_difficulty(m, "EZ");
    EXPECT_EQ(w.data->catalogue().selected_song(), 0);
    EXPECT_EQ(P::difficulty(m), "HD");
    // The catalogue itself does accept song 4 here; it is the screen that keeps showing song 0.
    w.data->catalogue().select_song(4);  // a song change that still arrives is ignored
    EXPECT_EQ(P::index_label(m)->text(), "01 / 05");
    // A second start while one is pending must not send another request, so the list keeps its
    // single entry.
    P::start(m);
    EXPECT_EQ(w.starts.size(), 1u);
    m.cancel_start();
    EXPECT_FALSE(P::start_btn(m)->is_disabled());
    EXPECT_EQ(P::start_btn(m)->text(), "PLAY");
    // A disabled button cannot be used from the keyboard, so cancelling has to hand the focus back
    // as well as enable it.
    EXPECT_TRUE(P::start_btn(m)->has_focus());
    EXPECT_FALSE(m.handle_back());
}

TEST(MenuScreenBest, RecordsShowApOverFcAndZeroAsNotPlayed) {
    // The first record has both flags set and must show "AP" alone; the second has only the first
    // flag and shows "FC". The third is played but earns no badge, and the last, with a score of
    // 0, counts as not played although it was saved.
    struct Case {
        PlayResult rec;
        bool played;
        std::string badge;
    };
    // Used only to build the records for the table; every case then opens its own world, so no
    // record carries over to the next.
    MenuWorld probe(1);
    const Case cases[] = {{probe.result(1000000, 100.0, true, true, "Λ"), true, "AP"},
                          {probe.result(950000, 98.5, true, false, "S"), true, "FC"},
                          {probe.result(700000, 85.0, false, false, "B"), true, ""},
                          {probe.result(0, 0.0), false, ""}};
    for (const Case& c : cases) {
        MenuWorld w(2);
        w.data->records().save_best("HD", c.rec, 0);
        MenuScreen& m = *w.open_menu();
        P::select_difficulty(m, "HD");
        Label* badge = find_label(P::best_panel(m), "BestBadge");
        // A missing badge label and an empty one are both accepted as "no badge".
        EXPECT_EQ(badge ? badge->text() : std::string(), c.badge) << c.rec.score;
        const std::string not_played = w.services.locale->t("common.not_played");
        EXPECT_EQ(has_text(P::best_panel(m), not_played), !c.played) << c.rec.score;
        EXPECT_EQ(has_text(P::diff_row(m), not_played), true);  // EZ and IN have no record
        if (c.played) {
            // The combo is not passed to result() above; the fixture supplies 321.
            EXPECT_TRUE(has_text(P::best_panel(m), format_text("MAX COMBO %d", 321)));
        }
    }
}

TEST(MenuScreenLayout, TheLogoBlockEndsAboveTheTopRowNumbersOfTheMap) {
    struct Case {
        Vec2 size;
        bool touch;
        const char* lang;  // the tagline's script sets the height of its row
    } cases[] = {{{1920, 1080}, false, "en"}, {{1280, 720}, false, "en"},  {{2560, 1080}, false, "en"},
                 {{1280, 720}, true, "en"},   {{1920, 1080}, false, "zh"}, {{1920, 1080}, false, "ja"},
                 {{1920, 1080}, false, "ko"}, {{1920, 1080}, false, "th"}, {{1920, 1080}, false, "vi"},
                 {{1920, 1080}, false, "ru"}};
    for (const Case& c : cases) {
        MenuWorld w(25, c.size, c.touch, c.lang);
        w.data->records().save_best("HD", w.result(900000, 95.0), 0);  // the cleared count shows digits
        MenuScreen& m = *w.open_menu();
        w.frames(60);  // past the intro's slide
        const std::string name = (c.touch ? "touch " : "desktop ") + std::to_string(int(c.size.x)) + "x" +
                                 std::to_string(int(c.size.y)) + " " + c.lang;
        const StarMap& map = *P::map(m);
        std::vector<Vec2> design;
        // The layout is in design units. The scale s turns it into the map's pixels, and the map's
        // origin then moves the boxes into the window.
        StarMapProbe::node_layout(map, design);
        const float s = StarMapProbe::design_scale(map);
        const Vec2 origin = map.get_global_rect().position;
        // The logo block as drawn (it may be scaled down by the touch layout).
        const Rect2 logo = P::logo(m)->get_global_rect();
        const float logo_bottom = logo.position.y + logo.size.y * P::logo(m)->scale().y;
        const float logo_right = logo.position.x + logo.size.x * P::logo(m)->scale().x;
        // Counts the boxes that were really compared. If no number stood in the logo's columns,
        // the loop would pass without testing anything, so zero is a failure.
        int checked = 0;
        for (size_t i = 0; i < design.size(); ++i) {
            // Both states are measured, as the rectangle of a number depends on whether its node
            // is selected.
            for (bool selected : {false, true}) {
                Rect2 box =
                    StarMapProbe::number_rect(design[i], s, selected, StarMapProbe::number_place(map));
                box.position += origin;
                box.position.y -= 3.0f * s;  // the highest point of the bob
                // A number wholly to the left or right of the logo cannot touch it, whatever its
                // height.
                if (box.position.x > logo_right || box.end().x < logo.position.x) continue;
                ++checked;
                EXPECT_LE(logo_bottom, box.position.y)
                    << name << ": node " << i << (selected ? " (selected)" : "")
                    << " has its number under the logo block";
            }
        }
        EXPECT_GT(checked, 0) << name;
    }
}

TEST(MenuScreenTheme, IconsTakeTheNewAccentInsteadOfMultiplyingTheOldOne) {
    MenuWorld w(3);
    MenuScreen& m = *w.open_menu();
    // What an icon is drawn in: its own tint times the item's modulate.
    auto drawn = [](const TextureRect* t) { return t->self_modulate() * t->modulate(); };
    // Looks the card up again on each call, by the key the screen holds, so no pointer to a
    // replaced card is kept.
    auto selected_glyph = [&] {
        TextureRect* g = nullptr;
        for (int i = 0; i < P::diff_row(m)->child_count(); ++i) {
            Node* card = P::diff_row(m)->child(i);
            if (card->get_meta("diff_key").as_string() != P::difficulty(m)) continue;
            card->walk([&](Node& n) {
                if (n.has_meta("diff_glyph")) g = n.as<TextureRect>();
            });
        }
        return g;
    };
    ASSERT_NE(P::tag_badge(m), nullptr);
    // Two themes in a row: the second change starts from an accent that is not the original.
    // Multiplying would show at once, since a pure red (1, 0, 0) times a pure green (0, 1, 0)
    // gives black instead of green.
    for (const char* theme : {"洋红", "琥珀"}) {
        w.data->settings().set_setting(SettingKey::ThemeColor, theme);
        w.frames(2);
        const Color a = P::accent(m);
        EXPECT_TRUE(drawn(P::tag_badge(m)).is_equal_approx(a))
            << theme << " " << drawn(P::tag_badge(m)).to_html();
        TextureRect* g = selected_glyph();
        ASSERT_NE(g, nullptr);
        // The glyph of the selected card is drawn at 0.9 opacity, the badge above at the accent's
        // own.
        EXPECT_TRUE(drawn(g).is_equal_approx(a.with_alpha(0.9f))) << theme << " " << drawn(g).to_html();
    }
}

TEST(MenuScreenTheme, ThemeColourRetintsWithoutTravelAndUnchangedAccentDoesNothing) {
    MenuWorld w(6);
    MenuScreen& m = *w.open_menu();
    w.data->catalogue().select_song(2);
    // Lets the travel and the card pop of the song change finish; otherwise the checks for "no
    // travel" and "no pop" below would see those of the song and not of the theme.
    w.frames(40);
    const int glides = P::glides(m);
    // Any setting unrelated to colour will do: it reaches the menu as a settings change but leaves
    // the accent equal, so no glide may follow.
    w.data->settings().set_setting(SettingKey::MusicVolume, 0.5);
    w.frames(1);
    EXPECT_EQ(P::glides(m), glides) << "a settings change that keeps the accent changes nothing";
    const uint32_t song_accent = P::accent(m).to_rgba8();
    // Returns 0 when the material, the parameter or a colour in it is missing, so the assert below
    // fails cleanly instead of the test reading a bad variant.
    auto title_end = [&] {
        const auto& mat = P::title(m)->material();
        const ShaderParameter* p = mat ? mat->get_shader_parameter("tint_b") : nullptr;
        return p && std::holds_alternative<Color>(*p) ? std::get<Color>(*p).to_rgba8() : 0u;
    };
    ASSERT_EQ(title_end(), song_accent);
    w.data->settings().set_setting(SettingKey::ThemeColor, "琥珀");
    const uint32_t amber = palette::GOLD.to_rgba8();
    // No frame has run since the setting changed: the accent is replaced inside the change itself.
    EXPECT_EQ(P::accent(m).to_rgba8(), amber);
    EXPECT_EQ(title_end(), song_accent) << "the title keeps its end colour until the next song or difficulty";
    EXPECT_FLOAT_EQ(P::card(m)->modulate().a, 1.0f) << "no card pop";
    EXPECT_EQ(StarMapProbe::travel_from(*P::map(m)), -1);
    EXPECT_FLOAT_EQ(StarMapProbe::select_flash(*P::map(m)), 1.0f);
    EXPECT_EQ(P::archive_fill(m)->color().to_rgba8(), amber);
    w.frames(1);
    // The rail is centred once, and only in the next frame, because centring requests are queued.
    EXPECT_EQ(P::glides(m), glides + 1);
    for (RailTile* t : P::tiles(m)) {
        ColorRect* fill = nullptr;
        t->walk([&](Node& n) {
            if (n.has_meta("rail_fill")) fill = n.as<ColorRect>();
        });
        ASSERT_NE(fill, nullptr);
        // Opacity is left out of the comparison; only the hue of the fill has to be the new
        // accent, in every tile.
        EXPECT_EQ(fill->color().with_alpha(1).to_rgba8(), amber) << t->name();
    }
    // Picks a difficulty that differs from the current one, because choosing the selected one
    // again does nothing and would not refresh the title.
    P::select_difficulty(m, P::difficulty(m) == "IN" ? "HD" : "IN");
    EXPECT_EQ(title_end(), amber);
}

TEST(MenuScreenRail, TilesSelectButDragsAndTheSelectedTileDoNot) {
    MenuWorld w(25);
    MenuScreen& m = *w.open_menu();
    w.frames(40);
    RailTile* t1 = P::tiles(m)[1];
    w.click_at(MenuWorld::center_of(t1));
    EXPECT_EQ(w.data->catalogue().selected_song(), 1);
    // Pressing the selected tile does nothing.
    std::vector<int> changes;
    w.data->catalogue().song_changed.connect_unowned([&](int i) { changes.push_back(i); });
    // The selection made by the first click glides the rail, so the tile's centre may be read only
    // after the rail has come to rest.
    w.frames(40);
    w.click_at(MenuWorld::center_of(P::tiles(m)[1]));
    EXPECT_TRUE(changes.empty());

    // Within the 2 px dead zone a press is still a tap; beyond it, a drag that selects nothing.
    struct Case {
        InputKind press, move;
        float dx;
        bool selects;
    } cases[] = {{InputKind::MouseButton, InputKind::MouseMotion, 1.5f, true},
                 {InputKind::MouseButton, InputKind::MouseMotion, -40.0f, false},
                 {InputKind::ScreenTouch, InputKind::ScreenDrag, -40.0f, false}};
    // Moves on by one tile per case (2, 3, 4), so no case presses the tile that is already
    // selected, which would never select anything.
    int target = 2;
    for (const Case& c : cases) {
        w.frames(40);
        const int before_song = w.data->catalogue().selected_song();
        const int before_scroll = P::rail_scroll(m)->scroll_horizontal();
        const Vec2 at = MenuWorld::center_of(P::tiles(m)[static_cast<size_t>(target)]);
        InputEvent e;
        e.kind = c.press;
        e.button = MouseButton::Left;
        e.position = at;
        e.pressed = true;
        w.tree->dispatch_input(e);
        // The distance is split over four moves: 1.5 px gives steps of 0.375 px and never leaves
        // the dead zone, while -40 px gives steps of -10 px.
        for (int k = 1; k <= 4; ++k) {
            InputEvent mv;
            mv.kind = c.move;
            mv.position = at + Vec2(c.dx * static_cast<float>(k) / 4.0f, 0);
            mv.relative = {c.dx / 4.0f, 0};
            mv.button_mask = 1u;
            w.tree->dispatch_input(mv);
        }
        // The same event object serves for press and release, and dispatching the press may have
        // marked it as handled; left set, the mark would go along with the release.
        e.handled = false;
        e.pressed = false;
        e.position = at + Vec2(c.dx, 0);
        w.tree->dispatch_input(e);
        if (c.selects) {
            EXPECT_EQ(w.data->catalogue().selected_song(), target);
        } else {
            EXPECT_EQ(w.data->catalogue().selected_song(), before_song) << "a drag never presses a tile";
            // Of the 40 px, the first 10 px step only crosses the dead zone and the other three
            // scroll: 3 * 10 = 30. A move applied twice, by the tile and by the container, would
            // give about double.
            EXPECT_NEAR(P::rail_scroll(m)->scroll_horizontal() - before_scroll, 30, 1)
                << "scrolled once, past the dead zone";
        }
        ++target;
    }
}

TEST(MenuScreenRail, WheelStepsAndCentringAtBothEnds) {
    MenuWorld w(25);
    MenuScreen& m = *w.open_menu();
    w.frames(40);
    ScrollContainer* s = P::rail_scroll(m);
    EXPECT_EQ(s->scroll_horizontal(), 0) << "the first tile cannot pass the left end";
    // One wheel notch scrolls 120 px and leaves the selection alone; the notch back returns
    // exactly to 0.
    w.pointer(InputKind::MouseButton, MenuWorld::center_of(P::tiles(m)[2]), true, {}, MouseButton::WheelDown);
    EXPECT_EQ(s->scroll_horizontal(), 120);
    w.pointer(InputKind::MouseButton, MenuWorld::center_of(P::tiles(m)[2]), true, {}, MouseButton::WheelUp);
    EXPECT_EQ(s->scroll_horizontal(), 0);

    w.data->catalogue().select_song(12);
    w.frames(40);
    const RailTile* mid = P::tiles(m)[12];
    // The tile's position is within the scrolled strip, so its centre less the scroll offset is
    // its place in the view, which must be the middle.
    EXPECT_NEAR(mid->position().x + mid->size().x / 2 - static_cast<float>(s->scroll_horizontal()),
                s->size().x / 2, 1.0f);
    w.data->catalogue().select_song(24);
    w.frames(40);
    const RailTile* last = P::tiles(m)[24];
    // The strip, the parent of the tiles, can scroll by its own width less the visible width and
    // no further.
    const float max_scroll = P::tiles(m)[24]->parent()->as<Control>()->size().x - s->size().x;
    const float centred = last->position().x + last->size().x / 2 - s->size().x / 2;
    // The last tile is centred as far as the strip allows, hence the smaller of the two values.
    EXPECT_NEAR(static_cast<float>(s->scroll_horizontal()), std::min(centred, max_scroll), 1.0f);

    // Three requests in one frame: one glide.
    const int glides = P::glides(m);
    P::queue_center(m);
    P::queue_center(m);
    P::queue_center(m);
    w.frames(1);
    EXPECT_EQ(P::glides(m), glides + 1);
}

TEST(MenuScreenRail, EdgeFadesShowOnlyOverTilesRunningUnderThem) {
    MenuWorld w(25);
    MenuScreen& m = *w.open_menu();
    w.frames(40);
    // The first song centred: the left end shows the empty pad, the tiles run past the right end.
    EXPECT_LT(P::fade(m, 0)->modulate().a, 0.01f);
    EXPECT_GT(P::fade(m, 1)->modulate().a, 0.99f);
    // A song in the middle of 25 has tiles running out on both sides, so both fades show.
    w.data->catalogue().select_song(12);
    w.frames(40);
    EXPECT_GT(P::fade(m, 0)->modulate().a, 0.99f);
    EXPECT_GT(P::fade(m, 1)->modulate().a, 0.99f);
    w.data->catalogue().select_song(24);
    w.frames(40);
    EXPECT_GT(P::fade(m, 0)->modulate().a, 0.99f);
    // With the last song selected the sides are swapped: now the right end has nothing left to
    // cover.
    EXPECT_LT(P::fade(m, 1)->modulate().a, 0.01f);
}

TEST(MenuScreenLanguage, LanguageChangeRebuildsTheRailAndCards) {
    MenuWorld w(4);
    MenuScreen& m = *w.open_menu();
    // The weak reference keeps the old address for comparison and later tells when the tile is
    // gone.
    WeakRef<RailTile> old_tile(P::tiles(m)[0]);
    w.services.locale->set_language("de", false);
    // The rail is rebuilt inside set_language. The old tile is still alive at this point, so the
    // new one cannot have been given the same address.
    EXPECT_NE(P::tiles(m)[0], old_tile.get());
    w.frames(1);
    EXPECT_FALSE(old_tile.valid());
    ColorRect* fill = nullptr;
    // Tile 1 is used because song 0 is the selected one and this test is about an ordinary tile.
    P::tiles(m)[1]->walk([&](Node& n) {
        if (n.has_meta("rail_fill")) fill = n.as<ColorRect>();
    });
    ASSERT_NE(fill, nullptr);
    EXPECT_FLOAT_EQ(fill->color().a, 0.85f) << "build colour until the next re-tint";
    EXPECT_EQ(P::start_btn(m)->text(), w.services.locale->t("menu.start"));
}

TEST(MenuScreenLayout, TouchSizesTable) {
    // The card takes 0.4 of the window's width, up to 636: 1280 gives 512, while 2400 would give
    // 960 and is capped. The two middle rows lie one pixel apart to pin the width, 1460, from
    // which the right footer group is shown.
    struct Case {
        Vec2 size;
        float card_width;
        bool footer_right;
    } cases[] = {{{1280, 720}, 512, false},
                 {{1459, 720}, 583.6f, false},
                 {{1460, 720}, 584, true},
                 {{2400, 1080}, 636, true}};
    for (const Case& c : cases) {
        MenuWorld w(25, c.size, true);
        MenuScreen& m = *w.open_menu();
        w.frames(60);  // the intro's slides have ended
        PanelContainer* card = P::card(m);
        const float w_ = c.size.x, h = c.size.y;
        // The left offset is counted from the window's right edge and is negative; a card 512 wide
        // with the margin of 76 has an offset of -588.
        EXPECT_NEAR(-card->offset(SIDE_LEFT) - 76.0f, c.card_width, 0.01f) << w_;
        EXPECT_EQ(card->offset(SIDE_TOP), 96.0f);
        const float need = card->get_combined_minimum_size().y;
        // The share of the card's needed height that the window leaves for it. It never enlarges
        // the card, and it stops at 0.4 even if the card then still does not fit.
        const float fit = std::clamp((h - 96.0f - MenuScreen::TOUCH_CARD_BOTTOM) / need, 0.4f, 1.0f);
        EXPECT_NEAR(P::card_fit(m), fit, 1e-4f) << w_;
        // The contents can demand more than the computed width, and the rail has to give way to
        // the width really shown.
        const float shown_w = std::max(c.card_width, card->get_combined_minimum_size().x);
        // The card's visible left edge once it has shrunk towards the right. With a width of 1280,
        // a card of 512 and a fit of 0.8: 1280 - 512 - 76 = 692, plus 512 * 0.2 = 102.4, gives
        // 794.4.
        const float xc = (w_ - shown_w - 76.0f) + shown_w * (1.0f - fit);
        const Rect2 shown = card->get_global_rect();
        EXPECT_NEAR(shown.position.x + shown.size.x, w_ - 76.0f, 0.5f) << "shrinks towards the right edge";
        // At a height of 720 the factor is 0.667 and the lift 113.3, so the rail starts at 720 -
        // 113.3 - 112 = 494.7.
        const float lift = 170.0f * std::clamp(h / 1080.0f, 0.55f, 1.0f);
        EXPECT_NEAR(P::rail_scroll(m)->get_global_rect().position.y, h - lift - 112.0f, 0.5f);
        // The rail ends 26 px before the card, but this is checked only where that leaves its
        // right edge beyond 200 px.
        if (xc - 26.0f > 200.0f) {
            EXPECT_NEAR(P::rail_scroll(m)->offset(SIDE_RIGHT), xc - 26.0f, 0.5f);
        }
        EXPECT_NEAR(P::map(m)->content_bottom_limit, h - lift - 144.0f, 0.01f);
        // The map is inset only by the part the card really covers. At 1280 the first terms give
        // 696 + 54 = 750; with the card's edge at 794.4 the rail ends at 768.4, the difference is
        // negative and the inset is 0.
        EXPECT_NEAR(P::map(m)->content_inset_right,
                    std::max(0.0f, 1044.0f * w_ / 1920.0f + 54.0f - (xc - 26.0f)), 0.01f);
        EXPECT_EQ(P::footer_right(m)->is_visible(), c.footer_right) << w_;
        // 12 % of the rail's width, capped at 64 px, a cap reached from a rail of about 533 px.
        const float fade_w = std::min(64.0f, 0.12f * P::rail_scroll(m)->size().x);
        EXPECT_NEAR(P::fade(m, 0)->size().x, fade_w, 0.5f);
        EXPECT_NEAR(P::pad_l(m)->custom_minimum_size().x,
                    std::max(0.5f * P::rail_scroll(m)->size().x - 62.0f, 0.0f), 0.5f);
    }
}

// In the touch layout the card is shrunk to fit between the top actions and the footer: neither the
// buttons above it nor either footer group below it may touch what it shows.
TEST(MenuScreenLayout, TouchCardKeepsClearOfTopActionsAndFooter) {
    for (Vec2 size : {Vec2{1280, 720}, Vec2{1600, 720}, Vec2{1280, 960}}) {
        MenuWorld w(25, size, true);
        MenuScreen& m = *w.open_menu();
        w.frames(60);
        const Rect2 card = P::card(m)->get_global_rect();
        float actions_bottom = 0.0f;
        for (int i = 0; i < P::top_row(m)->child_count(); ++i)
            if (auto* c = P::top_row(m)->child(i)->as<Control>(); c && c->is_visible())
                actions_bottom = std::max(actions_bottom, c->get_global_rect().end().y);
        EXPECT_GE(card.position.y - actions_bottom, 8.0f) << size.x << "x" << size.y;
        for (BoxContainer* group : {P::footer_left(m), P::footer_right(m)}) {
            // Groups that are not shown cannot collide with the card; at a width of 1280 this
            // drops the right one.
            if (!group->is_visible_in_tree()) continue;
            const Rect2 g = group->get_global_rect();
            // A group entirely to the left or right of the card may reach as high as it likes;
            // only one that shares columns with the card needs the 8 px gap below it.
            const bool beside = g.end().x <= card.position.x || g.position.x >= card.end().x;
            EXPECT_TRUE(beside || g.position.y - card.end().y >= 8.0f)
                << size.x << "x" << size.y << " " << group->name() << " reaches under the card";
        }
        // Guards against passing by shrinking too far: the card keeps at least 0.4 of its needed
        // height, with half a pixel for rounding.
        EXPECT_GE(card.size.y, 0.4f * P::card(m)->get_combined_minimum_size().y - 0.5f);
    }
}

// A new song rebuilds the card's texts and difficulty cards; the touch layout fits the card again,
// so Start stays above the footer (the card once kept the size its rebuilt rows asked for midway).
TEST(MenuScreenLayout, ASongChangeRefitsTheTouchCard) {
    MenuWorld w(25, {1600, 720}, true);
    MenuScreen& m = *w.open_menu();
    w.frames(60);
    // The last step returns to the song the menu opened on, so the fit is also checked after two
    // earlier refits.
    for (int song : {4, 11, 0}) {
        w.data->catalogue().select_song(song);
        w.frames(40);  // the card's pop has ended
        P::select_difficulty(m, "HD");
        w.frames(2);
        const Rect2 card = P::card(m)->get_global_rect();
        EXPECT_LE(card.end().y, 720 - MenuScreen::TOUCH_CARD_BOTTOM + 0.5f) << "song " << song;
        // The scale really applied must equal the fit last computed; a fit worked out for the old
        // rows, or not applied, shows here.
        EXPECT_NEAR(P::card(m)->scale().y, P::card_fit(m), 1e-4f) << "song " << song;
        EXPECT_LE(P::start_btn(m)->get_global_rect().end().y, card.end().y + 0.5f) << "song " << song;
    }
}

// The window settles its size a frame after the menu was built (a simulated or handheld size, the
// design size of the touch layout), while the intro still slides the rail in: the rail must end on
// the new layout's place with its tiles in the window, not on the place of the first layout.
TEST(MenuScreenLayout, AResizeDuringTheIntroLeavesTheRailOnItsNewPlace) {
    // In the first case width and height both change, in the second only the width, so the rail
    // must end at the same height of 494.7 in both. The desktop case uses a fixed distance from
    // the bottom instead: 900 - 268 = 632.
    struct Case {
        bool touch;
        Vec2 built, settled;
        float rail_top;  // from the settled height
    } cases[] = {{true, {1920, 1080}, {1600, 720}, 720 - 170 * (720.0f / 1080) - 112},
                 {true, {1280, 720}, {1600, 720}, 720 - 170 * (720.0f / 1080) - 112},
                 {false, {1920, 1080}, {1600, 900}, 900 - 268}};
    for (const Case& c : cases) {
        MenuWorld w(25, c.built, c.touch);
        MenuScreen& m = *w.open_menu();
        // Called with no frame after opening, so the slide is still aimed at the first layout's
        // position.
        w.resize(c.settled);
        w.frames(90);  // the intro (0.28 s delay, 0.7 s slide) has ended
        const Rect2 rail = P::rail_scroll(m)->get_global_rect();
        EXPECT_NEAR(rail.position.y, c.rail_top, 0.5f) << c.settled.x << "x" << c.settled.y;
        EXPECT_LE(rail.end().y, c.settled.y);
        const Rect2 tile = P::tiles(m)[0]->get_global_rect();
        EXPECT_GE(tile.position.y, rail.position.y - 0.5f) << "the tiles ride in the rail";
        EXPECT_NEAR(P::fade(m, 0)->get_global_rect().position.y, rail.position.y, 0.5f) << "so do the fades";
    }
}

TEST(MenuScreenLayout, DesktopKeepsItsPlacesOnResize) {
    MenuWorld w(25, {1920, 1080});
    MenuScreen& m = *w.open_menu();
    const Rect2 card = P::card(m)->get_global_rect();
    // On a 1920 x 1080 desktop the card spans 1208 from the left, 142 from the top, and is 1080 -
    // 142 - 134 = 804 high.
    EXPECT_NEAR(card.position.x, 1920 - 712, 0.5f);
    EXPECT_NEAR(card.position.y, 142, 0.5f);
    EXPECT_NEAR(card.size.y, 1080 - 142 - 134, 0.5f);
    const float rail_right = P::rail_scroll(m)->offset(SIDE_RIGHT);
    w.resize({1600, 900});
    // Desktop offsets are fixed distances from the window's edges, so a resize moves the edges but
    // leaves the offsets alone, whereas the touch layout works them out again from the window's
    // size.
    EXPECT_EQ(P::rail_scroll(m)->offset(SIDE_RIGHT), rail_right);
    EXPECT_EQ(P::card(m)->offset(SIDE_TOP), 142.0f);
    EXPECT_EQ(P::pad_l(m)->custom_minimum_size().x, 470.0f);
}

// The top actions are one row of equal buttons in every language, whichever font draws their texts:
// a text that needs the fallback font for a few letters (Vietnamese marks) gets that font's taller
// line, and its button must not stand out of the row. A switch back gives the row its own height again.
std::vector<float> top_heights(MenuScreen& m) {
    std::vector<float> heights;
    for (const char* key : {"menu.tutorial", "menu.settings", "menu.credits", "menu.quit"}) {
        // The buttons are named by their translation keys and not by their texts, so the same path
        // finds them in every language.
        const Node* b = m.get_node(std::string("TopActions/") + key);
        // A button that is not found yields -1, which can match no real height, so the callers'
        // checks fail rather than skip it.
        heights.push_back(b ? b->as<Control>()->size().y : -1.0f);
    }
    return heights;
}

TEST(MenuScreenLayout, TopActionsKeepOneHeightInEveryLanguage) {
    for (const LanguageEntry& lang : Locale::LANGS) {
        SCOPED_TRACE(std::string(lang.code));
        MenuWorld w(2, {1920, 1080}, false, std::string(lang.code));
        const std::vector<float> h = top_heights(*w.open_menu());
        // The first button is the measure for the others, so it must exist before they are
        // compared with it.
        ASSERT_GT(h[0], 0.0f);
        EXPECT_GE(h[0], 40.0f);
        for (float v : h) EXPECT_NEAR(v, h[0], 0.5f);
    }
    MenuWorld w(2, {1920, 1080}, false, "en");
    MenuScreen& m = *w.open_menu();
    const float english = top_heights(m)[0];
    // The order matters: "vi" makes the row take on another font's line height, and only then can
    // the return to "en" show that no height was left behind.
    for (const char* code : {"vi", "en"}) {
        SCOPED_TRACE(code);
        w.services.locale->set_language(code, false);
        // A new text changes the minimum sizes; the row is measured only after the layout has had
        // frames to settle.
        w.frames(2);
        const std::vector<float> h = top_heights(m);
        for (float v : h) EXPECT_NEAR(v, h[0], 0.5f);
        // Wrapped in a string_view to compare the characters; two const char* would compare
        // addresses.
        if (std::string_view(code) == "en") {
            EXPECT_NEAR(h[0], english, 0.5f) << "the row shrinks back";
        }
    }
}
}  // namespace
}  // namespace qv
