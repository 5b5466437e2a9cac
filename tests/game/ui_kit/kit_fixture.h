/*
 * Runs the kit against in-memory answers instead of a resource folder. KitFiles holds what a test
 * wants to exist and records what the kit asks for, kit_options turns it into the kit's callbacks,
 * and KitHarness starts a kit with them on a tree that is stepped by hand. The callbacks keep a
 * reference to KitFiles, so it must outlive the harness, and a later change to it is seen at the
 * next callback. Anything the kit reads while starting has to be set before the harness is built.
 */
#pragma once
// A kit on a headless tree with a fake resource folder: which names exist, and what they load as.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/settings_table.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/render/texture.h"
#include "platform/scene/scene_tree.h"
#include "platform/text/font.h"
#include "platform/ui/gui.h"
#include "platform/ui/theme_file.h"

namespace qv::test {

struct FakeFont : Font {
    using Font::Font;
};

struct KitFiles {
    std::set<std::string, std::less<>> present;      // names that exist
    // The loaders look only at this set and the exists callback only at present, so a file that is
    // found but fails to load has to be listed in both.
    std::set<std::string, std::less<>> undecodable;  // exist but do not load
    std::vector<std::string> probed;                 // every name asked about, in order
    std::string theme_file;                          // a theme file to load as the shared theme
    Settings settings = SettingsTable::read(SettingsTable::defaults());
    std::map<std::string, std::string, std::less<>> texts;
    int clicks = 0;
    Color accent = UiKit::CYAN;
};

inline UiKit::Options kit_options(KitFiles& files) {
    UiKit::Options o;
    o.exists = [&files](std::string_view name) {
        files.probed.emplace_back(name);
        return files.present.count(name) > 0;
    };
    // Each texture that loads is 4 x 4 and opaque white, so a width of 4 shows that it came
    // through this loader.
    o.load_texture = [&files](std::string_view name) -> std::shared_ptr<Texture> {
        if (files.undecodable.count(name)) return nullptr;
        Image img(4, 4);
        img.fill(Color(1, 1, 1, 1));
        return Texture::create_from_image(img);
    };
    o.load_font = [&files](const std::shared_ptr<FontLibrary>& fonts,
                           std::string_view name) -> std::shared_ptr<Font> {
        if (files.undecodable.count(name)) return nullptr;
        // A new object per load lets tests compare pointers to see which roles share a font.
        return std::make_shared<FakeFont>(fonts);
    };
    o.load_theme = [&files](const std::shared_ptr<FontLibrary>& fonts, std::string_view) {
        return files.theme_file.empty() ? std::shared_ptr<Theme>() : ThemeFile::load(files.theme_file, fonts);
    };
    o.settings = [&files] { return files.settings; };
    o.translate = [&files](std::string_view key) {
        const auto it = files.texts.find(key);
        // A key without a text comes back unchanged.
        return it == files.texts.end() ? std::string(key) : it->second;
    };
    o.play_ui = [&files] { ++files.clicks; };
    o.song_accent = [&files] { return files.accent; };
    return o;
}

inline void add_all_fonts(KitFiles& files) {
    for (const char* f : {"Rajdhani-Regular.ttf", "Audiowide-Regular.ttf", "Exo2.ttf",
                          "ChakraPetch-Regular.ttf", "Michroma-Regular.ttf"})
        files.present.insert(std::string(UiKit::FONT_DIR) + f);
}

// Owns a tree with a Gui and a started kit.
struct KitHarness {
    SceneTree tree;
    Gui* gui = nullptr;
    UiKit* kit = nullptr;
    explicit KitHarness(KitFiles& files, Vec2 viewport = {1280, 720}) {
        gui = Gui::install(tree);
        gui->set_viewport_size(viewport);
        kit = tree.add_service_of(std::make_unique<UiKit>(kit_options(files)));
    }
    // Time moves only here: 18 frames at the default step are 0.30 s.
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) tree.step(dt);
    }
};

}  // namespace qv::test
