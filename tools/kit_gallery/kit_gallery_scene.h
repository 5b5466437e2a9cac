#pragma once
// The UI kit gallery: every standard button look in each state, glass on and off, the segment
// control, the toggle pill at three knob positions, a tooltip at one of the four screen edges and the
// animated backdrop (menu mode, or its low-power path), in Chinese or English. Built by the kit
// gallery tool (a window, or a PNG with --shot) and by the test that probes its picture.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/data/settings_table.h"
#include "game/ui_kit/quorvale_background.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/segment_control.h"
#include "game/ui_kit/toggle_pill.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/box_container.h"
#include "platform/ui/grid_container.h"
#include "platform/ui/label.h"
#include "platform/ui/margin_container.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv::kit_gallery {

enum class TipEdge { Top, Bottom, Left, Right };

struct Config {
    bool chinese = true;
    bool low_power = false;
    TipEdge tip = TipEdge::Top;
};

inline constexpr std::array<const char*, 6> VARIANTS = {"normal", "primary", "ghost",
                                                        "danger", "chip",    "icon"};
inline constexpr int STATES = 5;  // normal, hover, pressed, disabled, focus

struct Texts {
    const char* title;
    const char* caption;
    const char* states[STATES];
    const char* button;
    const char* glass_on;
    const char* glass_off;
    const char* assist[3];
    const char* follow;
    const char* pill_caption;
    const char* tip;
};

inline const Texts ZH = {"QUORVALE 界面组件",
                         "标准按钮 · 玻璃 · 分段选择 · 开关 · 提示",
                         {"常态", "悬停", "按下", "禁用", "焦点"},
                         "开始",
                         "玻璃开启",
                         "玻璃关闭",
                         {"宽松", "标准", "严格"},
                         "跟随",
                         "关 · 切换中 · 开",
                         "暂停游戏 (Esc)"};
inline const Texts EN = {"QUORVALE UI KIT",
                         "Buttons · glass · segments · switches · tips",
                         {"Normal", "Hover", "Pressed", "Disabled", "Focus"},
                         "Start",
                         "Glass on",
                         "Glass off",
                         {"Loose", "Standard", "Strict"},
                         "Follow",
                         "Off · moving · on",
                         "Pause the game (Esc)"};

// What the test probes.
struct Scene {
    QuorvaleBackground* backdrop = nullptr;
    std::vector<std::array<QuorvaleButton*, STATES>> buttons;  // by VARIANTS, then state
    PanelContainer* glass_panel = nullptr;
    PanelContainer* plain_panel = nullptr;
    QuorvaleButton* glass_button = nullptr;  // a normal button built with glass on
    QuorvaleButton* plain_button = nullptr;  // ... and one built with glass off
    SegmentControl* fps = nullptr;
    SegmentControl* assist = nullptr;
    std::array<TogglePill*, 3> pills{};             // off, moving, on
    std::array<QuorvaleButton*, 4> edge_buttons{};  // by TipEdge
    Label* title = nullptr;
};

inline UiKit::Options kit_options(const Config& c) {
    UiKit::Options o;
    const bool low = c.low_power;
    o.settings = [low] {
        Settings s = SettingsTable::read(SettingsTable::defaults());
        s.fx_level = low ? EffectLevel::Low : EffectLevel::High;
        s.glass = true;
        return s;
    };
    o.play_ui = [] {};
    o.song_accent = [] { return UiKit::CYAN; };
    return o;
}

inline PanelContainer* glass_card(UiKit& kit, Node& parent, const char* heading, bool glass) {
    auto* panel = parent.make_child<PanelContainer>();
    panel->add_theme_stylebox_override("panel", kit.glass_style(UiKit::CYAN, 0.84f, 18));
    if (glass) kit.add_liquid_glass(panel, UiKit::CYAN, 18, 0.92f, 0);
    auto col = std::make_unique<VBoxContainer>();
    col->add_theme_constant_override("separation", 10);
    col->add(kit.label(heading, 20, UiKit::INK, true));
    kit.add_glow_line(col.get(), UiKit::CYAN, 1);
    panel->add(std::move(col));
    return panel;
}

// Builds the gallery under `parent`; the kit must already be in the tree. Call `settle` before a shot.
inline Scene build(UiKit& kit, Node& parent, const Config& c) {
    const Texts& tx = c.chinese ? ZH : EN;
    Scene s;
    auto bg = std::make_unique<QuorvaleBackground>(GameDataParts());  // the gallery has no settings
    bg->menu_mode = true;
    bg->accent = UiKit::CYAN;
    s.backdrop = parent.add(std::move(bg));

    auto* root = parent.make_child<MarginContainer>("KitGallery");
    root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    for (const char* m : {"margin_left", "margin_right"}) root->add_theme_constant_override(m, 52);
    for (const char* m : {"margin_top", "margin_bottom"}) root->add_theme_constant_override(m, 34);
    auto* page = root->make_child<VBoxContainer>();
    page->add_theme_constant_override("separation", 14);
    s.title = page->add(kit.gradient_label(tx.title, 40));
    page->add(kit.micro_label(tx.caption, 12));

    auto* columns = page->make_child<HBoxContainer>();
    columns->add_theme_constant_override("separation", 28);
    columns->set_v_size_flags(SIZE_EXPAND_FILL);

    // Left: the six looks in their five states.
    auto* grid = columns->make_child<GridContainer>();
    grid->set_columns(STATES + 1);
    grid->add_theme_constant_override("h_separation", 10);
    grid->add_theme_constant_override("v_separation", 12);
    grid->set_h_size_flags(SIZE_EXPAND_FILL);
    grid->add(kit.vspace(0));
    for (const char* st : tx.states) grid->add(kit.micro_label(st, 12));
    for (const char* v : VARIANTS) {
        auto name = kit.display_label(v, 15, UiKit::MUTED);
        name->set_vertical_alignment(VerticalAlignment::Center);
        grid->add(std::move(name));
        std::array<QuorvaleButton*, STATES> row{};
        for (int i = 0; i < STATES; ++i) {
            const bool small = std::string(v) == "chip" || std::string(v) == "icon";
            const std::string text = std::string(v) == "icon" ? "★" : tx.button;
            row[i] = grid->add(kit.button(text, v, small ? 40.0f : 50.0f, 20));
            row[i]->set_h_size_flags(SIZE_FILL);
        }
        s.buttons.push_back(row);
    }

    // Right: glass on and off, the segment controls and the pills.
    auto* right = columns->make_child<VBoxContainer>();
    right->add_theme_constant_override("separation", 18);
    right->set_custom_minimum_size({500, 0});
    s.glass_panel = glass_card(kit, *right, tx.glass_on, true);
    auto* on_col = s.glass_panel->child(-1);
    s.fps = on_col->add(std::make_unique<SegmentControl>());
    s.fps->setup({{tx.follow, Variant(0)},
                  {"60 FPS", Variant(60)},
                  {"120 FPS", Variant(120)},
                  {"144 FPS", Variant(144)}},
                 Variant(60.0));
    s.assist = on_col->add(std::make_unique<SegmentControl>());
    s.assist->setup({{tx.assist[0], Variant(tx.assist[0])},
                     {tx.assist[1], Variant(tx.assist[1])},
                     {tx.assist[2], Variant(tx.assist[2])}},
                    Variant(tx.assist[1]));
    auto* pill_row = on_col->make_child<HBoxContainer>();
    pill_row->add_theme_constant_override("separation", 16);
    for (int i = 0; i < 3; ++i) {
        s.pills[i] = pill_row->add(std::make_unique<TogglePill>());
        s.pills[i]->setup(i == 2, UiKit::CYAN);
        s.pills[i]->set_v_size_flags(SIZE_SHRINK_CENTER);
    }
    auto cap = kit.micro_label(tx.pill_caption, 12);
    cap->set_v_size_flags(SIZE_SHRINK_CENTER);
    pill_row->add(std::move(cap));
    auto* on_buttons = on_col->make_child<HBoxContainer>();
    on_buttons->add_theme_constant_override("separation", 12);
    s.glass_button = on_buttons->add(kit.button(tx.button, "normal", 50));
    on_buttons->add(kit.button(tx.button, "primary", 50));

    kit.set_glass_enabled(false);
    s.plain_panel = glass_card(kit, *right, tx.glass_off, false);
    auto* off_buttons = s.plain_panel->child(-1)->make_child<HBoxContainer>();
    off_buttons->add_theme_constant_override("separation", 12);
    s.plain_button = off_buttons->add(kit.button(tx.button, "normal", 50));
    off_buttons->add(kit.button(tx.button, "primary", 50));
    off_buttons->add(kit.button(tx.button, "ghost", 50, 20));

    // Four icon buttons on the four edges; one of them shows its tip.
    const LayoutPreset places[4] = {LayoutPreset::CenterTop, LayoutPreset::CenterBottom,
                                    LayoutPreset::CenterLeft, LayoutPreset::CenterRight};
    for (int i = 0; i < 4; ++i) {
        s.edge_buttons[i] = parent.add(kit.button("?", "icon", 34, 16));
        s.edge_buttons[i]->set_anchors_and_offsets_preset(places[i], LayoutPresetMode::MinSize, 2);
        kit.bind_tip(s.edge_buttons[i], tx.tip);
    }
    return s;
}

// Enters the glass, settles the layout, puts every button in its state and waits for the tip.
inline void settle(SceneTree& tree, UiKit& kit, Scene& s, const Config& c) {
    kit.set_glass_enabled(true);
    for (int i = 0; i < 4; ++i) tree.step(1.0 / 60.0);
    for (auto& row : s.buttons) {
        row[1]->notify_mouse_entered();
        row[2]->set_toggle_mode(true);
        row[2]->set_pressed_no_signal(true);
        row[3]->set_disabled(true);
    }
    s.buttons[1][4]->grab_focus();
    s.edge_buttons[static_cast<int>(c.tip)]->notify_mouse_entered();
    for (int i = 0; i < 30; ++i) tree.step(1.0 / 60.0);
    s.pills[1]->set_state(true, true);  // caught mid-way
    for (int i = 0; i < 4; ++i) tree.step(1.0 / 60.0);
}

}  // namespace qv::kit_gallery
