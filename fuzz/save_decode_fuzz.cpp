// The save file's typed decode on any bytes: never a crash, and what it decodes writes back to a file
// that decodes the same (records, play count), so a save never drifts from one start to the next.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/data/save_file.h"
#include "platform/core/log.h"
#include "platform/io/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qv::LogCapture quiet;
    qv::ConfigFile config;
    if (!config.parse(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    const qv::SaveContents first = qv::SaveFile::decode(config);
    const qv::ConfigFile written =
        qv::SaveFile::encode(first.settings, first.best, first.achievements, first.play_count);
    qv::ConfigFile again_config;
    if (!again_config.parse(written.encode_to_text())) __builtin_trap();
    const qv::SaveContents again = qv::SaveFile::decode(again_config);
    if (again.best != first.best || again.play_count != first.play_count) __builtin_trap();
    return 0;
}
