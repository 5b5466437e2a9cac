#pragma once
// The age declaration: 12 or older, 6 to 11 with a guardian's consent, or under 6 (blocked). Every
// state it stores goes to the local store first, then to the settings.
#include <functional>
#include <string>
#include <string_view>

#include "game/screens/shell/overlay_frame.h"
#include "game/services/game_data_parts.h"
#include "platform/scene/signal.h"
#include "platform/ui/control.h"

namespace qv {

class QuorvaleButton;

class AgeGate : public Control {
  public:
    static constexpr std::string_view SECTION = "guardian";
    static constexpr std::string_view KEY_STATE = "age_state";
    enum class Stage { Pick, Consent, Blocked };

    struct Options {
        std::function<void()> quit;  // empty: the application quits
        GameDataParts data;          // the accent, and the setting the answer is kept in
    };

    explicit AgeGate(Options options);
    [[nodiscard]] const char* class_name() const override { return "AgeGate"; }

    std::string initial_state;  // read once, on entering the screen
    Signal<std::string> resolved;

    [[nodiscard]] Stage stage() const { return _stage; }
    [[nodiscard]] bool is_closing() const { return _closing; }
    // The buttons of the current stage, top to bottom.
    [[nodiscard]] const std::vector<QuorvaleButton*>& buttons() const { return _buttons; }

  protected:
    void _ready() override;
    void _input(InputEvent& event) override;

  private:
    void build_body();
    void add_choice(std::string_view key, std::string_view hint_key, std::string_view variant,
                    std::function<void()> action);
    void add_action(std::string_view key, std::string_view variant, std::function<void()> action);
    void pick(int choice);
    void resolve(const std::string& state);
    void store(const std::string& state);
    void quit();

    Options _options;
    OverlayFrame _frame;
    Stage _stage = Stage::Pick;
    bool _closing = false;
    Color _accent;
    Control* _body = nullptr;
    std::vector<QuorvaleButton*> _buttons;
};

}  // namespace qv
