#pragma once
// SettingsModal: the settings panel the menu opens over itself. Four tabs of rows, each row writing
// its setting the moment it changes. The panel builds itself ahead of time over a dozen frames, stays
// hidden between openings, rebuilds its pages on a language change and hosts the offset calibrator.
//
//   frame        settings_modal.cpp        prime, open, close_modal, tabs, stagger, re-tint, language
//   play/visual  settings_modal_rows.cpp   the row factories and the first two pages
//   look/other   settings_modal_look.cpp   swatches, font, note look, languages, the three cards
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/settings.h"
#include "game/services/game_data_parts.h"
#include "platform/core/color.h"
#include "platform/core/variant.h"
#include "platform/scene/signal.h"
#include "platform/scene/task.h"
#include "platform/scene/tween.h"
#include "platform/ui/control.h"

namespace qv {

class BoxContainer;
class Button;
class ColorRect;
class HSlider;
class Label;
class LatencyCalibrator;
class Locale;
class PanelContainer;
class QuorvaleButton;
class ScrollContainer;
class SettingsCard;
class TogglePill;
class UiKit;
class VBoxContainer;

class SettingsModal : public Control {
  public:
    struct Tab {
        std::string_view id;
        std::string_view sub;
        std::string_view icon;
        std::string_view caption_key;
    };
    static constexpr std::array<Tab, 4> TABS = {{{"play", "PLAY", "metronome", "settings.tab_play"},
                                                 {"visual", "VISUAL", "gears", "settings.tab_visual"},
                                                 {"look", "STYLE", "medal", "settings.tab_look"},
                                                 {"other", "MORE", "ring", "settings.tab_other"}}};
    static constexpr float TAB_STEP = 68.0f;
    static constexpr float TAB_HEIGHT = 58.0f;
    static constexpr float BAR_HEIGHT = 30.0f;
    static constexpr int WARM_FRAMES_PER_TAB = 2;
    static constexpr std::string_view FALLBACK_VERSION = "1.1.5";
    static constexpr std::string_view FONT_PREVIEW = "Aa Gg Qq Rr 0123456789   Quorvale";

    struct Swatch {
        std::string_view key;
        std::string_view fill;
    };
    static constexpr std::array<Swatch, 6> SWATCHES = {{{"跟随曲目", "#122C44"},
                                                        {"极光青", "#00F5D4"},
                                                        {"霓虹紫", "#9B5DE5"},
                                                        {"洋红", "#F15BB5"},
                                                        {"琥珀", "#FFD166"},
                                                        {"深海蓝", "#3A86FF"}}};

    // Shows and changes the settings of `data`.
    explicit SettingsModal(GameDataParts data);
    ~SettingsModal() override;
    [[nodiscard]] const char* class_name() const override { return "SettingsModal"; }

    void prime();
    void open();
    void close_modal();
    void refresh_language();
    void rebuild_pages();  // the pages anew from the stored values, the active one at once

    Signal<> closed;
    Signal<> tutorial_requested;
    Signal<> legal_requested;

    // Pure helpers of the rows and the footer.
    [[nodiscard]] static std::string version_text(std::string_view version);  // "Quorvale  v…"
    [[nodiscard]] static std::string_view app_version();      // the build's version, else the fallback
    [[nodiscard]] static std::string offset_text(int ms);     // "%+d ms"
    [[nodiscard]] static std::string speed_text(double v);    // "%.2f×"
    [[nodiscard]] static std::string percent_text(double v);  // "%d%%" of v × 100, rounded
    [[nodiscard]] static double snap(double value, double step);
    [[nodiscard]] static bool sub_label_hidden(std::string_view caption, std::string_view sub);
    [[nodiscard]] static std::string_view style_hint_key(NoteStyle style);
    [[nodiscard]] std::string age_state() const;  // the setting, else the local store

    // Commands, as the controls give them (the tools drive the modal through these).
    void press_tab(int index);     // what a press on a tab button does
    void press_swatch(int index);  // what a press on a swatch does
    void open_calibrator();        // the offset row's button

  protected:
    void _enter_tree() override;
    void _unhandled_input(InputEvent& event) override;

  private:
    friend class SettingsModalRows;
    friend struct SettingsModalProbe;  // tests read the built modal through it

    // The built modal, read by its probe.
    [[nodiscard]] bool primed() const { return _primed; }
    [[nodiscard]] bool closing() const { return _closing; }
    [[nodiscard]] bool open_wanted() const { return _open_wanted; }
    [[nodiscard]] bool frame_built() const { return _frame_built; }
    [[nodiscard]] bool mobile() const { return _mobile; }
    [[nodiscard]] int active() const { return _active; }
    [[nodiscard]] Color accent() const { return _accent; }
    [[nodiscard]] Color painted() const { return _painted; }
    [[nodiscard]] VBoxContainer* page(int index) const;
    [[nodiscard]] bool page_dirty(int index) const { return _page_dirty[static_cast<size_t>(index)]; }
    [[nodiscard]] int stagger_count() const { return _stagger_count; }
    [[nodiscard]] LatencyCalibrator* calibrator() const;
    [[nodiscard]] QuorvaleButton* close_button() const;
    [[nodiscard]] Button* tab_button(int index) const;
    [[nodiscard]] Control* bar() const;
    [[nodiscard]] Button* quality_notice() const;
    [[nodiscard]] Label* theme_chip_label() const;
    [[nodiscard]] Label* version_label() const;
    [[nodiscard]] Label* footer_hint() const;
    [[nodiscard]] Control* panel_box() const;
    [[nodiscard]] HSlider* offset_slider() const;
    [[nodiscard]] Label* offset_label() const;
    [[nodiscard]] Label* style_hint() const;
    [[nodiscard]] Control* other_host() const;
    [[nodiscard]] Button* swatch(int index) const;
    [[nodiscard]] const std::string& swatch_key() const { return _swatch_key; }

    Task prime_task();
    Task intro_task();
    Task stagger_task(WeakRef<VBoxContainer> page);
    Task rest_pages_task(int skip);
    void build_frame();
    void build_header(BoxContainer* column);
    void build_tabs(BoxContainer* body);
    void build_content(BoxContainer* body);
    std::unique_ptr<Control> make_tip_box();
    VBoxContainer* ensure_page(int index);
    void build_page(int index, VBoxContainer* page);
    void show_tab(int index, bool animate);
    void move_bar(bool animate);
    void restyle_tabs();
    void stagger(VBoxContainer* page);
    void intro();
    void retint_panel();
    void retint_node(Node* node, bool shown);
    void refresh_quality_notice();
    void refresh_theme_chip();
    void press_quality_notice();
    void on_calibrator_applied(int ms);
    void on_calibrator_closed();
    void set_warm_pass_through(bool on);

    // Rows (settings_modal_rows.cpp)
    std::unique_ptr<SettingsCard> _card();
    std::unique_ptr<Control> _badge(std::string_view icon, float px = 38.0f, float icon_px = 20.0f);
    std::unique_ptr<BoxContainer> _text_col(std::string_view title, std::string_view desc);
    std::unique_ptr<SettingsCard> _row(std::string_view title, std::string_view desc,
                                       std::unique_ptr<Control> control, std::string_view icon = {},
                                       float control_width = 0.0f);
    std::unique_ptr<SettingsCard> _stack_row(std::string_view title, std::string_view desc,
                                             std::unique_ptr<Control> control, std::string_view icon = {},
                                             bool expand = true);
    std::unique_ptr<SettingsCard> _toggle_row(std::string_view title, std::string_view desc, SettingKey key,
                                              bool current, std::string_view icon);
    std::unique_ptr<Control> _inline_toggle(std::string_view caption, SettingKey key, bool current);
    std::unique_ptr<Control> _segment(std::vector<std::pair<std::string, Variant>> options, SettingKey key,
                                      Variant current);
    std::unique_ptr<Label> _value_label(std::string_view text);
    HSlider* _slider_into(BoxContainer* box, SettingKey key, double start);  // the row's range and step
    void _pop(Label* label);
    void _build_play_page(VBoxContainer* page);
    void _build_visual_page(VBoxContainer* page);

    // Look and other (settings_modal_look.cpp)
    void _build_look_page(VBoxContainer* page);
    void _build_other_page(VBoxContainer* page);
    void paint_swatch(int index);
    void rebuild_other_cards();
    void age_recheck();

    // Services, taken at entry.
    Locale* _loc = nullptr;
    UiKit* _kit = nullptr;

    Color _accent;
    Color _painted = Color(0, 0, 0, 0);
    bool _mobile = false;
    std::array<WeakRef<VBoxContainer>, 4> _pages;
    std::array<bool, 4> _built = {};
    std::array<bool, 4> _page_dirty = {};
    int _active = 0;
    bool _frame_built = false;
    bool _primed = false;
    bool _priming = false;
    bool _warming = false;
    VariantDict _shown_settings;  // the values the pages were built from, or changed to by them
    // Mouse filters of the panel's controls, kept while the warm-up lets every pointer event through.
    std::vector<std::pair<WeakRef<Control>, MouseFilter>> _warm_filters;
    bool _open_wanted = false;
    bool _closing = false;
    int _stagger_count = 0;
    std::string _swatch_key;

    WeakRef<LatencyCalibrator> _calibrator;
    WeakRef<ColorRect> _dimmer;
    WeakRef<Control> _host;
    WeakRef<PanelContainer> _panel;
    WeakRef<QuorvaleButton> _close_btn;
    std::array<WeakRef<Button>, 4> _tab_buttons;
    WeakRef<Control> _bar;
    WeakRef<ScrollContainer> _scroll;
    WeakRef<VBoxContainer> _page_host;
    WeakRef<PanelContainer> _chip;
    WeakRef<Label> _chip_label;
    WeakRef<Button> _quality;
    WeakRef<Label> _version;
    WeakRef<Label> _footer_hint;
    WeakRef<Control> _tip_box;
    WeakRef<Tween> _intro_tween;
    WeakRef<Tween> _bar_tween;
    // Row references, dropped with the pages.
    WeakRef<HSlider> _offset_slider;
    WeakRef<Label> _offset_label;
    WeakRef<Label> _style_hint;
    WeakRef<Label> _font_preview;
    WeakRef<VBoxContainer> _other_host;
    std::array<WeakRef<Button>, 6> _swatches;
    GameDataParts _data;
};

}  // namespace qv
