// The legal and credits panels and the new-or-returning prompt, on their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "game/data/save_file.h"
#include "game/data/song_order.h"
#include "game/screens/documents/legal_texts.h"
#include "game/screens/startup/privacy_consent.h"
#include "game/services/boot_guard.h"
#include "game/services/local_store.h"
#include "menu_flow_fixture.h"
#include "platform/ui/rich_text_label.h"
#include "platform/ui/scroll_container.h"

namespace qv::test {
namespace {

// The panel's ownership passes to the tree, so the returned pointer is borrowed and lasts only as
// long as the node does. Two frames run before the return, so callers look at a panel that has
// already been stepped.
template <class T>
T* open_panel(FlowWorld& w, std::unique_ptr<T> panel) {
    T* p = w.tree->root()->add(std::move(panel));
    w.frames(2);
    return p;
}

TEST(LegalModal, DocumentLanguageByInterfaceLanguageAndTabs) {
    struct Case {
        const char* lang;
        bool chinese;
    };
    // "mixed" counts as Chinese. "ja" stands for the languages without a document of their own: it
    // gets the English text, not a Japanese one.
    for (const Case& c : {Case{"zh", true}, Case{"mixed", true}, Case{"en", false}, Case{"ja", false}}) {
        SCOPED_TRACE(c.lang);
        FlowWorld w(c.lang);
        LegalModal* m = open_panel(w, std::make_unique<LegalModal>(w.services.data(), "", ""));
        EXPECT_EQ(m->active_tab(), "privacy");
        const char* titles_zh[] = {"隐私政策", "用户协议", "适龄提示"};
        const char* titles_en[] = {"Privacy Policy", "User Agreement", "Age Rating Notice"};
        for (int i = 0; i < 3; ++i) {
            // The first tab is not pressed, because the privacy document must be open from the
            // start. The others are reached by focus and Enter, so the keyboard path is tested
            // along with the switch.
            if (i > 0) {
                m->tab_button(i)->grab_focus();
                w.tap(Key::ENTER);
            }
            EXPECT_EQ(m->active_tab(), LegalModal::LEGAL_TABS[static_cast<size_t>(i)].id);
            // The text is read again after each switch and searched for the title in one language
            // only, so a tab that kept the previous document fails.
            const std::string text = m->document()->get_parsed_text();
            EXPECT_NE(text.find(c.chinese ? titles_zh[i] : titles_en[i]), std::string::npos)
                << text.substr(0, 80);
            // The frame is Chinese in every language.
            EXPECT_EQ(m->tab_button(i)->text(), LegalModal::LEGAL_TABS[static_cast<size_t>(i)].label);
        }
        EXPECT_EQ(m->close_button()->text(), "关闭");
    }
}

TEST(LegalModal, HeadingsTakeTheAccentAndTabsRestartAtTheTop) {
    FlowWorld w("en");
    // The colour is set before the panel is built, so the source read below must already carry it.
    // This setting is expected to give ffd166.
    w.data->settings().set_setting(SettingKey::ThemeColor, std::string("琥珀"));
    LegalModal* m = open_panel(w, std::make_unique<LegalModal>(w.services.data(), "", ""));
    // The source with its tags is read here, since the checks are about the tags themselves. It is
    // bound by reference, so both searches come before select_tab changes the document.
    const std::string& src = m->document()->text();
    // "@H@" is the mark that with_accent replaces with the accent's hex digits. One left over
    // would mean a heading without its colour.
    EXPECT_EQ(src.find("@H@"), std::string::npos);
    EXPECT_NE(src.find("[color=ffd166][b]Quorvale Privacy Policy"), std::string::npos);
    // Scrolls away from the top first, or the zero expected below would hold without any reset.
    m->scroll()->set_scroll_vertical(400);
    m->select_tab("terms");
    w.frames(1);
    EXPECT_EQ(m->scroll()->scroll_vertical(), 0);
    // Red comes out as ff0000 with no "#" in front, and both marks are replaced, not just the
    // first.
    EXPECT_EQ(DocumentPanel::with_accent("[color=@H@]a[/color][color=@H@]", Color(1, 0, 0)),
              "[color=ff0000]a[/color][color=ff0000]");
}

TEST(LegalModal, LinksOnlyForHttpsAddressesFromTheBuild) {
    struct Case {
        const char* privacy;
        const char* terms;
        bool privacy_shown, terms_shown;
    };
    // Each link is judged by itself: in the third row the http privacy address stays hidden while
    // the https terms address shows. An empty address and any other scheme hide the link.
    const Case cases[] = {{"", "", false, false},
                          {"https://example.org/p", "", true, false},
                          {"http://example.org/p", "https://example.org/t", false, true},
                          {"javascript:alert(1)", "file:///etc/passwd", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.privacy) + " / " + c.terms);
        FlowWorld w("zh");
        LegalModal* m = open_panel(w, std::make_unique<LegalModal>(w.services.data(), c.privacy, c.terms));
        EXPECT_EQ(m->privacy_link()->is_visible(), c.privacy_shown);
        EXPECT_EQ(m->terms_link()->is_visible(), c.terms_shown);
    }
}

TEST(DocumentPanels, CloseOnceOnEscOrBackTwiceAndIgnoreRepeats) {
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        FlowWorld w("en");
        // The two arms yield different panel types, so one is cast to the shared base. The other
        // arm then converts by itself and the same steps run on both panels.
        DocumentPanel* p = kind == 0 ? static_cast<DocumentPanel*>(open_panel(
                                           w, std::make_unique<LegalModal>(w.services.data(), "", "")))
                                     : open_panel(w, std::make_unique<CreditsModal>(w.services.data()));
        int closed = 0;
        p->closed.connect_unowned([&] { ++closed; });
        w.key(Key::ESCAPE, true, true);  // a repeat alone does nothing
        // The wait is as long as the one that lets a real close finish below, so a close started
        // by the repeat would have shown by now.
        w.seconds(0.3);
        EXPECT_FALSE(p->closing());
        w.key(Key::ESCAPE);
        // A second request while the first close is under way must be absorbed. Without that guard
        // the signal would come twice and a listener would act twice. Afterwards only the counter
        // is read, not the panel.
        p->close_modal();
        w.seconds(0.3);
        EXPECT_EQ(closed, 1);
    }
}

TEST(DocumentPanels, EnterRightAfterOpeningPressesClose) {
    FlowWorld w("en");
    CreditsModal* p = open_panel(w, std::make_unique<CreditsModal>(w.services.data()));
    int closed = 0;
    p->closed.connect_unowned([&] { ++closed; });
    // The close button must hold the focus two frames after opening, since the key below is sent
    // with no click or focus move. The key is Space, which activates the focused button.
    EXPECT_TRUE(p->close_button()->has_focus());
    w.tap(Key::SPACE);
    w.seconds(0.3);
    EXPECT_EQ(closed, 1);
}

TEST(CreditsModal, FrameFollowsLanguageBodyStaysAsBuilt) {
    FlowWorld w("ja");
    w.data->settings().set_setting(SettingKey::ThemeColor, std::string("洋红"));
    CreditsModal* p = open_panel(w, std::make_unique<CreditsModal>(w.services.data()));
    // Copied before the language change, so the last check compares the body with what was first
    // built.
    const std::string body = p->document()->get_parsed_text();
    EXPECT_NE(body.find("ENGINE & LIBRARIES"), std::string::npos);
    EXPECT_NE(body.find("SDL2 (zlib)"), std::string::npos);
    // The section heading takes the theme's accent, written without "#". The title line below
    // keeps its own fixed #00F5D4, which the theme must not touch.
    EXPECT_NE(p->document()->text().find("[color=f15bb5][b]MUSIC[/b]"), std::string::npos);
    EXPECT_NE(p->document()->text().find("[color=#00F5D4][b]Quorvale"), std::string::npos);
    EXPECT_EQ(p->close_button()->text(), w.services.locale->t("credits.close"));
    w.services.locale->set_language("zh", false);
    // The tree is retranslated explicitly here. It must reach the close button and still leave the
    // credits body exactly as it was.
    w.services.locale->retranslate_tree(p);
    EXPECT_EQ(p->close_button()->text(), "关闭");
    EXPECT_EQ(p->document()->get_parsed_text(), body);
}

// The searches are for plain substrings, so ruling out "GPL" also rules out "LGPL" anywhere in the
// body. The names must appear in both languages, so they may not be translated.
TEST(CreditsModal, NamesWhatTheGameShipsAndNothingElse) {
    for (const char* lang : {"zh", "en"}) {
        SCOPED_TRACE(lang);
        FlowWorld w(lang);
        CreditsModal* p = open_panel(w, std::make_unique<CreditsModal>(w.services.data()));
        const std::string body = p->document()->get_parsed_text();
        for (const char* name :
             {"Rajdhani", "Chakra Petch", "Exo 2", "Michroma", "Audiowide", "SDL2", "FreeType", "HarfBuzz",
              "libsodium", "libtheora", "SIL Open Font License 1.1", "CC0 1.0"})
            EXPECT_NE(body.find(name), std::string::npos) << name;
        // Nothing the game does not use: no outside music, art sites or shader sites.
        for (const char* absent : {"CC-BY-SA", "CC-BY 3.0", "CC-BY 4.0", "GPL"})
            EXPECT_EQ(body.find(absent), std::string::npos) << absent;
    }
}

// Binary mode keeps the bytes as they are, which the comparison of the two licence lists needs. A
// file that can't be opened gives an empty string and no error, so callers must check for the
// content they expect.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The privacy policy and the consent overlay must name every file the game keeps in the user data
// folder, from the names the code really writes.
TEST(LegalModal, PrivacyTextsNameEveryStoredFile) {
    // These are the constants themselves, so changing a file name makes the test fail until the
    // texts follow. The log is searched for by its whole path.
    const std::string files[] = {SaveFile::FILE_NAME, LocalStore::FILE_NAME,
                                 std::string(BootGuard::LOG_PATH)};
    // Three names in four texts make twelve checks. The flag selects Chinese for the policy, but
    // the handheld wording for the consent summary.
    const struct {
        const char* what;
        std::string text;
    } texts[] = {
        {"policy zh", legal_texts::document("privacy", true)},
        {"policy en", legal_texts::document("privacy", false)},
        {"consent desktop", PrivacyConsent::summary_text(false)},
        {"consent handheld", PrivacyConsent::summary_text(true)},
    };
    for (const auto& t : texts)
        for (const std::string& f : files)
            EXPECT_NE(t.text.find(f), std::string::npos) << t.what << ": " << f;
}

// Every library the build links is named, with its licence, in the licence list and in the credits;
// the list travels in the resource folder with the fonts' licence texts beside the fonts.
TEST(CreditsModal, LicenceListCoversEveryLinkedLibraryAndShipsWithTheGame) {
    // Maps a name as the build script spells it to the name the texts show. Keys are
    // case-sensitive, as in "Freetype" against "FreeType", and several modules may share one
    // entry, as the three vorbis ones do.
    const std::map<std::string, std::string> named = {
        {"SDL2", "SDL2"},
        {"Freetype", "FreeType"},
        {"Fontconfig", "Fontconfig"},
        {"harfbuzz", "HarfBuzz"},
        {"PNG", "libpng"},
        {"nlohmann_json", "nlohmann/json"},
        {"simdjson", "simdjson"},
        {"ICU", "ICU"},
        {"epoxy", "libepoxy"},
        {"stb", "stb"},
        {"vorbisfile", "libvorbis"},
        {"vorbisenc", "libvorbis"},
        {"vorbis", "libvorbis"},
        {"ogg", "libogg"},
        {"theoradec", "libtheora"},
        {"theoraenc", "libtheora"},
        {"libsodium", "libsodium"},
        {"kissfft", "kissfft"},
    };
    const std::string source = std::string(QV_SOURCE_DIR);
    const std::string list = read_file(source + "/THIRD_PARTY_LICENSES.md");
    // An assertion, because an unreadable list would otherwise cause a long row of misleading
    // failures below.
    ASSERT_FALSE(list.empty());
    // Only the part before the fonts counts, so a library named in the font section alone is not
    // accepted. If the heading were gone, find would give npos and the whole list would be
    // searched.
    const std::string libraries = list.substr(0, list.find("## Fonts"));
    std::string body_en, body_zh;
    for (bool zh : {false, true}) {
        // The world and its panel end with each turn of the loop, so the body is copied out to be
        // searched later.
        FlowWorld w(zh ? "zh" : "en");
        CreditsModal* p = open_panel(w, std::make_unique<CreditsModal>(w.services.data()));
        (zh ? body_zh : body_en) = p->document()->get_parsed_text();
        EXPECT_NE(w.services.locale->t("credits.footer").find("THIRD_PARTY_LICENSES.md"), std::string::npos);
    }
    // The unconditional dependencies of the build (the test and benchmark ones are indented).
    std::istringstream deps(read_file(source + "/cmake/deps.cmake"));
    int seen = 0;
    for (std::string line; std::getline(deps, line);) {
        std::vector<std::string> tokens;
        std::smatch m;
        // The anchor at the line start skips indented calls. The name ends at the first character
        // that is not a word character, so "find_package(SDL2 REQUIRED)" gives "SDL2".
        if (std::regex_search(line, m, std::regex(R"(^find_package\((\w+))"))) tokens.push_back(m[1]);
        if (std::regex_search(line, m,
                              std::regex(R"(^pkg_check_modules\(\w+ REQUIRED IMPORTED_TARGET ([^)]*)\))"))) {
            // One call may list several modules, split here at spaces: "vorbisfile ogg" gives two
            // tokens. Lines are read one at a time, so a call must stand on one line, closing
            // bracket included, to be seen.
            std::istringstream mods(m[1].str());
            for (std::string mod; mods >> mod;) tokens.push_back(mod);
        }
        for (const std::string& t : tokens) {
            // These two name CMake's pkg-config support and the platform's threads, not libraries
            // that need a licence entry.
            if (t == "PkgConfig" || t == "Threads") continue;
            ++seen;
            const auto it = named.find(t);
            // An assertion, since the lines below read through the iterator and must not do so at
            // the end of the map.
            ASSERT_NE(it, named.end()) << t
                                       << ": a new library is linked; name it in THIRD_PARTY_LICENSES.md "
                                          "and the credits, with its licence";
            EXPECT_NE(libraries.find(it->second), std::string::npos) << it->second;
            EXPECT_NE(body_en.find(it->second), std::string::npos) << it->second;
            EXPECT_NE(body_zh.find(it->second), std::string::npos) << it->second;
        }
    }
    // Guards the scan itself: if the build script changed its layout and the patterns matched
    // nothing, the loop would pass without checking anything.
    EXPECT_GE(seen, 15);

    const std::filesystem::path res(QV_TEST_RESOURCE_DIR);
    EXPECT_EQ(read_file(res / "THIRD_PARTY_LICENSES.md"), list) << "the list is copied into the resources";
    int fonts = 0;
    for (const auto& e : std::filesystem::directory_iterator(res / "assets/fonts")) {
        if (e.path().extension() != ".ttf") continue;
        ++fonts;
        // Swaps only the last extension, so "X.ttf" looks for "X.OFL.txt" beside it. A missing
        // licence reads as empty and fails the search.
        auto ofl = e.path();
        ofl.replace_extension(".OFL.txt");
        EXPECT_NE(read_file(ofl).find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos) << ofl;
        EXPECT_NE(list.find(e.path().filename().string()), std::string::npos) << e.path().filename();
    }
    // An exact count, so adding or dropping a font means changing this number, and a folder
    // without fonts can't pass.
    EXPECT_EQ(fonts, 5);
    // The colon is part of the search, so an id that is merely the start of a longer one does not
    // count as listed.
    for (std::string_view song : SONG_ORDER)
        EXPECT_NE(list.find(std::string(song) + ":"), std::string::npos) << song << " is listed";
}

// ---- the prompt ----

struct PromptRig {
    explicit PromptRig(const char* lang = "en") : w(lang) {
        p = w.tree->root()->add(std::make_unique<OnboardingPrompt>(w.services.data()));
        // Both signals go into one list, so tests can check their order as well as their number.
        // The handlers hold this rig's address, so it must stay where it was built.
        p->choice_made.connect_unowned([this](bool n) { events.push_back(n ? "new" : "old"); });
        p->closed.connect_unowned([this] { events.push_back("closed"); });
        w.frames(30);  // appeared
    }
    FlowWorld w;
    OnboardingPrompt* p = nullptr;
    std::vector<std::string> events;
};

TEST(OnboardingPrompt, ChoicesReportThenCloseAfterTheirAnimation) {
    for (bool is_new : {true, false}) {
        SCOPED_TRACE(is_new);
        PromptRig r;
        // The prompt frees itself after closing, which leaves the rig's plain pointer dangling.
        // The weak reference can still be asked.
        WeakRef<OnboardingPrompt> alive(r.p);
        Button* b = is_new ? r.p->new_button() : r.p->old_button();
        Button* other = is_new ? r.p->old_button() : r.p->new_button();
        b->grab_focus();
        r.w.tap(Key::ENTER);
        r.w.frames(6);  // 0.1 s
        other->grab_focus();
        r.w.tap(Key::ENTER);  // disabled: changes nothing
        r.w.frames(6);
        EXPECT_TRUE(r.events.empty()) << "not before 0.22 s";
        // The frames run so far make 12, or 0.2 s; these two bring them to 14, about 0.233 s, just
        // past the 0.22 s mark.
        r.w.frames(2);
        EXPECT_EQ(r.events, (std::vector<std::string>{is_new ? "new" : "old", "closed"}));
        r.w.frames(1);
        EXPECT_FALSE(alive.valid());
    }
}

TEST(OnboardingPrompt, ActivationKeyPicksNewAndEscDismissesAlone) {
    {
        PromptRig r;
        EXPECT_TRUE(r.p->new_button()->has_focus());
        r.w.tap(Key::SPACE);
        r.w.seconds(0.3);
        EXPECT_EQ(r.events, (std::vector<std::string>{"new", "closed"}));
    }
    {
        PromptRig r;
        r.w.key(Key::ESCAPE);
        // A held Esc repeats while the prompt is closing and must not add a second "closed".
        r.w.key(Key::ESCAPE, true, true);
        r.w.frames(9);
        EXPECT_TRUE(r.events.empty());
        // Nine frames, 0.15 s, were too early; 13 frames, about 0.217 s, are enough. Only "closed"
        // is reported, since dismissing makes no choice.
        r.w.frames(4);
        EXPECT_EQ(r.events, (std::vector<std::string>{"closed"}));
    }
}

TEST(OnboardingPrompt, LanguageChangeRelabelsAtOnce) {
    PromptRig r("en");
    // Walks the whole prompt and compares complete texts, on labels as well as buttons, so the
    // test does not depend on which kind of node shows a string.
    auto has_text = [&](const std::string& t) {
        bool found = false;
        r.p->walk([&](Node& n) {
            if (auto* l = n.as<Label>()) found = found || l->text() == t;
            if (auto* b = n.as<Button>()) found = found || b->text() == t;
        });
        return found;
    };
    EXPECT_TRUE(has_text("I'm new"));
    r.w.services.locale->set_language("zh", false);
    // No frame runs after the language change, so the new texts must already be there. The old one
    // must also be gone, not just joined by its translation.
    EXPECT_TRUE(has_text(r.w.services.locale->t("onboard.new")));
    EXPECT_TRUE(has_text(r.w.services.locale->t("common.close")));
    EXPECT_FALSE(has_text("I'm new"));
}

}  // namespace
}  // namespace qv::test
