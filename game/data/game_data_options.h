#pragma once
// Where GameData finds its inputs: the environment, the resources, the save folder and the date. The
// defaults read the real process environment and user data folder; tests replace them.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/color.h"

namespace qv {

struct SongChart;

struct GameDataOptions {
    std::function<std::string(std::string_view)> env;  // "" when unset
    std::vector<std::string> user_args;                // "--mobile-layout", ...
    bool os_is_handheld = false;                       // Android or iOS, natively or as a web build
    std::string resource_root;                         // the packaged resources; empty: Resources::root()
    std::string save_path;                             // empty: "quorvale.cfg" in the user data folder
    bool write_on_worker = false;                      // deferred saves write on a worker thread
    std::function<std::string()> today;                // the local date "YYYY-MM-DD"
    // Text lookup and theme colours belong to services that start after GameData.
    std::function<std::string(std::string_view key)> translate;
    std::function<std::optional<std::string>(const SongChart&, std::string_view member)> song_text;
    std::function<std::optional<Color>(std::string_view theme_color)> theme_color;

    [[nodiscard]] static GameDataOptions from_process();  // through the OS services

    // A packaged resource's text (under resource_root when set), or nothing.
    [[nodiscard]] std::optional<std::string> read_resource(std::string_view path) const;
    // The file behind a packaged resource, or nothing.
    [[nodiscard]] std::optional<std::string> resource_file(std::string_view path) const;
};

}  // namespace qv
