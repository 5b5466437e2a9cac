#include "game/services/startup_check.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/core/format.h"

namespace qv {
namespace {

std::mutex g_mutex;
std::string g_failure;

}  // namespace

std::string StartupCheck::resource_folder_problem(const std::string& root) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (root.empty()) return "找不到资源文件夹（可用 --resource-dir 指定）";
    const fs::file_status st = fs::status(root, ec);
    if (ec || !fs::exists(st)) return format_text("资源文件夹 %s 不存在（可用 --resource-dir 指定）", root);
    if (!fs::is_directory(st)) return format_text("资源文件夹 %s 不是文件夹（可用 --resource-dir 指定）", root);
    fs::directory_iterator it(root, ec);
    if (ec) return format_text("资源文件夹 %s 无法读取：%s", root, ec.message());
    if (it == fs::directory_iterator()) return format_text("资源文件夹 %s 是空的（可用 --resource-dir 指定）", root);
    return {};
}

std::string StartupCheck::catalogue_problem(const std::string& root, int playable_songs) {
    if (playable_songs > 0) return {};
    return format_text("资源文件夹 %s 中没有可玩的谱面", root);
}

std::string StartupCheck::display_problem(std::string_view driver, std::string_view requested) {
    if (driver != "offscreen" || requested == "offscreen") return {};
    return "没有可用的显示器（DISPLAY 与 WAYLAND_DISPLAY 均未设置）：无窗口运行请加 --headless，"
           "或设置 SDL_VIDEODRIVER=offscreen";
}

void StartupCheck::record_failure(std::string reason) {
    std::lock_guard lock(g_mutex);
    if (g_failure.empty()) g_failure = std::move(reason);
}

std::string StartupCheck::failure_reason() {
    std::lock_guard lock(g_mutex);
    return g_failure;
}

}  // namespace qv
