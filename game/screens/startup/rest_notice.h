#pragma once
// The rest reminder of minor-protection mode: stays until its button is pressed.
#include "game/screens/shell/overlay_frame.h"
#include "game/services/game_data_parts.h"
#include "platform/scene/signal.h"
#include "platform/ui/control.h"

namespace qv {

class Label;
class QuorvaleButton;

class RestNotice : public Control {
  public:
    static constexpr int MINUTES_PER_ROUND = 45;

    // Tinted with the song accent of `data`.
    explicit RestNotice(GameDataParts data);
    [[nodiscard]] const char* class_name() const override { return "RestNotice"; }

    Signal<> acknowledged;

    [[nodiscard]] QuorvaleButton* ok_button() const { return _ok; }
    [[nodiscard]] Label* body() const { return _body; }
    [[nodiscard]] bool is_closing() const { return _closing; }

  protected:
    void _ready() override;
    void _input(InputEvent& event) override;

  private:
    void acknowledge();

    OverlayFrame _frame;
    bool _closing = false;
    QuorvaleButton* _ok = nullptr;
    Label* _body = nullptr;
    GameDataParts _data;
};

}  // namespace qv
