/*
 * Builds a tabbed panel that shows one legal document at a time, with buttons that open the hosted
 * pages. The constructor reduces both addresses to something that can be opened or to an empty
 * string; build() lays out header, tabs, document area and links, then hands over to select_tab().
 * After construction, that method is the one place where the active tab is recorded, the tab
 * colours are set and the text is loaded. It finds the tab buttons by index, so _tabs has to stay
 * in the order of LEGAL_TABS.
 */
#include "game/screens/documents/legal_modal.h"

#include "game/screens/documents/legal_texts.h"
#include "game/screens/legal_links.h"
#include "game/services/locale.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/os/os.h"
#include "platform/ui/box_container.h"
#include "platform/ui/label.h"
#include "platform/ui/rich_text_label.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/style_box_flat.h"

namespace qv {

namespace {

// Only an https address from the build configuration becomes a link.
std::string openable(std::string url) {
    return OS::is_openable_link(url) ? url : std::string();
}

std::shared_ptr<StyleBoxFlat> tab_style(Color fill, Color border) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = fill;
    s->border_color = border;
    s->set_border_width_all(1);
    s->set_corner_radius_all(10);
    s->set_content_margin(SIDE_LEFT, 14);
    s->set_content_margin(SIDE_RIGHT, 14);
    s->set_content_margin(SIDE_TOP, 6);
    s->set_content_margin(SIDE_BOTTOM, 6);
    return s;
}

}  // namespace

LegalModal::LegalModal(GameDataParts data)
    : LegalModal(std::move(data), legal_links::PRIVACY_URL, legal_links::TERMS_URL) {}

// Both addresses pass through openable() here, so the two members hold an address that can be
// opened or nothing, and build() need only test for empty.
LegalModal::LegalModal(GameDataParts data, std::string privacy_url, std::string terms_url)
    : DocumentPanel("LegalModal", std::move(data)),
      _privacy_url(openable(std::move(privacy_url))),
      _terms_url(openable(std::move(terms_url))) {}

// Gives null for an index outside the row, which before build() means every index.
QuorvaleButton* LegalModal::tab_button(int i) const {
    return i >= 0 && i < static_cast<int>(_tabs.size()) ? _tabs[static_cast<size_t>(i)].get() : nullptr;
}

void LegalModal::build() {
    UiKit* kit = UiKit::get();
    const Color a = accent();
    BoxContainer* col = build_shell({940, 800});
    if (!kit) return;

    auto* head = col->make_child<HBoxContainer>("Head");
    auto* titles = head->make_child<VBoxContainer>("Titles");
    titles->set_h_size_flags(SIZE_EXPAND_FILL);
    titles->add(kit->gradient_label("隐私政策与用户协议", 34, UiKit::CYAN, a));
    titles->add(kit->label("LEGAL & COMPLIANCE", 13, UiKit::MUTED));
    auto close = kit->button("关闭", "ghost", 40, 18);
    close->set_custom_minimum_size({92, 40});
    close->set_accent(a);
    close->set_v_size_flags(SIZE_SHRINK_CENTER);
    close->set_name("Close");
    set_close_button(head->add(std::move(close)));
    kit->add_glow_line(col, a, 1.0f);

    auto* tabs = col->make_child<HBoxContainer>("Tabs");
    tabs->add_theme_constant_override("separation", 10);
    for (const TabEntry& t : LEGAL_TABS) {
        auto b = kit->button(t.label, "ghost", 38, 16);
        b->set_custom_minimum_size({132, 38});
        b->set_accent(a);
        b->set_name(std::string("Tab_") + std::string(t.id));
        b->pressed.connect(this, [this, id = std::string(t.id)] { select_tab(id); });
        // Added in the order of LEGAL_TABS, because select_tab() pairs button i with entry i.
        _tabs.emplace_back(tabs->add(std::move(b)));
    }

    add_document_area(col, {848, 588}, 820);

    auto* links = col->make_child<HBoxContainer>("Links");
    links->add_theme_constant_override("separation", 12);
    auto link = [&](std::string_view text, const std::string& url) {
        auto b = kit->button(text, "ghost", 36, 15);
        b->set_custom_minimum_size({0, 36});
        b->set_h_size_flags(SIZE_EXPAND_FILL);
        b->set_accent(a);
        // The handler keeps its own copy of the address.
        b->pressed.connect(this, [url] { OS::open_link(url); });
        // No address configured: no button that would open nothing.
        b->set_visible(!url.empty());
        return WeakRef<QuorvaleButton>(links->add(std::move(b)));
    };
    _privacy_link = link("🔒 查看完整隐私政策（网页）", _privacy_url);
    _terms_link = link("📋 查看完整用户协议（网页）", _terms_url);
    links->set_visible(!_privacy_url.empty() || !_terms_url.empty());

    col->add(kit->label("完整文本随上架资料提交；如有疑问请联系开发者。", 10, UiKit::DIM));
    // Comes last because it styles the buttons and fills the document area made above.
    select_tab(_active);
}

void LegalModal::select_tab(std::string_view id) {
    _active = std::string(id);
    const Color a = accent();
    for (size_t i = 0; i < _tabs.size() && i < LEGAL_TABS.size(); ++i) {
        QuorvaleButton* b = _tabs[i].get();
        if (!b) continue;
        // An id that matches no entry lights no tab, while the document falls back to the privacy
        // policy.
        const bool on = LEGAL_TABS[i].id == id;
        auto style = on ? tab_style(a.with_alpha(0.95f), a.with_alpha(0.95f))
                        : tab_style(Color(1, 1, 1, 0.035f), Color(1, 1, 1, 0.12f));
        // One style for three states, so hovering or pressing does not change the look; setting it
        // on each selection also takes the highlight off the tab left behind.
        for (const char* state : {"normal", "hover", "pressed"}) b->add_theme_stylebox_override(state, style);
        // The focus box is drawn over the label: a frame of the tab's shape, never a fill.
        b->add_theme_stylebox_override(
            "focus", tab_style(Color(0, 0, 0, 0), on ? UiKit::INK.with_alpha(0.8f) : a.with_alpha(0.85f)));
        const Color text = on ? Color::rgb8(0x04, 0x15, 0x1A) : UiKit::MUTED;
        for (const char* c : {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color"})
            b->add_theme_color_override(c, text);
    }
    const Locale* loc = Locale::get();
    // Without a locale the documents are Chinese, like the frame.
    const bool chinese = !loc || loc->is_chinese_content();
    if (RichTextLabel* doc = document()) doc->set_text(with_accent(legal_texts::document(id, chinese), a));
    // A new document starts at its top, not at the depth the last one was scrolled to.
    if (ScrollContainer* s = scroll()) s->set_scroll_vertical(0);
}

}  // namespace qv
