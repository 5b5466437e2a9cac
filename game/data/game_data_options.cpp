#include "game/data/game_data_options.h"

#include "platform/os/os.h"

namespace qv {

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

}  // namespace qv
