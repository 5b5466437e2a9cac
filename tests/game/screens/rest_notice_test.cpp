#include "game/screens/startup/rest_notice.h"

#include <gtest/gtest.h>

#include "game/ui_kit/quorvale_button.h"
#include "platform/render/canvas_layer.h"
#include "platform/ui/label.h"
#include "tests/game/screens/services_fixture.h"

namespace qv {
namespace {

using test::Launch;
using test::UserFolder;

struct NoticeScreen {
    Launch& l;
    RestNotice* notice = nullptr;
    WeakRef<RestNotice> ref;
    int acks = 0;
    explicit NoticeScreen(Launch& launch) : l(launch) {
        auto* layer = l.tree.root()->make_child<CanvasLayer>("GuardianLayer");
        notice = layer->add(std::make_unique<RestNotice>(l.s.data()));
        ref = WeakRef<RestNotice>(notice);
        notice->acknowledged.connect(notice, [this] { ++acks; });
        l.frames(2);
    }
};

TEST(RestNoticeTest, EnterRightAwayAcknowledgesOnceAndEscapeDoesNot) {
    UserFolder folder;
    Launch l;
    NoticeScreen n(l);
    EXPECT_TRUE(n.notice->ok_button()->has_focus());
    EXPECT_TRUE(l.send(test::key_event(Key::ESCAPE)));
    l.frames(20);
    EXPECT_TRUE(n.ref.valid());
    EXPECT_EQ(n.acks, 0);
    l.send(test::key_event(Key::ENTER, true));
    l.send(test::key_event(Key::ENTER, false));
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
    l.s.locale->set_language("en");
    l.frames(1);
    const std::string en = n.notice->body()->text();
    EXPECT_NE(en, zh);
    EXPECT_NE(en.find("45 minutes"), std::string::npos) << en;
    EXPECT_EQ(RestNotice::MINUTES_PER_ROUND, 45);
}

}  // namespace
}  // namespace qv
