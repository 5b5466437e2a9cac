#include "platform/input/event_stamper.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <thread>

#include "platform/core/ticks.h"
#include "platform/input/sdl_input.h"

// Last: the window system's headers define macros (None, ...) that clash with names above.
#include <SDL_syswm.h>

namespace qv {
namespace {

bool is_input_event(uint32_t type) {
    switch (type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            return true;
        default:
            return false;
    }
}

int64_t monotonic_usec() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int64_t measure_mono_minus_ticks() {
    // Both clocks read back to back; the smallest gap of a few tries gives the offset.
    int64_t best_gap = INT64_MAX, offset = 0;
    for (int i = 0; i < 5; ++i) {
        const int64_t a = ticks_usec();
        const int64_t m = monotonic_usec();
        const int64_t b = ticks_usec();
        if (b - a < best_gap) {
            best_gap = b - a;
            offset = m - (a + b) / 2;
        }
    }
    return offset;
}

}  // namespace

EventStamper::EventStamper() {
    _mono_minus_ticks = measure_mono_minus_ticks();
    // The raw window-system events carry its own time stamps; SDL passes them on only when asked.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_AddEventWatch(&EventStamper::watch, this);
}

EventStamper::~EventStamper() {
    SDL_DelEventWatch(&EventStamper::watch, this);
    SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

int EventStamper::watch(void* self, SDL_Event* event) {
    static_cast<EventStamper*>(self)->on_event(*event);
    return 0;
}

void EventStamper::on_event(const SDL_Event& ev) {
    const int64_t now = ticks_usec();
    std::lock_guard lock(_mutex);
    if (ev.type == SDL_SYSWMEVENT) {
        _pending_system_class = 0;
#if defined(SDL_VIDEO_DRIVER_X11)
        const SDL_SysWMmsg* msg = ev.syswm.msg;
        if (msg && msg->subsystem == SDL_SYSWM_X11) {
            const XEvent& x = msg->msg.x11.event;
            if (x.type == KeyPress || x.type == KeyRelease) {
                _pending_system_class = 1;
                _pending_system_ms = static_cast<uint32_t>(x.xkey.time);
            } else if (x.type == ButtonPress || x.type == ButtonRelease) {
                _pending_system_class = 2;
                _pending_system_ms = static_cast<uint32_t>(x.xbutton.time);
            } else if (x.type == MotionNotify) {
                // Moves too: a slow frame hands a whole flick over at once, and only their own
                // stamps still tell how fast it went.
                _pending_system_class = 3;
                _pending_system_ms = static_cast<uint32_t>(x.xmotion.time);
            }
        }
#endif
        return;
    }
    if (!is_input_event(ev.type)) return;
    int64_t usec = now;
    // SDL makes the key or button event right after passing on the raw event it came from.
    const int cls = (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP)                   ? 1
                    : (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) ? 2
                    : ev.type == SDL_MOUSEMOTION                                       ? 3
                                                                                       : 0;
    if (cls != 0 && cls == _pending_system_class) {
        const int64_t merged = merge_system_time(_pending_system_ms, now, _mono_minus_ticks);
        if (merged != now) _system_time_seen = true;
        usec = merged;
    }
    _pending_system_class = 0;
    if (_count == RING) {  // nobody polls: forget the oldest
        _head = (_head + 1) % RING;
        --_count;
    }
    _ring[(_head + _count) % RING] = {ev.type, ev.common.timestamp, usec};
    ++_count;
}

int64_t EventStamper::stamp(const SDL_Event& ev) {
    if (is_input_event(ev.type)) {
        std::lock_guard lock(_mutex);
        // SDL's queue is first in, first out, so the front entries belong to this event or to
        // events that were dropped before reaching the queue.
        while (_count > 0) {
            const Stamp s = _ring[_head];
            _head = (_head + 1) % RING;
            --_count;
            if (s.type == ev.type && s.sdl_ms == ev.common.timestamp) return s.usec;
        }
    }
    return SdlInput::event_time_usec(ev.common.timestamp, SDL_GetTicks(), ticks_usec());
}

int EventStamper::waiting() const {
    std::lock_guard lock(_mutex);
    return _count;
}

int64_t EventStamper::merge_system_time(uint32_t system_ms, int64_t arrival_usec,
                                        int64_t mono_minus_ticks_usec) {
    // The system's millisecond counter wraps at 32 bits: take its age against the arrival.
    const int64_t arrival_mono_ms = (arrival_usec + mono_minus_ticks_usec) / 1000;
    const auto age_ms = static_cast<int32_t>(static_cast<uint32_t>(arrival_mono_ms) - system_ms);
    if (age_ms < 0 || static_cast<int64_t>(age_ms) * 1000 > MAX_SYSTEM_AGE_USEC) return arrival_usec;
    // The event happened within the system's millisecond, and not after it arrived: the middle of
    // what is left of that millisecond.
    const int64_t lo = (arrival_mono_ms - age_ms) * 1000 - mono_minus_ticks_usec;
    const int64_t hi = std::min(lo + 1000, arrival_usec);
    if (hi < lo) return arrival_usec;
    return (lo + hi) / 2;
}

void EventStamper::wait_pumping(int64_t until_usec, int64_t slice_usec) {
    slice_usec = std::max<int64_t>(50, slice_usec);
    for (;;) {
        SDL_PumpEvents();
        const int64_t left = until_usec - ticks_usec();
        if (left <= 0) return;
        std::this_thread::sleep_for(std::chrono::microseconds(std::min(left, slice_usec)));
    }
}

}  // namespace qv
