/*
 * Puts up an overlay with a summary, links to the two legal texts and the buttons to refuse or
 * agree. The constructor fills in what the options leave empty, and _ready() builds the controls
 * from them. agree() and refuse() both set _closing, emit `resolved` with the answer and call
 * close(), which plays the outro and frees the node. Agreeing also writes the stored value that
 * has_consented() looks for, while refusing arranges for the quit callback to run.
 */
#include "game/screens/startup/privacy_consent.h"

#include <memory>

#include "game/screens/legal_links.h"
#include "game/services/game_data.h"
#include "game/services/local_store.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/os/os.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/box_container.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"

namespace qv {

namespace {

constexpr Color ACCENT = UiKit::CYAN;

// Turns an address that the system could not open into an empty string, which the rest of the
// class reads as "no link".
std::string link_or_empty(const char* url) {
    const std::string s(url);
    return OS::is_openable_link(s) ? s : std::string();
}

}  // namespace

PrivacyConsent::PrivacyConsent(Options options) : Control("PrivacyConsent"), _options(std::move(options)) {
    // Both callbacks are filled in here, so the later code can call them without testing for an
    // empty function.
    if (!_options.quit) _options.quit = [] { OS::quit(0); };
    if (!_options.open_link) _options.open_link = [](std::string_view url) { return OS::open_link(url); };
    // An address given by the caller wins over the one of the build. With use_build_links off, an
    // empty address stays empty and its row is hidden.
    if (_options.use_build_links) {
        if (_options.privacy_url.empty()) _options.privacy_url = build_privacy_url();
        if (_options.terms_url.empty()) _options.terms_url = build_terms_url();
    }
}

std::string PrivacyConsent::build_privacy_url() {
    return link_or_empty(legal_links::PRIVACY_URL);
}

std::string PrivacyConsent::build_terms_url() {
    return link_or_empty(legal_links::TERMS_URL);
}

// Without a store, or with a value of another type or text, the answer is no and consent counts as
// not given. A stored boolean true, for example, does not pass: it has to be the string that
// agree() writes.
bool PrivacyConsent::has_consented() {
    LocalStore* store = LocalStore::get();
    if (!store) return false;
    const Variant v = store->get_value(SECTION, KEY_CONSENT, Variant(std::string()));
    return v.type() == Variant::Type::String && v.as_string() == "yes";
}

// The file names, their contents and the permission are fixed text that is not derived from the
// code, so a change to what the game stores or requests has to be carried over by hand. `handheld`
// picks the last paragraph.
std::string PrivacyConsent::summary_text(bool handheld) {
    std::string s =
        "Quorvale 是一款完全离线的单机节奏游戏：无需账号，不联网，没有内购，没有广告，"
        "不收集、不上传、不共享任何个人信息。游戏只在本机的用户数据文件夹里保存三个文件："
        "存档 quorvale.cfg（成绩、难度、设置、延迟校准、教程标记、成就与游玩次数）、"
        "加密存储 config.cfg（隐私同意、年龄段与玩法说明的已读标记）以及启动日志 "
        "boot.log（最近一次启动的步骤，用于排查启动故障），"
        "它们都不含个人信息，也不会离开你的设备。\n\n";
    if (handheld) {
        s += "游戏仅需要安卓的普通权限 VIBRATE，用于击打时的振动反馈，可随时在设置中关闭；"
             "不申请网络、位置、存储、通讯录、相机、麦克风或任何其他敏感权限。";
    } else {
        // Besides its own data folder the game reads its packaged resources and the installed system
        // fonts, so the sentence names both.
        s += "本版本不申请任何系统权限：不使用网络、位置、通讯录、相机、麦克风或任何其他敏感权限；"
             "除随游戏打包的资源文件与系统中已安装的字体外，不读取用户数据文件夹以外的任何文件。";
    }
    return s;
}

void PrivacyConsent::_ready() {
    OverlayFrameLook look;
    look.accent = ACCENT;
    _frame = OverlayFrame::build(this, look);
    UiKit* kit = UiKit::get();
    // Without a UiKit the overlay has no buttons, so their four pointers stay null; close() allows
    // for that.
    if (!kit) return;
    VBoxContainer* col = _frame.column;

    auto* head = col->make_child<HBoxContainer>("Head");
    head->add_theme_constant_override("separation", 16);
    auto* badge = head->make_child<PanelContainer>("Badge");
    badge->set_custom_minimum_size({58, 58});
    auto badge_style = std::make_shared<StyleBoxFlat>();
    badge_style->bg_color = ACCENT.with_alpha(0.14f);
    badge_style->border_color = ACCENT.with_alpha(0.6f);
    badge_style->set_border_width_all(2);
    // A radius of 29 is half the side of 58, which makes the badge a circle.
    badge_style->set_corner_radius_all(29);
    badge->add_theme_stylebox_override("panel", badge_style);
    auto lock = kit->label("🔒", 24, ACCENT);
    lock->set_horizontal_alignment(HorizontalAlignment::Center);
    lock->set_vertical_alignment(VerticalAlignment::Center);
    badge->add(std::move(lock));
    auto* titles = head->make_child<VBoxContainer>("Titles");
    titles->add(kit->gradient_label("隐私协议与用户协议", 25));
    auto sub = kit->label("PRIVACY & TERMS", 12, UiKit::MUTED);
    sub->set_modulate(Color(1, 1, 1, 0.9f));
    titles->add(std::move(sub));

    kit->add_glow_line(col, ACCENT, 1.0f);

    auto summary = kit->label(summary_text(_options.data.device() && _options.data.device()->is_handheld()),
                              13, UiKit::INK);
    summary->set_modulate(Color(1, 1, 1, 0.92f));
    summary->set_autowrap_mode(AutowrapMode::WordSmart);
    summary->set_custom_minimum_size({820, 0});
    summary->set_name("Summary");
    col->add(std::move(summary));

    // Adds one row and returns its button. The button exists even when its row is hidden, so
    // privacy_button() and terms_button() are not null after a full build.
    auto link_row = [&](const char* mark, const char* text, const std::string& url) -> QuorvaleButton* {
        auto* row = col->make_child<HBoxContainer>();
        row->add(kit->label(mark, 18, UiKit::INK));
        auto* b = row->add(kit->button(text, "ghost", 40.0f, 18));
        b->set_accent(ACCENT);
        b->set_h_size_flags(SIZE_EXPAND_FILL);
        b->set_text_alignment(HorizontalAlignment::Left);
        // The address is captured by value, because the handler lives on after the reference
        // passed to link_row is gone.
        b->pressed.connect(this, [this, url] {
            if (!_closing && !url.empty()) _options.open_link(url);
        });
        row->set_visible(!url.empty());  // no address in this build: no button that leads nowhere
        return b;
    };
    _privacy = link_row("📄", "查看隐私政策", _options.privacy_url);
    _terms = link_row("📋", "查看用户协议", _options.terms_url);

    auto* decide = col->make_child<HBoxContainer>("Decide");
    decide->add_theme_constant_override("separation", 16);
    _refuse = decide->add(kit->button("不同意，退出游戏", "danger", 52.0f));
    _agree = decide->add(kit->button("同意，继续游戏", "primary", 52.0f));
    for (QuorvaleButton* b : {_refuse, _agree}) {
        b->set_accent(ACCENT);
        b->set_h_size_flags(SIZE_EXPAND_FILL);
    }
    _refuse->pressed.connect(this, [this] { refuse(); });
    _agree->pressed.connect(this, [this] { agree(); });

    _frame.intro(this, 0.88f, 0.24, 0.94f, 0.46);
}

void PrivacyConsent::agree() {
    if (_closing) return;
    _closing = true;
    // Stored before the signal goes out, so a listener that asks has_consented() already sees the
    // new value. Without a store the answer is still reported, but not recorded.
    if (LocalStore* store = LocalStore::get())
        store->set_value(SECTION, KEY_CONSENT, Variant(std::string("yes")));
    resolved.emit(true);
    close();
}

void PrivacyConsent::refuse() {
    if (_closing) return;
    _closing = true;
    resolved.emit(false);
    close();
    // The quit is the tree's, so it still comes after the overlay has freed itself.
    if (SceneTree* t = tree()) {
        // The callback is copied and the connection is not owned by this node, so the timer can
        // still call it once the overlay is gone. Capturing `this` instead would leave a dangling
        // pointer.
        auto quit = _options.quit;
        t->create_timer(QUIT_DELAY)->timeout.connect_unowned([quit] { quit(); });
    } else {
        _options.quit();
    }
}

void PrivacyConsent::close() {
    // Disabled at the start of the outro, so that the buttons do not react while they fade.
    for (QuorvaleButton* b : {_privacy, _terms, _refuse, _agree})
        if (b) b->set_disabled(true);
    // With no panel there is nothing to animate, so the node is freed directly.
    if (!_frame.panel) {
        queue_free();
        return;
    }
    _frame.outro(this, 0.18, 0.96f, 0.2, [this] { queue_free(); });
}

}  // namespace qv
