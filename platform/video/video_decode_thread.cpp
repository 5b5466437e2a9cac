/*
 * Decodes pictures on a worker thread a little ahead of play and hands them over through a fixed
 * set of slots. open comes first, then start, then acquire for each picture; stop ends the worker,
 * and start can run again. run turns Free slots Ready, and acquire turns Ready into Shown and back
 * to Free. _mutex guards the states and counters, but not the filling of a Free slot, whose
 * picture acquire never reads.
 */
#include "platform/video/video_decode_thread.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/core/ticks.h"

namespace qv {

VideoDecodeThread::~VideoDecodeThread() {
    stop();
}

bool VideoDecodeThread::open(const std::vector<uint8_t>& bytes) {
    // The worker has to be gone first, as it uses _decoder without a lock.
    stop();
    _shown = -1;
    for (Slot& s : _slots) s.state = SlotState::Free;
    return _decoder.open(bytes, false);
}

void VideoDecodeThread::start() {
    stop();
    _decoder.rewind();
    {
        std::lock_guard lock(_mutex);
        // The shown picture stays until a new one replaces it; the others start over.
        for (int i = 0; i < SLOTS; ++i) {
            if (i != _shown) _slots[i].state = SlotState::Free;
        }
        _wanted = 0;
        _decoded = -1;
        _ended = false;
        _quit = false;
    }
    _worker = std::thread([this] { run(); });
}

void VideoDecodeThread::stop() {
    {
        std::lock_guard lock(_mutex);
        // Set under the lock, so a worker about to wait cannot miss the wake-up.
        _quit = true;
    }
    _cv.notify_all();
    if (_worker.joinable()) _worker.join();
}

void VideoDecodeThread::copy_out(Slot& slot) {
    // The decoder reuses its buffers for the next picture. Rows keep the decoder's stride, so the
    // picture reaches the upload laid out as the decoder gave it.
    const VideoFrame& f = _decoder.frame();
    slot.frame = f;
    for (int i = 0; i < 3; ++i) {
        const int w = i == 0 ? f.width : f.chroma_width();
        const int h = i == 0 ? f.height : f.chroma_height();
        const auto stride = static_cast<size_t>(f.strides[i]);
        slot.planes[i].resize(stride * static_cast<size_t>(h));
        for (int y = 0; y < h; ++y) {
            std::memcpy(slot.planes[i].data() + static_cast<size_t>(y) * stride,
                        f.planes[i] + static_cast<std::ptrdiff_t>(y) * f.strides[i], static_cast<size_t>(w));
        }
        // The copied frame still points at the decoder's buffers; from here on it points at the
        // slot's own.
        slot.frame.planes[i] = slot.planes[i].data();
    }
}

void VideoDecodeThread::run() {
    std::unique_lock lock(_mutex);
    while (!_quit) {
        int free_slot = -1;
        for (int i = 0; i < SLOTS && free_slot < 0; ++i) {
            if (_slots[i].state == SlotState::Free) free_slot = i;
        }
        // Pictures before the one asked for are decoded but never read out.
        const int64_t next = std::max(_decoded + 1, _wanted);
        // With _decoded at 3 and _wanted at 10, next is 10, and decode_to feeds 4 to 9 on the way.
        if (_ended || free_slot < 0 || next > _wanted + AHEAD || next >= _decoder.frame_count()) {
            if (next >= _decoder.frame_count()) _ended = true;
            _cv.notify_all();
            _cv.wait(lock);
            continue;
        }
        lock.unlock();
        const bool ok = _decoder.decode_to(next);
        if (ok) copy_out(_slots[free_slot]);
        lock.lock();
        // Counts a failed picture too; otherwise it would be tried forever and acquire would wait
        // for it until its deadline.
        _decoded = next;
        if (ok) _slots[free_slot].state = SlotState::Ready;
        _cv.notify_all();
    }
}

const VideoFrame* VideoDecodeThread::acquire(int64_t wanted, int64_t max_wait_usec) {
    const int64_t start = ticks_usec();
    std::unique_lock lock(_mutex);
    if (wanted > _wanted) {
        _wanted = wanted;
        _cv.notify_all();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(max_wait_usec);
    int best = -1;
    for (;;) {
        best = -1;
        for (int i = 0; i < SLOTS; ++i) {
            const Slot& s = _slots[i];
            if (s.state == SlotState::Free || s.frame.index > wanted) continue;
            if (best < 0 || s.frame.index > _slots[best].frame.index) best = i;
        }
        // An older picture is only a fallback: with 4 in a slot and 5 wanted, best is 4, and the
        // wait goes on until 5 arrives, the worker is past it or the time is up.
        if (best >= 0 && _slots[best].frame.index == wanted) break;
        const bool worker_done = !_worker.joinable() || _ended || _quit || _decoded >= wanted;
        if (worker_done) break;
        if (_cv.wait_until(lock, deadline) == std::cv_status::timeout) break;
    }
    if (best >= 0 && best != _shown) {
        // Pictures older than the new one will never be shown: their buffers go back to the worker.
        for (int i = 0; i < SLOTS; ++i) {
            if (i != best && _slots[i].state != SlotState::Free &&
                _slots[i].frame.index <= _slots[best].frame.index)
                _slots[i].state = SlotState::Free;
        }
        // After a restart the old shown picture can have a higher index than the new one, so the
        // loop above passes it by and it is freed here.
        if (_shown >= 0) _slots[_shown].state = SlotState::Free;
        _slots[best].state = SlotState::Shown;
        _shown = best;
        _cv.notify_all();
    }
    _main_wait_usec += ticks_usec() - start;
    return shown();
}

}  // namespace qv
