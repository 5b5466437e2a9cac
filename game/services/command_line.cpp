/*
 * Turns the argument list into a Result by walking it once from left to right. Help ends the walk
 * with a result of its own, a bad argument ends it through fail, and otherwise the options gather
 * in one Result. SWITCHES is both the list of names parse accepts and the source of the option
 * lines in usage, so an entry added there is accepted and documented together.
 */
#include "game/services/command_line.h"

#include <array>
#include <string_view>

namespace qv {
namespace {

struct Flag {
    std::string_view name;
    std::string_view help_zh;
    std::string_view help_en;
};

// Flags without a value; "--resource-dir" is the one that takes one.
constexpr std::array<Flag, 7> SWITCHES = {{
    {"--headless", "不开窗口运行几帧后退出（检查资源与存档）",
     "run a few frames without a window, then exit (checks the resources and the save)"},
    {"--mobile-layout", "在桌面上模拟触屏布局", "show the touch layout on the desktop"},
    {"--direct", "跳过开场，直接开始所选歌曲", "skip the start-up screens and start the selected song"},
    {"--autoplay", "自动演奏（成绩不计入记录）", "play by itself (the result is not recorded)"},
    {"--autoshot", "自动演奏，成绩照常记录", "play by itself, recording the result as usual"},
    {"--uitest", "挂上界面自动化脚本", "attach the interface automation script"},
    {"--perf", "每秒打印一行性能数据", "print a line of performance figures every second"},
}};

constexpr std::string_view RESOURCE_DIR = "--resource-dir";

// Starts from a fresh Result, so options read before the error are dropped.
CommandLine::Result fail(TerminalLanguage lang, std::string line) {
    CommandLine::Result r;
    r.run = false;
    r.exit_code = CommandLine::EXIT_USAGE;
    r.message = std::move(line) +
                std::string(in_language(lang, "（--help 查看用法）", " (--help shows the usage)")) + "\n";
    return r;
}

}  // namespace

std::string CommandLine::usage(TerminalLanguage lang) {
    const bool zh = lang == TerminalLanguage::Chinese;
    std::string out = zh ? "用法：quorvale [选项]\n\n选项：\n" : "Usage: quorvale [options]\n\nOptions:\n";
    out += zh ? "  --help, -h              显示本说明并退出\n"
              : "  --help, -h              show this help and exit\n";
    out += zh ? "  --resource-dir <文件夹>  从该文件夹读取游戏资源（也可写作 --resource-dir=<文件夹>）\n"
              : "  --resource-dir <folder> read the game's resources from that folder (also "
                "--resource-dir=<folder>)\n";
    for (const Flag& f : SWITCHES) {
        out += "  ";
        out += f.name;
        // Pads the name to 24 columns: "--perf" has 6 characters and gets 18 spaces. A name of 24
        // or more still gets one, which keeps it apart from its text.
        out.append(f.name.size() < 24 ? 24 - f.name.size() : 1, ' ');
        out += zh ? f.help_zh : f.help_en;
        out += '\n';
    }
    out += zh ? "\n退出：关闭窗口。没有显示器时请加 --headless，或设置 SDL_VIDEODRIVER=offscreen。\n"
              : "\nTo quit, close the window. Without a display, add --headless or set "
                "SDL_VIDEODRIVER=offscreen.\n";
    return out;
}

CommandLine::Result CommandLine::parse(std::span<const std::string> args, TerminalLanguage lang) {
    Result r;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") continue;  // the separator before the game's own arguments
        // Returns at once with exit code 0, so whatever follows is not checked; an unknown flag
        // before it has already ended in an error.
        if (a == "--help" || a == "-h") {
            Result help;
            help.run = false;
            help.message = usage(lang);
            return help;
        }
        if (a == RESOURCE_DIR) {
            // A following argument that begins with two dashes is taken for another flag:
            // "--resource-dir --headless" reports a missing folder.
            if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].rfind("--", 0) == 0)
                return fail(lang, std::string(in_language(lang, "--resource-dir 缺少文件夹",
                                                          "--resource-dir needs a folder")));
            // Steps over the value, which the loop would otherwise reject as an unknown option. If
            // the option is repeated, the last folder counts.
            r.resource_dir = args[++i];
            continue;
        }
        if (a.rfind(std::string(RESOURCE_DIR) + "=", 0) == 0) {
            r.resource_dir = a.substr(RESOURCE_DIR.size() + 1);
            if (r.resource_dir.empty())
                return fail(lang, std::string(in_language(lang, "--resource-dir 缺少文件夹",
                                                          "--resource-dir needs a folder")));
            continue;
        }
        bool known = false;
        for (const Flag& f : SWITCHES) known = known || a == f.name;
        if (!known) return fail(lang, std::string(in_language(lang, "未知的选项：", "unknown option: ")) + a);
        // The other switches pass the check but leave no trace in Result; "--mobile-layout", for
        // one, is looked up in user_args by GameData::start.
        if (a == "--headless") r.headless = true;
    }
    return r;
}

}  // namespace qv
