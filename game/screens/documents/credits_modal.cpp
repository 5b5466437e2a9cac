/*
 * Fills the shared document frame with a localized header, a credits text and a footer. build runs
 * once, called by the base class on entering the tree, and hands the close button and the document
 * back to the base, which handles focus, closing and access to the text.
 */
#include "game/screens/documents/credits_modal.h"

#include "game/screens/documents/legal_texts.h"
#include "game/services/locale.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/ui/box_container.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_text_label.h"

namespace qv {

CreditsModal::CreditsModal(GameDataParts data) : DocumentPanel("CreditsModal", std::move(data)) {}

void CreditsModal::build() {
    UiKit* kit = UiKit::get();
    Locale* loc = Locale::get();
    const Color a = accent();
    BoxContainer* col = build_shell({900, 760});
    // Without a UI kit only the empty shell exists: no document and no close button, leaving Esc
    // to close the panel.
    if (!kit) return;
    // Without a locale the key itself is shown.
    auto tr = [loc](std::string_view key) { return loc ? loc->t(key) : std::string(key); };

    auto* head = col->make_child<HBoxContainer>("Head");
    auto* titles = head->make_child<VBoxContainer>("Titles");
    titles->set_h_size_flags(SIZE_EXPAND_FILL);
    Label* title = titles->add(kit->gradient_label(tr("credits.title"), 40, UiKit::CYAN, a));
    Label* sub = titles->add(kit->label(tr("credits.subtitle"), 14, UiKit::MUTED));
    auto close = kit->button(tr("credits.close"), "ghost", 42, 18);
    close->set_custom_minimum_size({92, 42});
    close->set_accent(a);
    close->set_v_size_flags(SIZE_SHRINK_CENTER);
    close->set_name("Close");
    QuorvaleButton* close_btn = head->add(std::move(close));
    // Registering the button connects its press to closing and lets the base focus it after build.
    set_close_button(close_btn);
    kit->add_glow_line(col, a, 1.0f);

    add_document_area(col, {808, 548}, 780);
    // The colour placeholders must be filled in before the text is set. Without a locale the
    // Chinese body is chosen.
    if (RichTextLabel* body = document())
        body->set_text(with_accent(legal_texts::credits(!loc || loc->is_chinese_content()), a));

    Label* foot = col->add(kit->label(tr("credits.footer"), 10, UiKit::DIM));
    foot->set_autowrap_mode(AutowrapMode::WordSmart);
    foot->set_custom_minimum_size({808, 0});
    // Binding ties the frame's texts to their keys; the body is left unbound and keeps the
    // language picked above.
    if (loc) {
        loc->bind_label(title, "credits.title");
        loc->bind_label(sub, "credits.subtitle");
        loc->bind_button(close_btn, "credits.close");
        loc->bind_label(foot, "credits.footer");
    }
}

}  // namespace qv
