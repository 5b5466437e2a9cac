#pragma once
// TutorialModal: the static how-to-play guide. One scrollable panel in numbered sections (language,
// track keys with a live key demo, pointer gestures, tilt, note types) ending with the timing
// windows. It rebuilds itself after a language change and frees itself once closed.
#include <string>
#include <string_view>

#include "game/services/game_data_parts.h"
#include "platform/core/color.h"
#include "platform/scene/signal.h"
#include "platform/scene/task.h"
#include "platform/scene/tween.h"
#include "platform/ui/control.h"

namespace qv {

class BoxContainer;
class Label;
class PanelContainer;
class QuorvaleButton;
class TrackKeysDemo;
class UiKit;

class TutorialModal : public Control {
  public:
    static constexpr int DRAW_ORDER = 90;
    static constexpr float MIN_WIDTH = 1180.0f;
    static constexpr float MIN_HEIGHT = 852.0f;

    // Reads the device mode and the settings of `data`.
    explicit TutorialModal(GameDataParts data);
    ~TutorialModal() override;
    [[nodiscard]] const char* class_name() const override { return "TutorialModal"; }

    Signal<> closed;

    void close_modal();
    void rebuild();

    // The shown window of a grade, "±N ms", from the judging rules under an assist and touch flag.
    [[nodiscard]] static std::string window_text(int grade, double assist_delta, bool touch);
    [[nodiscard]] static std::string_view side_key(int index);  // "tutorial.lane_left" …
    void demo_pressed(int index);                               // what a pointer press on a cap does

    [[nodiscard]] bool closing() const { return _closing; }
    [[nodiscard]] Color accent() const { return _accent; }
    [[nodiscard]] TrackKeysDemo* demo() const;
    [[nodiscard]] Label* demo_status() const;
    [[nodiscard]] Label* demo_hint() const;
    [[nodiscard]] QuorvaleButton* close_button() const;
    [[nodiscard]] Control* panel_box() const;
    [[nodiscard]] int builds() const { return _builds; }

  protected:
    void _enter_tree() override;
    void _unhandled_input(InputEvent& event) override;

  private:
    void build();
    void build_language(BoxContainer* col);
    void build_track(BoxContainer* col);
    void build_gestures(BoxContainer* col);
    void build_tilt(BoxContainer* col);
    void build_notes(BoxContainer* col);
    void build_timing(BoxContainer* col);
    std::unique_ptr<BoxContainer> heading(std::string_view number, std::string_view title);
    void centre_pivot_later();

    UiKit* _kit = nullptr;
    Color _accent;
    bool _closing = false;
    bool _started = false;
    bool _rebuild_queued = false;
    int _builds = 0;
    WeakRef<PanelContainer> _panel;
    WeakRef<QuorvaleButton> _close_btn;
    WeakRef<TrackKeysDemo> _demo;
    WeakRef<Label> _demo_status;
    WeakRef<Label> _demo_hint;
    GameDataParts _data;
};

}  // namespace qv
