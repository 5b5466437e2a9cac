#pragma once
// The achievement toast: newly unlocked achievements announced one card at a time near the top of
// the play screen. A transparent layer above the results; it ignores the mouse.
#include <deque>
#include <string>
#include <vector>

#include "game/services/game_data_parts.h"
#include "platform/scene/signal.h"
#include "platform/ui/control.h"

namespace qv {

class AchievementToast : public Control {
  public:
    static constexpr double DISPLAY_SECONDS = 3.5;
    static constexpr double ENTER_ANIM = 0.35;
    static constexpr double EXIT_ANIM = 0.3;
    static constexpr double GAP = 0.2;
    static constexpr float ENTRY_HEIGHT = 88.0f;
    static constexpr float ENTRY_WIDTH = 400.0f;
    static constexpr float REST_Y = 40.0f;
    static constexpr int DRAW_ORDER = 100;

    // Names the achievements of `data`'s records.
    explicit AchievementToast(GameDataParts data);
    [[nodiscard]] const char* class_name() const override { return "AchievementToast"; }

    void push(const std::vector<std::string>& ids);
    [[nodiscard]] bool showing() const { return _showing; }
    [[nodiscard]] size_t queued() const { return _queue.size(); }
    [[nodiscard]] Control* card() const { return _card; }  // the card on screen, or null

    Signal<> all_shown;

  private:
    void show_next();
    void dismiss_card();
    [[nodiscard]] std::unique_ptr<Control> build_card(const std::string& id) const;

    std::deque<std::string> _queue;
    bool _showing = false;
    Control* _card = nullptr;
    GameDataParts _data;
};

}  // namespace qv
