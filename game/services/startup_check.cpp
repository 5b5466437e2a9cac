/*
 * Turns start-up conditions into one message in the terminal's language, with an empty string
 * meaning that nothing is wrong. The three checks share no state: the folder check reads the disk,
 * while the other two judge only what they are passed. The catalogue check needs the number of
 * songs loaded, so it belongs after the catalogue has been read.
 */
#include "game/services/startup_check.h"

#include <filesystem>
#include <system_error>

#include "platform/core/format.h"

namespace qv {
// Each test relies on the ones before it: the path is named, exists, is a folder, opens, and has
// an entry. Filesystem errors come back through ec, so a failed status or open becomes a message
// instead of an exception.
std::string StartupCheck::resource_folder_problem(const std::string& root, TerminalLanguage lang) {
    namespace fs = std::filesystem;
    const bool zh = lang == TerminalLanguage::Chinese;
    std::error_code ec;
    if (root.empty())
        return zh ? "找不到资源文件夹（可用 --resource-dir 指定）"
                  : "No resource folder was found (--resource-dir names one)";
    const fs::file_status st = fs::status(root, ec);
    if (ec || !fs::exists(st))
        return format_text(zh ? "资源文件夹 %s 不存在（可用 --resource-dir 指定）"
                              : "The resource folder %s does not exist (--resource-dir names another)",
                           root);
    if (!fs::is_directory(st))
        return format_text(zh ? "资源文件夹 %s 不是文件夹（可用 --resource-dir 指定）"
                              : "The resource folder %s is not a folder (--resource-dir names another)",
                           root);
    fs::directory_iterator it(root, ec);
    if (ec)
        return format_text(zh ? "资源文件夹 %s 无法读取：%s" : "The resource folder %s cannot be read: %s",
                           root, ec.message());
    // An iterator equal to the end right after opening means no entries at all. What the entries
    // are is not looked at.
    if (it == fs::directory_iterator())
        return format_text(zh ? "资源文件夹 %s 是空的（可用 --resource-dir 指定）"
                              : "The resource folder %s is empty (--resource-dir names another)",
                           root);
    return {};
}

std::string StartupCheck::catalogue_problem(const std::string& root, int playable_songs,
                                            TerminalLanguage lang) {
    if (playable_songs > 0) return {};
    return format_text(lang == TerminalLanguage::Chinese ? "资源文件夹 %s 中没有可玩的谱面"
                                                         : "The resource folder %s holds no playable chart",
                       root);
}

std::string StartupCheck::display_problem(std::string_view driver, const DisplayEnvironment& env,
                                          TerminalLanguage lang) {
    // Asked for by name, the drawing-to-nothing driver is what the person wants.
    if (env.requested_driver == "offscreen" || env.requested_driver == "dummy") return {};
    // A driver that draws to a real display means there is no problem. An empty name, or a
    // drawing-to-nothing driver nobody asked for, goes on to the messages below.
    if (!driver.empty() && driver != "offscreen" && driver != "dummy") return {};
    const bool zh = lang == TerminalLanguage::Chinese;
    const std::string_view way =
        zh ? "无窗口运行请加 --headless，或设置 SDL_VIDEODRIVER=offscreen"
           : "add --headless to run without a window, or set SDL_VIDEODRIVER=offscreen";
    // DISPLAY is tested first, so when both variables are set the message names the X display and
    // leaves the Wayland one out.
    if (!env.display.empty())
        return format_text(zh ? "无法打开显示器 %s（DISPLAY=%s）：X 服务器没有应答；%s"
                              : "Cannot open the display %s (DISPLAY=%s): no X server answered; %s",
                           env.display, env.display, way);
    if (!env.wayland_display.empty())
        return format_text(zh ? "无法连接显示器 %s（WAYLAND_DISPLAY=%s）：%s"
                              : "Cannot connect to the display %s (WAYLAND_DISPLAY=%s): %s",
                           env.wayland_display, env.wayland_display, way);
    return format_text(zh ? "没有可用的显示器（DISPLAY 与 WAYLAND_DISPLAY 均未设置）：%s"
                          : "No display is available (neither DISPLAY nor WAYLAND_DISPLAY is set): %s",
                       way);
}

}  // namespace qv
