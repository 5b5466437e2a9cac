#pragma once
// Asks once per device for agreement to the privacy policy and the user agreement. Agreeing stores
// the consent and lets start-up go on; refusing quits. Its texts are fixed Chinese.
#include <functional>
#include <string>
#include <string_view>

#include "game/screens/shell/overlay_frame.h"
#include "game/services/game_data_parts.h"
#include "platform/scene/signal.h"
#include "platform/ui/control.h"

namespace qv {

class QuorvaleButton;

class PrivacyConsent : public Control {
  public:
    static constexpr std::string_view SECTION = "legal";
    static constexpr std::string_view KEY_CONSENT = "privacy_consented";
    static constexpr double QUIT_DELAY = 0.22;

    struct Options {
        std::function<void()> quit;                           // empty: the application quits
        std::function<bool(std::string_view url)> open_link;  // empty: the system browser
        std::string privacy_url;                              // empty: the build's address
        std::string terms_url;
        bool use_build_links = true;  // false: only the two addresses above (tests)
        GameDataParts data;           // the device the summary describes
    };

    explicit PrivacyConsent(Options options);
    [[nodiscard]] const char* class_name() const override { return "PrivacyConsent"; }

    [[nodiscard]] static bool has_consented();
    // The address a link button opens, or empty when the build has none (the button is hidden).
    [[nodiscard]] static std::string build_privacy_url();
    [[nodiscard]] static std::string build_terms_url();
    // The summary paragraphs for this kind of build.
    [[nodiscard]] static std::string summary_text(bool handheld);

    Signal<bool> resolved;

    void agree();
    void refuse();
    [[nodiscard]] bool is_closing() const { return _closing; }
    [[nodiscard]] QuorvaleButton* agree_button() const { return _agree; }
    [[nodiscard]] QuorvaleButton* refuse_button() const { return _refuse; }
    [[nodiscard]] QuorvaleButton* privacy_button() const { return _privacy; }
    [[nodiscard]] QuorvaleButton* terms_button() const { return _terms; }

  protected:
    void _ready() override;

  private:
    void close();

    Options _options;
    OverlayFrame _frame;
    bool _closing = false;
    QuorvaleButton* _agree = nullptr;
    QuorvaleButton* _refuse = nullptr;
    QuorvaleButton* _privacy = nullptr;
    QuorvaleButton* _terms = nullptr;
};

}  // namespace qv
