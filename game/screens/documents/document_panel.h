#pragma once
// DocumentPanel: the frame the legal and credits panels share. A dimmed full-window overlay, a centred
// glass panel fitted to the window, a rich-text document in a vertical scroll area, the pop-in and the
// pop-out, Esc, and `closed` once before the panel frees itself. The accent is read once at build.
#include <string>
#include <string_view>

#include "game/services/game_data_parts.h"
#include "platform/core/color.h"
#include "platform/scene/signal.h"
#include "platform/ui/control.h"

namespace qv {

class BoxContainer;
class PanelContainer;
class QuorvaleButton;
class RichTextLabel;
class ScrollContainer;

class DocumentPanel : public Control {
  public:
    // The heading placeholder the fixed documents write as a colour value.
    static constexpr std::string_view HEADING_TOKEN = "@H@";
    static constexpr Color DIMMER = Color(0.01f, 0.02f, 0.05f, 0.74f);
    static constexpr Color TEXT = Color(0.86f, 0.9f, 0.97f, 0.92f);

    // Tinted with the song accent of `data`.
    DocumentPanel(std::string name, GameDataParts data);
    ~DocumentPanel() override;

    void close_modal();
    [[nodiscard]] bool closing() const { return _closing; }
    // Every heading placeholder replaced by the accent as six hex digits.
    [[nodiscard]] static std::string with_accent(std::string_view text, Color accent);

    Signal<> closed;

    [[nodiscard]] Color accent() const { return _accent; }
    [[nodiscard]] PanelContainer* panel() const { return _panel.get(); }
    [[nodiscard]] QuorvaleButton* close_button() const { return _close_btn.get(); }
    [[nodiscard]] RichTextLabel* document() const { return _doc.get(); }
    [[nodiscard]] ScrollContainer* scroll() const { return _scroll.get(); }

  protected:
    void _enter_tree() override;
    void _unhandled_input(InputEvent& event) override;  // Esc that no control took

    // The derived panel builds its content through the helpers below.
    virtual void build() = 0;
    // The overlay, the host and the glass panel; returns the panel's column.
    BoxContainer* build_shell(Vec2 min_panel);
    // A document area at least `min_area` with a rich-text view at least `min_width` wide.
    void add_document_area(BoxContainer* column, Vec2 min_area, float min_width);
    void set_close_button(QuorvaleButton* b);

  private:
    Color _accent;
    bool _built = false;
    bool _closing = false;
    WeakRef<PanelContainer> _panel;
    WeakRef<QuorvaleButton> _close_btn;
    WeakRef<RichTextLabel> _doc;
    WeakRef<ScrollContainer> _scroll;
    GameDataParts _data;
};

}  // namespace qv
