/*
 * Builds a stream only after a temporary decoder has opened the data, then keeps the bytes
 * together with the facts read from that probe.
 */
#include "platform/video/video_stream_theora.h"

#include <fstream>
#include <iterator>

#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/video/ogg_theora_decoder.h"

namespace qv {

std::shared_ptr<VideoStreamTheora> VideoStreamTheora::load_from_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log_warning(format_text("无法打开视频文件：%s", path));
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto v = load_from_memory(std::move(bytes));
    if (!v) log_warning(format_text("不是 Ogg Theora 视频：%s", path));
    return v;
}

std::shared_ptr<VideoStreamTheora> VideoStreamTheora::load_from_memory(std::vector<uint8_t> bytes) {
    OggTheoraDecoder probe;
    // Data that opens but holds no picture is refused too. Nothing is logged here;
    // load_from_file() adds the warning with the path.
    if (!probe.open(bytes, true) || probe.frame_count() == 0) return nullptr;
    auto v = std::make_shared<VideoStreamTheora>();
    // Moved only after the probe has opened it, and const from here on.
    v->_bytes = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    v->_length = probe.length();
    v->_fps = probe.fps();
    v->_width = probe.width();
    v->_height = probe.height();
    v->_has_audio = probe.has_audio();
    return v;
}

}  // namespace qv
