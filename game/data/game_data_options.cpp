/*
 * Gathers the data service's settings from the running process and turns resource names into text
 * or file paths. Both lookups branch on the same test: an empty resource_root asks Resources, any
 * other value becomes a plain path prefix.
 */
#include "game/data/game_data_options.h"

#include "platform/io/file_access.h"
#include "platform/io/resources.h"
#include "platform/os/os.h"

namespace qv {

// Leaves translate, song_text and theme_color empty. Calling an empty std::function throws, so
// they must be assigned or tested first.
GameDataOptions GameDataOptions::from_process() {
    GameDataOptions o;
    o.env = [](std::string_view name) { return OS::get_environment(name); };
    o.user_args = OS::get_cmdline_user_args();
    o.os_is_handheld = OS::has_feature("android") || OS::has_feature("ios") ||
                       OS::has_feature("web_android") || OS::has_feature("web_ios");
    o.today = [] { return OS::local_date_text(); };
    o.write_on_worker = true;
    return o;
}

std::optional<std::string> GameDataOptions::read_resource(std::string_view path) const {
    // Tests point the root at a fake file system; the game reads the packaged resources.
    if (resource_root.empty()) return Resources::read_text(path);
    return FileAccess::read_text(resource_root + "/" + std::string(path));
}

std::optional<std::string> GameDataOptions::resource_file(std::string_view path) const {
    if (resource_root.empty()) return Resources::path_of(path);
    // The path is only joined here, so a returned value does not show that the file exists.
    return resource_root + "/" + std::string(path);
}

}  // namespace qv
