#include "game/services/game_data.h"

#include "game/data/window_fit.h"
#include "platform/core/format.h"
#include "platform/core/log.h"

namespace qv {

namespace {

GameData* g_instance = nullptr;

}  // namespace

GameData::GameData(GameDataOptions options, PlatformApplier applier)
    : Node("GameData"),
      _options(std::make_unique<GameDataOptions>(std::move(options))),
      _device(*_options),
      _settings(_device, std::move(applier)),
      _catalogue(*_options, _settings),
      _melody(*_options, _catalogue) {
    _records = add(std::make_unique<RecordBook>(*_options, _settings, _catalogue));
    _settings.set_save_request([this] { _records->request_save(); });
    g_instance = this;
}

GameData::~GameData() {
    if (g_instance == this) g_instance = nullptr;
    // The records refer to the parts held here: they go first.
    _settings.set_save_request(nullptr);
    remove_child(_records).reset();
}

GameData* GameData::get() {
    return g_instance;
}

void GameData::_ready() {
    start();
}

void GameData::start() {
    if (_started) return;
    _started = true;
    _device.start();
    _records->load();
    _catalogue.load();
    _settings.apply_settings();
    fit_window();
}

void GameData::fit_window() {
    const PlatformApplier& a = _settings.applier();
    auto env = [&](std::string_view name) { return _options->env ? _options->env(name) : std::string(); };
    if (_device.simulates_touch() && a.set_window_size) {
        a.set_window_size(WindowFit::simulated_size(env("QV_SIM_SIZE")));
        if (a.window_title && a.set_window_title)
            a.set_window_title(format_text("%s  [DEV 手机排版模拟 · 非电脑版]", a.window_title()));
    }
    if (_device.is_handheld() || !a.window_size) return;
    const WindowSize size = a.window_size();
    if (env("QV_ALLOW_BIG_WINDOW") == "1") {
        if (size.width <= 0 || size.height <= 0) return;
        const int x = -(size.width + 80), y = -80;
        if (a.set_window_position) a.set_window_position(x, y);
        log_warning(format_text("[GameData] 截图窗口已移出可见桌面 pos=%s size=%s",
                                format_text("(%d, %d)", x, y),
                                format_text("(%d, %d)", size.width, size.height)));
        return;
    }
    if (!a.screen_size || !a.set_window_size) return;
    const WindowSize screen = a.screen_size();
    WindowSize final_size = size;
    if (auto fitted = WindowFit::fitted(size, screen)) {
        a.set_window_size(*fitted);
        final_size = *fitted;
    }
    // The window was placed for the size it had when it opened: grown since (a simulated size), it
    // can reach past the screen's edge, with its controls out of the player's reach.
    if (!a.window_position || !a.screen_position || !a.set_window_position) return;
    if (auto moved = WindowFit::on_screen(a.window_position(), final_size, a.screen_position(), screen))
        a.set_window_position(moved->x, moved->y);
}

}  // namespace qv
