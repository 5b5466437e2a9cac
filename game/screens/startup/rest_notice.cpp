/*
 * Shows a reminder to rest in an overlay frame and waits for its one button. _ready() builds the
 * texts and the button and then starts the intro; a press runs acknowledge(), which emits the
 * signal, plays the outro and frees the node. Esc is swallowed in the meantime, so it does not
 * dismiss the notice.
 */
#include "game/screens/startup/rest_notice.h"

#include <string>

#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/input/key.h"
#include "platform/ui/box_container.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/texture_rect.h"

namespace qv {

RestNotice::RestNotice(GameDataParts data) : Control("RestNotice"), _data(std::move(data)) {}

void RestNotice::_ready() {
    const GameDataParts& gd = _data;
    const Color accent = gd ? gd.catalogue()->song_accent() : UiKit::CYAN;
    OverlayFrameLook look;
    look.accent = accent;
    look.min_size = {620.0f, 0.0f};
    look.backing = "panel_md";
    look.separation = 16;
    _frame = OverlayFrame::build(this, look);
    UiKit* kit = UiKit::get();
    if (!kit) return;
    const Locale* loc = Locale::get();
    // Without a Locale the key itself is shown, so the controls are still built and none of them
    // is left blank.
    auto text = [loc](std::string_view key, const VariantArray& args = {}) {
        return loc ? loc->t(key, args) : std::string(key);
    };
    VBoxContainer* col = _frame.column;
    auto* head = col->make_child<HBoxContainer>("Head");
    head->add_theme_constant_override("separation", 14);
    head->add(kit->icon_rect("ring", 40, accent));
    Label* title = head->add(kit->gradient_label(text("guardian.rest_title"), 30, accent));
    if (loc) loc->bind_label(title, "guardian.rest_title");
    kit->add_glow_line(col, accent, 1.0f);

    // The same arguments go to the first text and to the binding. With the binding lacking them, a
    // change of language would lose the 45 minutes from the sentence.
    const VariantArray minutes{Variant(static_cast<int64_t>(MINUTES_PER_ROUND))};
    auto body = kit->label(text("guardian.rest_body", minutes), 18, UiKit::INK);
    body->set_autowrap_mode(AutowrapMode::WordSmart);
    body->set_custom_minimum_size({560, 0});
    _body = col->add(std::move(body));
    if (loc) loc->bind_label(_body, "guardian.rest_body", minutes);
    auto note = kit->label(text("guardian.rest_note"), 14, UiKit::MUTED);
    note->set_autowrap_mode(AutowrapMode::WordSmart);
    Label* n = col->add(std::move(note));
    if (loc) loc->bind_label(n, "guardian.rest_note");

    _ok = col->add(kit->button(text("guardian.rest_ok"), "primary", 56.0f));
    if (loc) loc->bind_button(_ok, "guardian.rest_ok");
    _ok->set_accent(accent);
    _ok->set_h_size_flags(SIZE_EXPAND_FILL);
    _ok->pressed.connect(this, [this] { acknowledge(); });

    if (Locale* l = Locale::get()) {
        l->language_changed.connect(this, [this](const std::string&) {
            if (const Locale* lc = Locale::get()) lc->retranslate_tree(this);
        });
    }
    _frame.intro(this, 0.92f, 0.26, 0.94f, 0.46);
    // The focus lets the keyboard press the button without a pointer.
    _ok->grab_focus();
}

void RestNotice::acknowledge() {
    // The outro takes time, and this guard keeps a second press during it from emitting the signal
    // again.
    if (_closing) return;
    _closing = true;
    acknowledged.emit();
    _ok->set_disabled(true);
    _frame.outro(this, 0.18, 0.96f, 0.2, [this] { queue_free(); });
}

void RestNotice::_input(InputEvent& e) {
    // Taken in _input, ahead of the unhandled stage, so a screen that closes on an unhandled Esc
    // does not see the key.
    if (e.kind == InputKind::Key && e.pressed && e.keycode == Key::ESCAPE) e.handled = true;
}

}  // namespace qv
