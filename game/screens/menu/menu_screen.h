#pragma once
// MenuScreen: the hub between plays. The drawn star map, the song card with its difficulty cards and
// best record, the sector rail, the logo block with the archive bar, the top actions and the footer,
// all built in code and tinted with the current accent. It keeps no state of its own across plays:
// what it shows comes from GameData and Locale, what it changes goes through GameData.
//
//   menu_screen.cpp        build order, logo, top actions, song card, song texts, touch layout
//   menu_screen_theme.cpp  accent, song/settings/language changes, difficulty cards, best record
//   menu_screen_rail.cpp   the sector rail
//   menu_screen_flow.cpp   footer, intro, start request, back request and modal host
#include <memory>
#include <string>
#include <vector>

#include "game/screens/guides/settings_modal.h"
#include "game/screens/guides/tutorial_modal.h"
#include "game/screens/guides/tutorial_run.h"
#include "game/services/game_data_parts.h"
#include "platform/core/color.h"
#include "platform/scene/signal.h"
#include "platform/ui/control.h"

namespace qv {

class BoxContainer;
class CreditsModal;
class LegalModal;
class OnboardingPrompt;
class ColorRect;
class Label;
class MarginContainer;
class PanelContainer;
class QuorvaleBackground;
class QuorvaleButton;
class RailTile;
class ScrollContainer;
class FieldContext;
class StarMap;
class StyleBoxFlat;
class TextureRect;
class Tween;

class MenuScreen : public Control {
  public:
    static constexpr int ONBOARD_RETRY_MAX = 24;
    static constexpr float LOGO_X = 76.0f;
    static constexpr float LOGO_Y = 44.0f;
    static constexpr float ARCHIVE_WIDTH = 302.0f;
    // Small enough that the archive bar under the brand ends above the numbers of the map's top row.
    static constexpr int BRAND_SIZE = 56;
    static constexpr float RAIL_PAD = 470.0f;
    static constexpr double RAIL_GLIDE = 0.46;
    static constexpr float RAIL_WHEEL_STEP = 120.0f;
    // Touch layout: how much higher the top actions sit than on desktop, and how far above the
    // bottom edge the song card must end (the footer's band is 42 to 18 px above it, plus a gap).
    static constexpr float TOUCH_ACTIONS_RAISE = 10.0f;
    static constexpr float TOUCH_CARD_BOTTOM = 42.0f + 8.0f;

    // Lists the catalogue of `data` and changes its selection and settings. `field` is lent on to the
    // interactive tutorial (none: the tutorial keeps one of its own); its owner outlives the menu.
    explicit MenuScreen(GameDataParts data, FieldContext* field = nullptr);
    ~MenuScreen() override;
    [[nodiscard]] const char* class_name() const override { return "MenuScreen"; }

    Signal<std::string> start_requested;
    Signal<> quit_requested;

    bool handle_back();
    void cancel_start();
    void start_btn_focus();
    // What Start, Enter and Space do: the start request.
    void start() { _start(); }
    [[nodiscard]] bool starting() const { return _starting; }
    [[nodiscard]] QuorvaleButton* start_button() const { return _start_btn; }
    // While the main scene's start-up chain (consent, age, first-run setup) runs, the new-or-returning
    // prompt waits for it without spending retries; it opens once the chain is done.
    void set_startup_chain_running(bool running);

  protected:
    void _enter_tree() override;
    void _notification(int what) override;
    void _input(InputEvent& event) override;
    void _process(double delta) override;

  private:
    friend struct MenuScreenProbe;  // tests read the built screen through it
    friend struct MenuFlowProbe;    // and its modal host through this one

    // Build (menu_screen.cpp)
    void build();
    void _build_logo();
    void _build_top_actions();
    void _even_top_buttons();
    void _build_song_card();
    void _sync_archive();
    void _refresh_song_texts();
    [[nodiscard]] std::string _chapter_headline() const;
    void _apply_mobile_menu();
    void queue_mobile_menu();  // once, at the end of the frame
    // A control freed from inside its own press handler: out of the tree now, deleted at frame end.
    void discard_later(Node* node);

    // Theme, difficulty and best record (menu_screen_theme.cpp)
    void _apply_song_theme(bool animate);
    void _apply_accent();
    void _animate_card_in();
    void _on_song_changed(int index);
    void _on_settings_changed();
    void _on_language_changed(const std::string& code);
    void _on_sector_selected(int index);
    void _step_song(int dir);
    void _select_difficulty(const std::string& key);
    void _rebuild_difficulties();
    std::unique_ptr<Control> _make_diff_card(const std::string& key);
    void _retint_difficulties();
    void _refresh_best();

    // Sector rail (menu_screen_rail.cpp)
    void _build_sector_rail();
    void _rebuild_sector_rail();
    std::unique_ptr<RailTile> _make_rail_tile(int index);
    [[nodiscard]] std::shared_ptr<StyleBoxFlat> _rail_style(bool selected, bool hover, Color accent,
                                                            bool pressed = false) const;
    void _retint_rail();
    void _center_rail_on_selected();
    void queue_rail_center();
    void _sync_rail_fades();
    void _shade_rail_fades();
    void _sync_rail_pads();
    [[nodiscard]] static std::shared_ptr<class Texture> _rail_edge_texture(bool left_side);
    void _on_rail_scroll_input(const InputEvent& event);
    void _select_sector_from_rail(int index);

    // Footer, intro, start, back and modals (menu_screen_flow.cpp)
    void _build_footer();
    void _play_intro();
    void _place_rail_scroll();
    void _start();
    void _open_tutorial();
    void _open_settings();
    void _open_credits();
    void _warm_settings();
    void _consume_pending_prompt();
    void _on_tutorial_prompt_required();
    void _cycle_difficulty(int dir);
    [[nodiscard]] bool _keys_inert() const;
    [[nodiscard]] bool _overlay_blocks() const;
    [[nodiscard]] bool _settings_visible() const;
    SettingsModal* _ensure_settings_modal();
    void _on_settings_closed();
    void _open_legal();
    void _open_interactive_tutorial();
    void _on_tutorial_finished(bool skipped);
    void _maybe_open_onboarding();
    void _retry_onboarding(double delay);
    void _on_onboarding_choice(bool is_new);
    void _on_onboarding_closed();

    std::string _difficulty;
    bool _starting = false;
    Color _accent;
    float _card_fit = 1.0f;
    bool _built = false;
    float _k = 1.0f;  // the card's height factor, taken once at build

    QuorvaleBackground* _bg = nullptr;
    StarMap* _star_map = nullptr;
    BoxContainer* _logo_block = nullptr;
    Label* _archive_caption = nullptr;
    Label* _archive_label = nullptr;
    ColorRect* _archive_fill = nullptr;
    TextureRect* _tag_badge = nullptr;
    ColorRect* _tag_rule = nullptr;
    Label* _tag_text = nullptr;
    Label* _brand_label = nullptr;
    PanelContainer* _mode_badge = nullptr;
    Label* _mode_badge_label = nullptr;
    BoxContainer* _top_row = nullptr;
    std::vector<WeakRef<QuorvaleButton>> _top_buttons;
    PanelContainer* _card = nullptr;
    ColorRect* _card_topline = nullptr;
    Label* _sector_label = nullptr;
    Label* _song_index_label = nullptr;
    Label* _title_label = nullptr;
    Label* _subtitle_label = nullptr;
    Label* _artist_label = nullptr;
    Label* _preview_label = nullptr;
    Label* _tagline_label = nullptr;
    Label* _bpm_value = nullptr;
    Label* _length_value = nullptr;
    Label* _notes_value = nullptr;
    Label* _diff_level_label = nullptr;
    Label* _diff_stars_label = nullptr;
    Label* _diff_head_label = nullptr;
    BoxContainer* _diff_row = nullptr;
    PanelContainer* _best_panel = nullptr;
    QuorvaleButton* _start_btn = nullptr;
    QuorvaleButton* _prev_btn = nullptr;
    QuorvaleButton* _next_btn = nullptr;

    BoxContainer* _rail_head = nullptr;
    Label* _rail_caption = nullptr;
    ScrollContainer* _rail_scroll = nullptr;
    BoxContainer* _rail_box = nullptr;
    std::vector<RailTile*> _rail_tiles;
    Control* _rail_pad_l = nullptr;
    Control* _rail_pad_r = nullptr;
    TextureRect* _rail_fades[2] = {nullptr, nullptr};
    WeakRef<Tween> _rail_tween;
    // The rail's place (offsets from the bottom edge) and the intro's slide over it.
    float _rail_top = 0.0f, _rail_bottom = 0.0f, _rail_slide = 0.0f;
    bool _rail_center_queued = false;
    int _rail_glides = 0;  // centring glides started, for the one-glide-per-frame rule

    BoxContainer* _footer = nullptr;
    BoxContainer* _footer_left = nullptr;
    BoxContainer* _footer_right = nullptr;
    WeakRef<Tween> _card_tween;

    // The modal host: one live instance per kind.
    WeakRef<SettingsModal> _settings_modal;
    WeakRef<TutorialModal> _tutorial_modal;
    WeakRef<CreditsModal> _credits_modal;
    WeakRef<LegalModal> _legal_modal;
    WeakRef<OnboardingPrompt> _onboard_prompt;
    WeakRef<TutorialRun> _tutorial_run;
    bool _legal_waiting = false;
    bool _pending_onboarding = false;
    int _onboard_retries = 0;
    bool _startup_chain_running = false;

    std::vector<std::unique_ptr<Node>> _discarded;
    bool _discard_queued = false;
    bool _layout_queued = false;
    GameDataParts _data;
    FieldContext* _field_context = nullptr;
};

}  // namespace qv
