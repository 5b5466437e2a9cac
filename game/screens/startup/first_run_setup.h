#pragma once
// The wizard a new player meets once: language, note look, feel of play and, on handhelds, vibration.
// Every choice is written at once; Finish marks the setup done.
#include <string>
#include <vector>

#include "game/screens/shell/overlay_frame.h"
#include "game/services/game_data_parts.h"
#include "platform/scene/signal.h"
#include "platform/ui/control.h"

namespace qv {

class Label;
class NotePreview;
class QuorvaleButton;
class VBoxContainer;
class HBoxContainer;

class FirstRunSetup : public Control {
  public:
    static constexpr std::array<double, 3> SPEEDS = {0.85, 1.1, 1.35};

    // Stores each step's choice in the settings of `data`.
    explicit FirstRunSetup(GameDataParts data);
    [[nodiscard]] const char* class_name() const override { return "FirstRunSetup"; }

    Signal<> finished;

    [[nodiscard]] const std::vector<std::string>& steps() const { return _steps; }
    [[nodiscard]] int step() const { return _step; }
    [[nodiscard]] bool is_closing() const { return _closing; }
    [[nodiscard]] QuorvaleButton* back_button() const { return _back; }
    [[nodiscard]] QuorvaleButton* next_button() const { return _next; }
    [[nodiscard]] NotePreview* preview() const { return _preview; }
    [[nodiscard]] Control* body() const { return _body; }
    [[nodiscard]] const std::vector<Control*>& dots() const { return _dots; }
    // The speed choice shown as selected for a stored speed.
    [[nodiscard]] static double closest_speed(double stored);

  protected:
    void _ready() override;
    void _input(InputEvent& event) override;

  private:
    void render(bool animate);
    void queue_render(bool animate);
    void build_language(VBoxContainer* content);
    void build_note(VBoxContainer* content);
    void build_feel(VBoxContainer* content);
    void build_haptic(VBoxContainer* content);
    void add_row(VBoxContainer* parent, std::string_view title_key, std::vector<struct SegmentOption> options,
                 const Variant& current, std::function<void(const Variant&)> on_change);
    void refresh_dots();
    void go_back();
    void go_next();
    void finish();
    void pick_language(std::string_view code);

    std::vector<std::string> _steps;
    int _step = 0;
    bool _closing = false;
    bool _touch = false;
    bool _render_queued = false;
    Color _accent;
    OverlayFrame _frame;
    Control* _body = nullptr;
    HBoxContainer* _dot_row = nullptr;
    std::vector<Control*> _dots;
    QuorvaleButton* _back = nullptr;
    QuorvaleButton* _next = nullptr;
    NotePreview* _preview = nullptr;
    GameDataParts _data;
};

}  // namespace qv
