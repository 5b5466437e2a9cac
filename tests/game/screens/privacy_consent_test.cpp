/*
 * Puts the consent overlay on a stepped tree, presses its buttons and checks what it signals, what
 * it stores and when it goes away. Tests that show it make a UserFolder, a Launch over that folder
 * and a ConsentScreen, which adds the overlay to the launch's tree and records its callbacks. A
 * choice emits resolved at once; the overlay leaves, and after a refusal quits, only when an outro
 * of some frames has run. A second Launch over the same folder shows what outlived the first. The
 * last two tests need no screen and read the texts alone.
 */
#include "game/screens/startup/privacy_consent.h"

#include <gtest/gtest.h>

#include "game/screens/documents/legal_texts.h"
#include "game/ui_kit/quorvale_button.h"
#include "platform/render/canvas_layer.h"
#include "tests/game/screens/services_fixture.h"

namespace qv {
namespace {

using test::Launch;
using test::UserFolder;

// The overlay's callbacks capture this, so the struct must stay where it was built and exist while
// frames run. The layer owns the overlay: consent dangles once the outro has removed it, so ask
// ref first.
struct ConsentScreen {
    Launch& l;
    CanvasLayer* layer = nullptr;
    PrivacyConsent* consent = nullptr;
    WeakRef<PrivacyConsent> ref;
    int quits = 0;
    std::vector<std::string> opened;
    std::vector<bool> results;
    // Sampled inside the resolved handler, so entry 0 tells how the layer and the store stood at
    // the moment of the choice, not some frames later.
    std::vector<int> children_at_signal;
    std::vector<bool> stored_at_signal;

    explicit ConsentScreen(Launch& launch, std::string privacy = {}, std::string terms = {}) : l(launch) {
        layer = l.tree.root()->make_child<CanvasLayer>("GuardianLayer");
        PrivacyConsent::Options o;
        o.quit = [this] { ++quits; };
        o.open_link = [this](std::string_view u) {
            opened.emplace_back(u);
            return true;
        };
        // The links then come from the two arguments alone, and the default empty ones give an
        // overlay without links whatever addresses the build carries.
        o.use_build_links = false;
        o.data = l.s.data();
        o.privacy_url = std::move(privacy);
        o.terms_url = std::move(terms);
        consent = layer->add(std::make_unique<PrivacyConsent>(std::move(o)));
        ref = WeakRef<PrivacyConsent>(consent);
        consent->resolved.connect(consent, [this](bool agreed) {
            results.push_back(agreed);
            children_at_signal.push_back(layer->child_count());
            stored_at_signal.push_back(PrivacyConsent::has_consented());
        });
        l.frames(2);
    }
};

TEST(PrivacyConsentTest, AgreeingIsRememberedAcrossLaunches) {
    // Installs the in-memory file system as the current one, so it has to come before the Launch
    // and outlive it.
    UserFolder folder;
    {
        Launch l;
        EXPECT_FALSE(PrivacyConsent::has_consented()) << "empty store";
        ConsentScreen c(l);
        c.consent->agree_button()->pressed.emit();
        // An ASSERT, because the next lines index entry 0 and would read past the end if no signal
        // had come.
        ASSERT_EQ(c.results, std::vector<bool>{true});
        EXPECT_TRUE(c.stored_at_signal[0]) << "stored before resolved";
        EXPECT_EQ(c.children_at_signal[0], 1) << "still on the guardian layer";
        c.consent->refuse_button()->pressed.emit();  // during the outro: ignored
        l.frames(14);                                // 0.23 s
        EXPECT_FALSE(c.ref.valid());
        EXPECT_EQ(c.results.size(), 1u);
        EXPECT_EQ(c.quits, 0);
    }
    // The first launch ended with the scope above, and its destructor flushed the store, so the
    // answer is now in the folder for this one to read.
    Launch again;
    EXPECT_TRUE(PrivacyConsent::has_consented());
}

TEST(PrivacyConsentTest, RefusingQuitsAfterTheOutroAndStoresNothing) {
    UserFolder folder;
    {
        Launch l;
        ConsentScreen c(l);
        c.consent->refuse_button()->pressed.emit();
        ASSERT_EQ(c.results, std::vector<bool>{false});
        // A second choice during the outro must not overturn the first: the store checks below
        // would fail if this press were taken.
        c.consent->agree_button()->pressed.emit();
        l.frames(12);  // 0.2 s
        EXPECT_EQ(c.quits, 0);
        // Twelve frames were too early for the quit and sixteen, about 0.27 s, must be enough.
        l.frames(4);
        EXPECT_FALSE(c.ref.valid());
        EXPECT_EQ(c.quits, 1);
        EXPECT_FALSE(PrivacyConsent::has_consented());
    }
    Launch again;
    EXPECT_FALSE(PrivacyConsent::has_consented());
}

TEST(PrivacyConsentTest, OnlyTheTextYesCountsAsConsent) {
    UserFolder folder;
    Launch l;
    // A boolean, a number, a capital letter and a trailing space: neither another type nor a near
    // spelling may pass.
    const Variant cases[] = {Variant(true), Variant(int64_t{1}), Variant("Yes"), Variant("yes ")};
    for (const Variant& v : cases) {
        l.s.local_store->set_value("legal", "privacy_consented", v);
        EXPECT_FALSE(PrivacyConsent::has_consented()) << v.to_display();
    }
    // Shows that the loop wrote to the entry that is really read; with a wrong section or key its
    // four checks would pass for nothing.
    l.s.local_store->set_value("legal", "privacy_consented", Variant("yes"));
    EXPECT_TRUE(PrivacyConsent::has_consented());
}

TEST(PrivacyConsentTest, LinksAreHiddenWithoutAnAddressAndEscapeIsNotTaken) {
    UserFolder folder;
    Launch l;
    {
        ConsentScreen c(l);
        EXPECT_FALSE(c.consent->privacy_button()->parent()->as<Control>()->is_visible());
        EXPECT_FALSE(c.consent->terms_button()->parent()->as<Control>()->is_visible());
        // False means that nobody took the key, so Escape stays free for handlers outside the
        // overlay.
        EXPECT_FALSE(l.send(test::key_event(Key::ESCAPE)));
        l.frames(2);
        EXPECT_TRUE(c.ref.valid());
        // The frame after this carries out the removal while c still exists, since the overlay's
        // callbacks point into it.
        c.consent->queue_free();
        l.frames(1);
    }
    ConsentScreen c(l, "https://example.org/privacy", "https://example.org/terms");
    EXPECT_TRUE(c.consent->privacy_button()->parent()->as<Control>()->is_visible());
    c.consent->privacy_button()->pressed.emit();
    c.consent->terms_button()->pressed.emit();
    EXPECT_EQ(c.opened,
              (std::vector<std::string>{"https://example.org/privacy", "https://example.org/terms"}));
    EXPECT_TRUE(c.results.empty()) << "a link leaves the overlay as it was";
    c.consent->agree();
    // No frame has run since agree(), so the overlay is still there and the pointer is good.
    c.consent->privacy_button()->pressed.emit();
    EXPECT_EQ(c.opened.size(), 2u) << "no link opens during the outro";
}

TEST(PrivacyConsentTest, TheSummaryNamesWhatADesktopBuildStores) {
    // The argument picks the text: false gives the desktop one, true the one that mentions
    // VIBRATE. The file names are searched for literally, so a rewording has to keep them.
    const std::string desktop = PrivacyConsent::summary_text(false);
    for (const char* file : {"quorvale.cfg", "config.cfg", "boot.log"})
        EXPECT_NE(desktop.find(file), std::string::npos) << file;
    EXPECT_EQ(desktop.find("VIBRATE"), std::string::npos) << "a desktop build asks for no permission";
    EXPECT_NE(PrivacyConsent::summary_text(true).find("VIBRATE"), std::string::npos);
    // rfind from position 0 can match only at the start, which makes this a prefix test. An empty
    // address is allowed.
    EXPECT_TRUE(PrivacyConsent::build_privacy_url().empty() ||
                PrivacyConsent::build_privacy_url().rfind("https://", 0) == 0);
}

// This build is a desktop one: its texts ask for no permission and name what it reads besides its
// own data folder (its packaged resources and the installed system fonts).
TEST(PrivacyConsentTest, TheDesktopTextsSayWhatThisBuildReads) {
    const struct {
        const char* what;
        std::string text;
        const char* resources;
        const char* fonts;
    } texts[] = {
        {"consent", PrivacyConsent::summary_text(false), "资源", "字体"},
        {"policy zh", legal_texts::document("privacy", true), "资源", "字体"},
        {"policy en", legal_texts::document("privacy", false), "resources", "fonts"},
    };
    for (const auto& t : texts) {
        EXPECT_EQ(t.text.find("VIBRATE"), std::string::npos) << t.what;
        EXPECT_NE(t.text.find(t.resources), std::string::npos) << t.what;
        EXPECT_NE(t.text.find(t.fonts), std::string::npos) << t.what;
    }
}

}  // namespace
}  // namespace qv
