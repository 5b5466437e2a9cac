/*
 * Shows the rest notice on a stepped tree and checks how it is acknowledged, how its text follows
 * the language and whether its panel fits the window. Tests make a UserFolder, a Launch over it
 * and a NoticeScreen, which adds the notice to the launch's tree and counts its acknowledged
 * signals. Keys are sent through the launch as presses, repeats and releases, so focus and the
 * button's own key handling are tested too. The signal comes with the key, while the notice itself
 * leaves some frames later.
 */
#include "game/screens/startup/rest_notice.h"

#include <gtest/gtest.h>

#include "game/services/locale.h"
#include "game/ui_kit/quorvale_button.h"
#include "platform/render/canvas_layer.h"
#include "platform/ui/label.h"
#include "tests/game/screens/services_fixture.h"

namespace qv {
namespace {

using test::Launch;
using test::UserFolder;

// The layer owns the notice, so notice dangles once it has closed; ask ref first. The signal
// handler captures this, so the struct must not move.
struct NoticeScreen {
    Launch& l;
    RestNotice* notice = nullptr;
    WeakRef<RestNotice> ref;
    int acks = 0;
    // Two frames are enough for the focus to be set, but the intro is still running; a test that
    // measures the layout passes a larger settle.
    explicit NoticeScreen(Launch& launch, int settle = 2) : l(launch) {
        auto* layer = l.tree.root()->make_child<CanvasLayer>("GuardianLayer");
        notice = layer->add(std::make_unique<RestNotice>(l.s.data()));
        ref = WeakRef<RestNotice>(notice);
        notice->acknowledged.connect(notice, [this] { ++acks; });
        l.frames(settle);
    }
};

TEST(RestNoticeTest, EnterRightAwayAcknowledgesOnceAndEscapeDoesNot) {
    UserFolder folder;
    Launch l;
    NoticeScreen n(l);
    EXPECT_TRUE(n.notice->ok_button()->has_focus());
    // True means that the key was taken although it acknowledges nothing, so it goes no further.
    EXPECT_TRUE(l.send(test::key_event(Key::ESCAPE)));
    // Longer than the 14 frames in which the notice closes below, so a closing begun by Escape
    // would show.
    l.frames(20);
    EXPECT_TRUE(n.ref.valid());
    EXPECT_EQ(n.acks, 0);
    l.send(test::key_event(Key::ENTER, true));
    l.send(test::key_event(Key::ENTER, false));
    // No frame has run since the first press, so the notice is still there and has to ignore this
    // one.
    l.send(test::key_event(Key::ENTER, true));
    l.send(test::key_event(Key::ENTER, false));
    EXPECT_EQ(n.acks, 1);
    l.frames(14);
    EXPECT_FALSE(n.ref.valid());
    EXPECT_EQ(n.acks, 1);
}

TEST(RestNoticeTest, AHeldOrRepeatedKeyNeverActivatesIt) {
    UserFolder folder;
    Launch l;
    NoticeScreen n(l);
    // Space held down since before the notice: only its repeats and its release arrive.
    for (int i = 0; i < 5; ++i) l.send(test::key_event(Key::SPACE, true, true));
    // A release without a fresh press before it must not count either, or a key held since earlier
    // would dismiss the notice unread.
    l.send(test::key_event(Key::SPACE, false));
    for (int i = 0; i < 3; ++i) l.send(test::key_event(Key::ENTER, true, true));
    l.send(test::key_event(Key::ENTER, false));
    EXPECT_EQ(n.acks, 0);
    l.send(test::key_event(Key::SPACE, true));
    l.send(test::key_event(Key::SPACE, false));
    EXPECT_EQ(n.acks, 1) << "a fresh press does";
}

TEST(RestNoticeTest, ALanguageChangeKeepsTheMinutes) {
    UserFolder folder;
    Launch l;
    l.s.locale->set_language("zh");
    NoticeScreen n(l);
    EXPECT_NE(n.notice->body()->text().find("45"), std::string::npos);
    const std::string zh = n.notice->body()->text();
    // Changed while the notice is shown: the text has to be built again with the number put back
    // in.
    l.s.locale->set_language("en");
    l.frames(1);
    const std::string en = n.notice->body()->text();
    EXPECT_NE(en, zh);
    EXPECT_NE(en.find("45 minutes"), std::string::npos) << en;
    // Ties the literal 45 in these tests to the constant; whoever changes it has to change the
    // expected texts too.
    EXPECT_EQ(RestNotice::MINUTES_PER_ROUND, 45);
}

// Half a pixel of slack on each side absorbs rounding from the scaling: a left edge at -0.4 passes
// for a window at 0, one at -0.6 does not.
bool inside(const Rect2& outer, const Rect2& inner) {
    constexpr float slack = 0.5f;
    return inner.position.x >= outer.position.x - slack && inner.position.y >= outer.position.y - slack &&
           inner.position.x + inner.size.x <= outer.position.x + outer.size.x + slack &&
           inner.position.y + inner.size.y <= outer.position.y + outer.size.y + slack;
}

// The notice in every offered language at the default window: the panel is scaled into the window and
// the body carries the minutes. Languages without texts of their own read English,
// the bilingual mode reads Chinese.
TEST(RestNoticeTest, EveryLanguageFitsTheDefaultWindowAndNamesTheMinutes) {
    struct Case {
        const char* code;
        const char* body_start;
    };
    const Case cases[] = {
        {"zh", "你已连续游玩 45"},        {"en", "You have played for 45"}, {"mixed", "你已连续游玩 45"},
        {"ja", "休憩なしで 45"},          {"ko", "쉬지 않고 45분"},         {"es", "Llevas 45 minutos"},
        {"fr", "Vous jouez depuis 45"},   {"de", "Du spielst seit 45"},     {"ru", "Вы играете уже 45"},
        {"id", "You have played for 45"}, {"th", "You have played for 45"}, {"vi", "You have played for 45"},
    };
    // A language added to the list fails here until it has a row of its own.
    ASSERT_EQ(std::size(cases), Locale::LANGS.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A new folder and launch for each language, so no setting carries over from the row
        // before.
        UserFolder folder;
        Launch l({1280, 720});
        l.s.locale->set_language(c.code, false);
        NoticeScreen n(l, 60);  // past the intro
        const Rect2 window{{0, 0}, {1280, 720}};
        // The panel is found as the button's grandparent, so a container added or removed between
        // them breaks this lookup.
        const auto* panel = dynamic_cast<const Control*>(n.notice->ok_button()->parent()->parent());
        ASSERT_NE(panel, nullptr);
        const Rect2 box = panel->get_global_rect();
        EXPECT_TRUE(inside(window, box))
            << "panel " << box.position.x << "," << box.position.y << " " << box.size.x << "x" << box.size.y;
        // A panel collapsed to nothing would also lie inside the window.
        EXPECT_GT(box.size.x, 300.0f);
        EXPECT_EQ(n.notice->body()->text().rfind(c.body_start, 0), 0u) << n.notice->body()->text();
        EXPECT_FALSE(n.notice->ok_button()->text().empty());
        // Catches a translation key shown in place of its text.
        EXPECT_EQ(n.notice->ok_button()->text().find("guardian."), std::string::npos);
    }
}

}  // namespace
}  // namespace qv
