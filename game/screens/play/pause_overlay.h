#pragma once
// The pause overlay of the play screen: a dimmer (with a frosted layer when glass is on) and a glass
// panel with Resume, Restart, Star map and How to play. It only shows itself and reports presses;
// the play screen decides what a pause and each exit do.
#include <array>
#include <string>

#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/scene/signal.h"
#include "platform/ui/control.h"
#include "platform/ui/panel_container.h"

namespace qv {

class Label;
class PanelContainer;
class QuorvaleButton;
class TextureRect;
class Tween;

class PauseOverlay : public Control {
  public:
    static constexpr int DRAW_ORDER = 70;

    struct Setup {
        Color accent;
        bool touch = false;
        std::string title;       // the song title
        std::string difficulty;  // key
        double level = 0.0;
    };

    explicit PauseOverlay(Setup setup);
    [[nodiscard]] const char* class_name() const override { return "PauseOverlay"; }

    void open();   // fade and pop in, focus Resume
    void close();  // fade out, then hide (only while visible)
    void stop_animation();
    void set_accent(Color accent);
    void refresh_footer();
    void focus_resume();

    [[nodiscard]] QuorvaleButton* resume_button() const { return _buttons[0]; }
    [[nodiscard]] const std::array<QuorvaleButton*, 4>& buttons() const { return _buttons; }
    [[nodiscard]] Control* panel() const { return _panel; }
    [[nodiscard]] Label* footer() const { return _footer; }
    [[nodiscard]] Control* frosted() const { return _frosted; }

    // The footer text for the mode.
    [[nodiscard]] static std::string footer_text(bool touch);

    Signal<> resume_pressed;
    Signal<> restart_pressed;
    Signal<> menu_pressed;
    Signal<> tutorial_pressed;

  protected:
    void _enter_tree() override;

  private:
    void build();

    Setup _setup;
    bool _built = false;
    PanelContainer* _panel = nullptr;
    TextureRect* _glass = nullptr;
    Control* _frosted = nullptr;
    Label* _footer = nullptr;
    std::array<QuorvaleButton*, 4> _buttons{};
    WeakRef<Tween> _tween;
};

}  // namespace qv
