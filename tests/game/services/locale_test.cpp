// The text service: lookup chain, formatting, language choice and re-translation of bound controls.
#include "game/services/locale.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/data/song_chart.h"
#include "game/text/text_target.h"
#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

// Stands in for the settings record of GameData and for the operating system.
struct FakeSettings {
    std::string language = "zh";
    bool language_chosen = false;
    bool touch = false;
    std::string system_locale;
    // Every call to set_setting in order, so tests can check how many writes were made and which
    // came first.
    std::vector<std::pair<SettingKey, Variant>> writes;

    // The hooks capture this and read the fields when called. A test can therefore change touch or
    // system_locale after the Locale is built, but the record has to outlive that Locale and stay
    // at the same address.
    LocaleSettings hooks() {
        LocaleSettings s;
        s.language = [this] { return language; };
        s.language_chosen = [this] { return language_chosen; };
        // Logs the write and applies it, so a later Locale built on the same record finds the
        // stored choice, as after a restart. Keys other than these two are logged without further
        // effect.
        s.set_setting = [this](SettingKey key, const Variant& value) {
            writes.emplace_back(key, value);
            if (key == SettingKey::Language) language = value.as_string();
            if (key == SettingKey::LanguageChosen) language_chosen = value.as_bool();
        };
        s.is_touch_mode = [this] { return touch; };
        s.system_locale = [this] { return system_locale; };
        return s;
    }
};

class FakeLabel : public Node, public TextTarget {
  public:
    using Node::Node;
    // The parameter hides the field of the same name, hence this->.
    void set_text(std::string_view text) override { this->text = std::string(text); }
    std::string text;
};
class FakeButton : public FakeLabel {
    using FakeLabel::FakeLabel;
};
// A control of another kind that binding reaches only through an installed setter.
class ForeignText : public Node {
  public:
    using Node::Node;
    std::string caption;
};

class LocaleTest : public ::testing::Test {
  protected:
    // Sets the stored language alone; the other fields keep what the test gave them before. The
    // signal is connected after construction, so changes holds later switches and not the starting
    // language.
    std::unique_ptr<Locale> make(std::string stored = "zh") {
        settings.language = std::move(stored);
        auto locale = std::make_unique<Locale>(settings.hooks());
        locale->language_changed.connect_unowned(
            [this](const std::string& code) { changes.push_back(code); });
        return locale;
    }
    FakeSettings settings;
    std::vector<std::string> changes;
};

TEST_F(LocaleTest, StartsFromTheStoredLanguageOrChinese) {
    EXPECT_EQ(make("fr")->code(), "fr");
    // A stored code the game has no language for falls back to Chinese, as an empty one does. An
    // unsupported system language leads to English instead, see
    // FollowsTheSystemLanguageUntilOneIsChosen.
    EXPECT_EQ(make("pt")->code(), "zh");
    EXPECT_EQ(make("")->code(), "zh");
    EXPECT_EQ(Locale().code(), "zh");  // no settings wired yet
}

struct ChainCase {
    const char* code;
    const char* key;
    const char* expected;
};
// The last resort depends on the language. Bilingual mode falls back to Chinese:
// "settings.rewatch" has no bilingual entry and gives the Chinese text. Other languages fall back
// to English: "achievement.unlocked" gives the English text in German and Japanese.
TEST_F(LocaleTest, LookupChainPicksTheFirstTableThatHoldsTheKey) {
    const ChainCase cases[] = {
        // guardian layer: own language, Chinese in bilingual mode, English where the layer has none
        {"es", "guardian.rating", "12+"},
        {"mixed", "guardian.title", "适龄提示与未成年人保护"},
        {"id", "guardian.title", "Age Rating & Minor Protection"},
        {"th", "guardian.rest_ok", "Got it, continue"},
        // setup layer: Chinese in bilingual mode, own text in every other language
        {"mixed", "setup.next", "下一步"},
        {"en", "setup.finish", "Finish & play"},
        // extra layer: its own bilingual entry, else Chinese; English where a language lacks the key
        {"mixed", "settings.sfx", "音效音量 SFX"},
        {"mixed", "tutorial.close_touch", "关闭 / CLOSE"},
        {"mixed", "settings.rewatch", "重新观看教程"},
        {"de", "achievement.unlocked", "Achievement unlocked"},
        {"ja", "achievement.unlocked", "Achievement unlocked"},
        {"zh", "achievement.unlocked", "成就解锁"},
        {"vi", "tut.next", "Next"},
        // bilingual table, then Chinese for main keys without a bilingual entry
        {"mixed", "theme.cyan", "极光青 / CYAN"},
        {"mixed", "settings.gyro_8", "灵敏 8°"},
        {"mixed", "settings.gyro", "陀螺仪阈值 / TILT"},
        {"mixed", "calib.sampling", "采样中… / SAMPLING…"},
        {"mixed", "judge.notes_line", "%d / %d NOTES   ·   MISS %d"},
        {"mixed", "tutorial.tilt_head", "倾斜 / TILT / PULSE"},
        {"en", "theme.cyan", "Quorvale cyan"},
        {"fr", "judge.perfect", "PARFAIT"},
        {"de", "judge.miss", "DANEBEN"},
        {"id", "judge.miss", "LEWAT"},
        {"th", "results.tag_complete", "เสร็จสิ้น"},
        // a key no table holds comes back as itself
        {"ko", "menu.no_such_key", "menu.no_such_key"},
        {"mixed", "", ""},
    };
    auto locale = make();
    for (const ChainCase& c : cases) {
        // Passing false switches the language without storing it or marking it as chosen.
        locale->set_language(c.code, false);
        // Called without arguments, t() does no formatting, which is why the expected
        // "judge.notes_line" still shows its %d marks.
        EXPECT_EQ(locale->t(c.key), c.expected) << c.code << " " << c.key;
    }
}

TEST_F(LocaleTest, TouchVariantsComeFromTheExtraLayerOfTheLanguage) {
    auto locale = make("en");
    EXPECT_EQ(locale->ui_key("results.footer"), "results.footer");
    // Flipped on the living Locale: ui_key() asks for the touch mode on each call and does not
    // remember it.
    settings.touch = true;
    EXPECT_EQ(locale->ui_key("results.footer"), "results.footer_touch");
    EXPECT_EQ(locale->t(locale->ui_key("results.footer")),
              "Tap the buttons below  ·  retry / next song / star map");
    // Keys that have a variant ending in "_touch". The loop below looks each of them up in every
    // language.
    const char* const TOUCHED[] = {"menu.start_hint",       "menu.rail_hint",       "menu.footer_keys",
                                   "results.footer",        "settings.footer_hint", "tutorial.close",
                                   "game.controls_tutorial"};
    for (const LanguageEntry& lang : Locale::LANGS) {
        locale->set_language(lang.code, false);
        for (const char* key : TOUCHED) {
            const std::string touch_key = locale->ui_key(key);
            const std::string text = locale->t(touch_key);
            // t() returns the key itself when no table holds it, so a text equal to the key means
            // that the variant is missing.
            EXPECT_NE(text, touch_key) << lang.code << " " << key;
        }
    }
    // Korean touch text from the Korean extra entry, desktop text from the Korean main table.
    locale->set_language("ko", false);
    // Two checks are needed: the first rules out the desktop text, the second the English touch
    // text that a language without its own entry would show.
    EXPECT_NE(locale->t("menu.start_hint_touch"), locale->t("menu.start_hint"));
    EXPECT_NE(locale->t("menu.start_hint_touch"),
              "Tap to play  ·  tap ← → for song  ·  tap / hold the lanes");
    // Indonesian has no extra entry: the touch variant shows English.
    locale->set_language("id", false);
    EXPECT_EQ(locale->t("tutorial.close_touch"), "Close");
}

TEST_F(LocaleTest, FormatsByPositionAndLeavesUnfilledTextsAlone) {
    auto locale = make();
    // Without arguments the placeholder stays in the text, ready to be filled later.
    EXPECT_EQ(locale->t("guardian.rest_body").find("%d") != std::string::npos, true);
    EXPECT_EQ(locale->t("tut.step", 1, 6), "步骤 1 / 6");
    EXPECT_EQ(locale->t("game.tilt_format", "按住 Q / E", "左", 10), "PULSE · 按住 Q / E向左倾斜 10° 以上");
    // Speeds show two decimals, so 0.8 becomes 0.80.
    EXPECT_EQ(locale->t("game.speed", 0.8), "流速 0.80×");
    // The offset carries its sign: 12 gives +12 here, and further down 0 gives +0 and -12 gives
    // -12.
    EXPECT_EQ(locale->t("calib.tap_ok", 3, 8, 12), "已采样 3 / 8  ·  本次 +12 ms");
    locale->set_language("mixed", false);
    EXPECT_EQ(locale->t("judge.combo", 50), "50 COMBO");
    EXPECT_EQ(locale->t("game.speed", 0.8), "流速 0.80× / SPEED");
    EXPECT_EQ(locale->t("judge.notes_line", 812, 830, 3), "812 / 830 NOTES   ·   MISS 3");
    locale->set_language("en", false);
    EXPECT_EQ(locale->t("calib.tap_ok", 3, 8, 0), "3 / 8 sampled  ·  +0 ms");
    // tf() takes its arguments as one array. The score is passed as a string, so its leading zero
    // survives.
    EXPECT_EQ(locale->tf("results.personal_best", VariantArray{Variant("0812345")}),
              "PERSONAL BEST  0812345");
    // An argument may itself be a translated text; it is looked up first and then inserted.
    EXPECT_EQ(locale->t("tutorial.demo_pressed", "G", 5, locale->t("tutorial.lane_center")),
              "You pressed G  ·  lane 5 / 9 (center)");
    locale->set_language("th", false);
    const std::string rest = locale->t("guardian.rest_body", 45);
    // Thai has no guardian texts of its own, so the English sentence is the one that gets the
    // number.
    EXPECT_NE(rest.find("45 minutes"), std::string::npos) << rest;
    locale->set_language("ru", false);
    const std::string tap = locale->t("calib.tap_ok", 3, 8, -12);
    EXPECT_NE(tap.find("-12 мс"), std::string::npos) << tap;
    EXPECT_NE(locale->t("calib.result", 0).find("+0 мс"), std::string::npos);
    locale->set_language("id", false);
    EXPECT_NE(locale->t("game.speed", 1.5).find("1.50×"), std::string::npos);
}

TEST_F(LocaleTest, NamesOfGradesSettingsLanguagesAndSongs) {
    auto locale = make("fr");
    EXPECT_EQ(locale->judge_name(0), "PARFAIT");
    // Grades outside the range are clamped: -1 reads as the first grade, and 7 below reads as the
    // last, a miss.
    EXPECT_EQ(locale->judge_name(-1), "PARFAIT");
    locale->set_language("de", false);
    EXPECT_EQ(locale->judge_name(7), "DANEBEN");
    locale->set_language("en", false);
    // Themes are looked up by their Chinese name. One that is not known, such as the next, comes
    // back unchanged.
    EXPECT_EQ(locale->theme_name("极光青"), "Quorvale cyan");
    EXPECT_EQ(locale->theme_name("草绿"), "草绿");
    EXPECT_EQ(locale->style_name(NoteStyle::Ornate), "Ornate");
    EXPECT_EQ(locale->shape_name(NoteShape::Star), "Star");
    // A language is labelled in its own script, whatever language is current; an unknown code is
    // its own label.
    EXPECT_EQ(Locale::lang_label("th"), "ไทย");
    EXPECT_EQ(Locale::lang_label("xx"), "xx");
    EXPECT_FALSE(locale->is_chinese_content());
    EXPECT_EQ(locale->song_subtitle("quorvale_zenith", "极冠"), "Quorvale Zenith");
    // An id the service has no text for keeps the text that was passed in.
    EXPECT_EQ(locale->song_subtitle("unknown_song", "自己的"), "自己的");
    locale->set_language("fr", false);
    // French has no tagline of its own for this song and shows the English one.
    EXPECT_EQ(locale->song_tagline("riverline", "河"), "Let the guitar follow the river through this bar.");
    for (const char* code : {"zh", "mixed"}) {
        locale->set_language(code, false);
        EXPECT_TRUE(locale->is_chinese_content());
        EXPECT_EQ(locale->song_subtitle("quorvale_zenith", "极冠"), "极冠");
        // In the Chinese modes the passed text is used even when it is empty; the English tagline
        // must not fill the hole.
        EXPECT_EQ(locale->song_tagline("quorvale_zenith", ""), "");
    }
}

// The song rail hands whole charts over; fields a chart file left out read as empty.
TEST_F(LocaleTest, SongTextsOfAWholeChart) {
    // Has a subtitle but no tagline: English and French fill the tagline from the service's own
    // texts, while the Chinese modes leave it empty.
    SongChart zenith;
    zenith.id = "quorvale_zenith";
    zenith.subtitle = "极冠";
    SongChart bare;  // no id, no subtitle, no tagline
    // Its id is unknown to the service, so its own words are shown even in German.
    SongChart own;
    own.id = "fan_made";
    own.subtitle = "自制";
    own.tagline = "自己的话";
    struct Case {
        const char* code;
        const SongChart* chart;
        const char* subtitle;
        const char* tagline;
    } cases[] = {
        {"en", &zenith, "Quorvale Zenith", "At the polar crown, every sector resonates as one."},
        {"fr", &zenith, "Quorvale Zenith", "At the polar crown, every sector resonates as one."},
        {"zh", &zenith, "极冠", ""},
        {"mixed", &zenith, "极冠", ""},
        {"en", &bare, "", ""},
        {"zh", &bare, "", ""},
        {"de", &own, "自制", "自己的话"},
    };
    auto locale = make();
    for (const Case& c : cases) {
        locale->set_language(c.code, false);
        // The id is optional and the bare chart has none, hence value_or in the message.
        EXPECT_EQ(locale->song_subtitle(*c.chart), c.subtitle) << c.code << " " << c.chart->id.value_or("-");
        EXPECT_EQ(locale->song_tagline(*c.chart), c.tagline) << c.code << " " << c.chart->id.value_or("-");
    }
}

struct SystemCase {
    const char* system_locale;
    const char* expected;
};
// The language part decides, without regard to case, region or encoding: "fr-CA" gives fr, "TH"
// gives th and "ja_JP.UTF-8" gives ja. Anything else gives English, including "mixed", which is a
// language code of the game but not one a system should select.
TEST_F(LocaleTest, FollowsTheSystemLanguageUntilOneIsChosen) {
    const SystemCase cases[] = {
        {"zh_TW", "zh"}, {"pt_BR", "en"}, {"fr-CA", "fr"}, {"", "en"},   {"de_AT", "de"},
        {"es_MX", "es"}, {"TH", "th"},    {"id_ID", "id"}, {"vi", "vi"}, {"ja_JP.UTF-8", "ja"},
        {"mixed", "en"}, {"ko-KR", "ko"}, {"ru_RU", "ru"}, {"C", "en"},
    };
    for (const SystemCase& c : cases) {
        // Clears the writes and the chosen flag of the case before. It has to come before make(),
        // which sets the language again.
        settings = {};
        settings.system_locale = c.system_locale;
        changes.clear();
        auto locale = make("zh");
        locale->follow_system_locale();
        EXPECT_EQ(locale->code(), c.expected) << c.system_locale;
        if (std::string_view(c.expected) == "zh") {
            EXPECT_TRUE(settings.writes.empty()) << "same code: nothing stored";
            EXPECT_TRUE(changes.empty());
        } else {
            // One write and not two: the language is stored but not marked as chosen, so the next
            // start still follows the system.
            ASSERT_EQ(settings.writes.size(), 1u) << c.system_locale;
            EXPECT_EQ(settings.writes[0].first, SettingKey::Language);
            EXPECT_EQ(settings.writes[0].second.as_string(), c.expected);
            EXPECT_FALSE(settings.language_chosen);
            EXPECT_EQ(changes, std::vector<std::string>{c.expected});
        }
    }
}

TEST_F(LocaleTest, AChosenLanguageIgnoresTheSystem) {
    settings.system_locale = "ja_JP";
    auto locale = make("zh");
    locale->follow_system_locale();
    EXPECT_EQ(locale->code(), "ja");
    // Without the second argument the switch counts as the player's own pick and is stored as one.
    locale->set_language("de");  // a pick in a language grid
    EXPECT_TRUE(settings.language_chosen);
    // Next start: the stored choice holds and the system language is ignored.
    settings.writes.clear();
    // Drops the "ja" and "de" recorded so far, so that the check below sees nothing but the second
    // run.
    changes.clear();
    // A second Locale on the same record plays the next start: language and chosen flag are what
    // the first one stored.
    auto next_run = make(settings.language);
    next_run->follow_system_locale();
    EXPECT_EQ(next_run->code(), "de");
    EXPECT_TRUE(settings.writes.empty());
    EXPECT_TRUE(changes.empty());
}

TEST_F(LocaleTest, SetLanguageStoresTheChoiceAndSignalsOnlyAChange) {
    auto locale = make("en");
    std::string seen_in_handler;
    locale->language_changed.connect_unowned(
        [&](const std::string&) { seen_in_handler = locale->t("menu.start"); });

    // Picking the language already in use sends no signal but is still stored, because the pick
    // itself has to stop the system language from taking over.
    locale->set_language("en");
    EXPECT_TRUE(changes.empty());
    ASSERT_EQ(settings.writes.size(), 2u);
    EXPECT_EQ(settings.writes[0].first, SettingKey::Language);
    EXPECT_EQ(settings.writes[1].first, SettingKey::LanguageChosen);
    EXPECT_TRUE(settings.writes[1].second.as_bool());

    settings.writes.clear();
    locale->set_language("ko");
    EXPECT_EQ(changes, std::vector<std::string>{"ko"});
    EXPECT_EQ(seen_in_handler, locale->t("menu.start")) << "handlers already see the new language";
    EXPECT_EQ(settings.writes.size(), 2u) << "stored before the signal";

    settings.writes.clear();
    // An unknown code does not keep the current language: it switches from Korean to Chinese and
    // signals that, while false keeps the settings untouched.
    locale->set_language("klingon", false);
    EXPECT_EQ(locale->code(), "zh");
    EXPECT_TRUE(settings.writes.empty());
    EXPECT_EQ(changes.back(), "zh");
}

TEST_F(LocaleTest, BoundControlsRetranslateOnLanguageChange) {
    auto locale = make("de");
    SceneTree tree;
    Node* screen = tree.root()->make_child<Node>("Screen");
    Node* box = screen->make_child<Node>("Box");
    // Binding sets the text at once, notes the key and arguments as metadata on the node, and
    // returns the node under its own type, so title->text can be read directly.
    auto* title = locale->bind_label(box->make_child<FakeLabel>("Title"), "menu.start");
    auto* rest = locale->bind_label(box->make_child<Node>("Inner")->make_child<FakeLabel>("Rest"),
                                    "guardian.rest_body", VariantArray{Variant(45)});
    auto* quit = locale->bind_button(screen->make_child<FakeButton>("Quit"), "menu.quit");
    auto* plain = screen->make_child<FakeLabel>("Plain");
    plain->set_text("unbound");
    // A plain node cannot take a text. Binding it still leaves the key on it and must not fail.
    Node* marks_only = locale->bind_label(screen->make_child<Node>("Spacer"), "menu.quit");

    EXPECT_EQ(title->text, locale->t("menu.start"));
    EXPECT_EQ(rest->text, locale->t("guardian.rest_body", 45));
    EXPECT_EQ(title->get_meta("loc_key").as_string(), "menu.start");
    EXPECT_EQ(rest->get_meta("loc_args").array().size(), 1u);
    EXPECT_TRUE(marks_only->has_meta("loc_key"));

    // The walk starts at the screen and has to reach controls at different depths: "Quit" directly
    // below it, "Rest" three levels down. Nodes without a key, such as "Plain", keep their text.
    locale->language_changed.connect(screen, [&](const std::string&) { locale->retranslate_tree(screen); });
    locale->set_language("ru");
    EXPECT_EQ(title->text, locale->t("menu.start"));
    EXPECT_EQ(quit->text, locale->t("menu.quit"));
    EXPECT_EQ(rest->text, locale->t("guardian.rest_body", 45)) << "re-uses the stored arguments";
    EXPECT_NE(rest->text.find("45"), std::string::npos);
    EXPECT_EQ(plain->text, "unbound");

    locale->set_language("en");
    // Fixed texts this time: comparing with t() alone would still pass if the lookup itself
    // returned the wrong words.
    EXPECT_EQ(title->text, "PLAY");
    EXPECT_EQ(quit->text, "Quit");
    // A null root is allowed and does nothing.
    locale->retranslate_tree(nullptr);
}

TEST_F(LocaleTest, AnInstalledSetterReachesControlsOfOtherKinds) {
    auto locale = make("en");
    // Installed before the first bind, since binding writes the text right away. Returning false
    // hands the node back to the usual way of setting text, which is how the FakeLabel below still
    // gets its own.
    locale->set_text_setter([](Node& node, std::string_view text) {
        auto* foreign = node.as<ForeignText>();
        if (!foreign) return false;
        foreign->caption = std::string(text);
        return true;
    });
    // Not part of a scene tree: binding and retranslating need nothing more than the nodes.
    Node root("Root");
    auto* caption = locale->bind_label(root.make_child<ForeignText>("Caption"), "results.title");
    auto* label = locale->bind_label(root.make_child<FakeLabel>("Label"), "results.retry");
    EXPECT_EQ(caption->caption, "RESULT");
    EXPECT_EQ(label->text, "Play again");
    locale->set_language("mixed", false);
    // No handler is connected in this test, so the walk is started by hand after the switch.
    locale->retranslate_tree(&root);
    EXPECT_EQ(caption->caption, "演奏结算 / RESULT");
    EXPECT_EQ(label->text, "再来一次 / RETRY");
}

TEST_F(LocaleTest, TheLiveServiceIsReachable) {
    {
        auto locale = make();
        EXPECT_EQ(Locale::get(), locale.get());
    }
    // The destructor has to clear the shared pointer, otherwise get() would hand out a destroyed
    // Locale.
    EXPECT_EQ(Locale::get(), nullptr);
}

}  // namespace
}  // namespace qv
