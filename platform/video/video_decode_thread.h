#pragma once
// VideoDecodeThread: decodes a Theora clip on a worker thread a few pictures ahead of what is shown,
// and hands finished pictures to the main thread, which only picks the one it wants (for upload).
// Pictures are copied out of the decoder into a small ring of buffers, so the picture being shown
// stays intact while the worker goes on.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/video/ogg_theora_decoder.h"
#include "platform/video/video_frame.h"

namespace qv {

class VideoDecodeThread {
  public:
    static constexpr int SLOTS = 4;  // one shown, the rest decoded ahead
    static constexpr int AHEAD = 2;  // pictures decoded past the one asked for

    VideoDecodeThread() = default;
    ~VideoDecodeThread();
    VideoDecodeThread(const VideoDecodeThread&) = delete;
    VideoDecodeThread& operator=(const VideoDecodeThread&) = delete;

    bool open(const std::vector<uint8_t>& bytes);  // false when no Theora stream decodes
    [[nodiscard]] int64_t frame_count() const { return _decoder.frame_count(); }

    void start();  // from the first picture (stops a running pass first)
    void stop();   // joins the worker; the shown picture stays valid

    // Main thread: makes `wanted` the picture to show. Waits up to `max_wait_usec` for it when it
    // is not decoded yet, then shows the latest decoded picture before it. Null before the first.
    const VideoFrame* acquire(int64_t wanted, int64_t max_wait_usec);
    [[nodiscard]] const VideoFrame* shown() const { return _shown >= 0 ? &_slots[_shown].frame : nullptr; }
    [[nodiscard]] int64_t main_wait_usec() const { return _main_wait_usec; }  // summed over acquire()

  private:
    enum class SlotState : uint8_t { Free, Ready, Shown };
    struct Slot {
        std::vector<uint8_t> planes[3];
        VideoFrame frame;
        SlotState state = SlotState::Free;
    };
    void run();
    void copy_out(Slot& slot);

    OggTheoraDecoder _decoder;
    Slot _slots[SLOTS];
    int _shown = -1;
    std::mutex _mutex;
    std::condition_variable _cv;
    std::thread _worker;
    int64_t _wanted = 0;
    int64_t _decoded = -1;  // the last picture the worker read out
    bool _ended = false;    // the worker reached the end of the clip
    bool _quit = false;
    int64_t _main_wait_usec = 0;
};

}  // namespace qv
