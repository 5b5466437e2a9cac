#pragma once
// OnboardingPrompt: asks once whether the player is new or returning, reports the answer and frees
// itself. What the answer means is the owner's business.
#include "game/services/game_data_parts.h"
#include "platform/core/color.h"
#include "platform/scene/signal.h"
#include "platform/ui/control.h"

namespace qv {

class Button;
class PanelContainer;

class OnboardingPrompt : public Control {
  public:
    static constexpr Color DIMMER = Color(0.006f, 0.014f, 0.035f, 1.0f);
    static constexpr double CHOICE_SECONDS = 0.22;

    // Tinted with the song accent of `data`.
    explicit OnboardingPrompt(GameDataParts data);
    [[nodiscard]] const char* class_name() const override { return "OnboardingPrompt"; }

    void close_modal();
    // Covered by an overlay above it: the options take no keyboard focus meanwhile.
    void set_covered(bool covered);
    [[nodiscard]] bool covered() const { return _covered; }
    [[nodiscard]] bool closing() const { return _closing; }
    [[nodiscard]] Button* new_button() const { return _new_btn.get(); }
    [[nodiscard]] Button* old_button() const { return _old_btn.get(); }
    [[nodiscard]] PanelContainer* panel() const { return _panel.get(); }
    [[nodiscard]] Color accent() const { return _accent; }

    Signal<bool> choice_made;  // true: new player
    Signal<> closed;

  protected:
    void _enter_tree() override;
    void _unhandled_input(InputEvent& event) override;  // Esc that no control took

  private:
    void build();
    Button* make_option(Control* row, bool is_new);
    void choose(bool is_new);
    void finish(bool with_choice, bool is_new);

    Color _accent;
    bool _built = false;
    bool _closing = false;
    bool _choosing = false;
    bool _covered = false;
    WeakRef<PanelContainer> _panel;
    WeakRef<Button> _new_btn, _old_btn;
    GameDataParts _data;
};

}  // namespace qv
