#include "walk_steps.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qv::robot {

std::filesystem::path shots_dir(const std::string& name) {
    const char* env = std::getenv("QV_ROBOT_SHOTS");
    const std::filesystem::path base =
        env && *env ? std::filesystem::path(env)
                    : std::filesystem::path(QV_TEST_RESOURCE_DIR).parent_path() / "robot_shots";
    return base / name;
}

// Lit pixels in a screenshot: the game draws something there.
double lit_share(const Image& img) {
    if (img.is_empty()) return 0.0;
    const auto d = img.data();
    size_t lit = 0, n = d.size() / 4;
    for (size_t i = 0; i < n; ++i) lit += d[i * 4] + d[i * 4 + 1] + d[i * 4 + 2] > 60 ? 1 : 0;
    return static_cast<double>(lit) / static_cast<double>(n);
}

bool no_failure_screen(Player& p) {
    const Snapshot s = p.snap();
    return s.valid && !s.failure_screen &&
           p.run().read_user_file("boot.log").find("!! FAIL") == std::string::npos;
}

// Splash by a key, consent and age by clicks, the wizard by clicks (Star and Ornate chosen, and the
// language when given), then the prompt (which must not have opened before) answered.
void first_launch(Player& p, const std::string& language, bool new_player) {
    Player::sleep(0.6);
    p.x().tap("space");  // the splash skips on a key
    auto consent = p.settled(at("PrivacyConsent"), 20);
    ASSERT_TRUE(consent) << p.describe();
    EXPECT_FALSE(p.snap().find(at("OnboardingPrompt"))) << "the prompt opened before the consent";
    p.shot("consent");
    const auto decide = p.snap().all(at("PrivacyConsent/Host/Panel/Column/Decide"));
    ASSERT_EQ(decide.size(), 2u) << p.describe();
    p.x().click(p.to_root(decide[1]->rect.center()));  // agree
    auto age = p.settled(at("AgeGate"), 10);
    ASSERT_TRUE(age) << p.describe();
    EXPECT_FALSE(p.snap().find(at("OnboardingPrompt")));
    p.shot("age");
    p.x().click(p.to_root(p.snap().all(at("AgeGate"))[0]->rect.center()));  // 12 or older
    ASSERT_TRUE(p.settled(at("FirstRunSetup/Host/Panel/Column/Footer"), 10)) << p.describe();
    if (!language.empty()) {
        ASSERT_TRUE(p.click(at("FirstRunSetup/Host/Panel/Column/Body/Content/Languages", language)));
    }
    // The wizard's steps, told apart by the options they show; Next (the footer's last button) is
    // pressed once per step, only after the step's content has come, so no click falls through to
    // the prompt beneath a closing wizard.
    auto body_of = [](const Snapshot& s) {
        std::string sig;
        for (const Drawn* d : s.all(at("FirstRunSetup/Host/Panel/Column/Body"))) sig += d->text + "|";
        return sig;
    };
    for (int step = 0; step < 6; ++step) {
        EXPECT_FALSE(p.snap().find(at("OnboardingPrompt"))) << "the prompt opened beneath the wizard";
        if (!p.settled(at("FirstRunSetup/Host/Panel/Column/Footer"), 5)) break;
        const Snapshot s = p.snap();
        const std::string body = body_of(s);
        // The look step: the third option of each row, Star and Ornate.
        const auto segs =
            s.all(at("FirstRunSetup/Host/Panel/Column/Body/Content/NoteSplit/Rows/Row/SegmentControl"));
        if (segs.size() == 6) {
            p.x().click(p.to_root(segs[2]->rect.center()));
            p.x().click(p.to_root(segs[5]->rect.center()));
        }
        p.shot("wizard" + std::to_string(step));
        const auto footer = s.all(at("FirstRunSetup/Host/Panel/Column/Footer"));
        if (footer.empty()) break;
        p.x().click(p.to_root(footer.back()->rect.center()));
        const Snapshot next = p.until(
            [&](const Snapshot& x) {
                return !x.find(at("FirstRunSetup/Host/Panel/Column/Footer")) || body_of(x) != body;
            },
            10);
        ASSERT_TRUE(next.valid) << "the wizard did not move on\n" << p.describe();
        if (!next.find(at("FirstRunSetup/Host/Panel/Column/Footer"))) break;
    }
    auto answer = p.settled(named(new_player ? "NewPlayer" : "ReturningPlayer", "OnboardingPrompt"), 10);
    ASSERT_TRUE(answer) << p.describe();
    p.shot("prompt");
    p.x().click(p.to_root(answer->rect.center()));
}

// Star, difficulty card and PLAY by clicks: the star of the shortest song, EZ.
void start_song(Player& p) {
    // The map slides in with the menu: the stars are taken once two reports agree on where they are.
    std::vector<Vec2> last;
    // A modal still fading out over the map (the new-or-returning prompt) takes the click, as it
    // would a player's: the stars are taken once nothing lies over them.
    Snapshot s = p.until([&](const Snapshot& x) {
        if (x.stars.empty() || x.song_ids.empty()) return false;
        if (x.find(at("OnboardingPrompt"))) return false;
        bool same = last.size() == x.stars.size();
        for (size_t i = 0; same && i < last.size(); ++i) same = last[i].distance_to(x.stars[i]) < 0.5f;
        last = x.stars;
        return same && !x.busy;
    });
    ASSERT_TRUE(s.valid) << p.describe();
    int star = -1;
    for (size_t i = 0; i < s.song_ids.size() && i < s.stars.size(); ++i)
        if (s.song_ids[i] == SONG) star = static_cast<int>(i);
    ASSERT_GE(star, 0);
    p.settled(named("Start", "MenuScreen"), 10);
    p.x().click(p.to_root(s.stars[static_cast<size_t>(star)]));
    s = p.until([](const Snapshot& x) { return x.selected_id == SONG; }, 10);
    ASSERT_TRUE(s.valid) << "a click on the star selects its song";
    ASSERT_TRUE(p.click(named("DiffHit", "Diff_HD")));
    ASSERT_TRUE(p.until([](const Snapshot& x) { return x.difficulty == "HD"; }, 5).valid);
    ASSERT_TRUE(p.click(named("DiffHit", "Diff_EZ")));
    ASSERT_TRUE(p.until([](const Snapshot& x) { return x.difficulty == "EZ"; }, 5).valid);
    p.shot("menu");
    ASSERT_TRUE(p.click(named("Start", "MenuScreen")));
    ASSERT_TRUE(p.until([](const Snapshot& x) { return x.in_play && x.music; }, 20).valid) << p.describe();
}

}  // namespace qv::robot
