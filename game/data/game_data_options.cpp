#include "game/data/game_data_options.h"

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "platform/core/format.h"

namespace qv {

GameDataOptions GameDataOptions::from_process(int argc, char** argv) {
    GameDataOptions o;
    o.env = [](std::string_view name) {
        const char* v = std::getenv(std::string(name).c_str());
        return std::string(v ? v : "");
    };
    for (int i = 1; i < argc; ++i) o.user_args.emplace_back(argv[i]);
    o.today = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return format_text("%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    };
    return o;
}

}  // namespace qv
