#pragma once
// EventStamper: gives each input event the time it reached the program, on the ticks_usec() clock.
// An event watch stamps events with the microsecond clock as the window system hands them over,
// and the frame's idle time pumps the window system in short slices so that hand-over happens soon
// after a key is pressed. Where the window system stamps its own events on the monotonic clock (an
// X server, in milliseconds), that stamp is moved onto the same clock and narrows the estimate, so
// an event that waited in the queue while a frame was drawn is still dated when it happened.
#include <cstdint>
#include <mutex>

union SDL_Event;

namespace qv {

class EventStamper {
  public:
    EventStamper();  // installs the watch; SDL's event subsystem must be up
    ~EventStamper();
    EventStamper(const EventStamper&) = delete;
    EventStamper& operator=(const EventStamper&) = delete;

    // The arrival time of an event just taken from SDL's queue; SDL's own millisecond stamp, moved
    // onto ticks_usec(), when the watch did not see it. Events that are not input (the window
    // system's raw events among them) were never recorded and leave the waiting stamps alone.
    [[nodiscard]] int64_t stamp(const SDL_Event& event);
    [[nodiscard]] int waiting() const;  // stamps recorded and not yet taken

    // Waits until `until_usec` (ticks_usec() clock), pumping the window system every slice.
    static void wait_pumping(int64_t until_usec, int64_t slice_usec = DEFAULT_SLICE_USEC);
    static constexpr int64_t DEFAULT_SLICE_USEC = 500;

    // The best estimate on the ticks_usec() clock for an event that the window system stamped
    // `system_ms` (its monotonic clock in milliseconds, 32 bits, wrapping) and that the watch saw
    // at `arrival_usec`; `mono_minus_ticks_usec` is the monotonic clock minus ticks_usec(). A stamp
    // that cannot be on that clock (after the arrival, or far before it) gives the arrival.
    [[nodiscard]] static int64_t merge_system_time(uint32_t system_ms, int64_t arrival_usec,
                                                   int64_t mono_minus_ticks_usec);
    // The oldest a window-system stamp may be and still be trusted (a frame that stalled this long
    // is rare; older stamps point to another clock).
    static constexpr int64_t MAX_SYSTEM_AGE_USEC = 250000;

    [[nodiscard]] bool uses_system_time() const { return _system_time_seen; }

  private:
    static int watch(void* self, SDL_Event* event);
    void on_event(const SDL_Event& event);

    struct Stamp {
        uint32_t type = 0;
        uint32_t sdl_ms = 0;
        int64_t usec = 0;
    };
    static constexpr int RING = 512;  // a full SDL queue's worth of input events
    mutable std::mutex _mutex;        // SDL may push events from other threads
    Stamp _ring[RING];
    int _head = 0, _count = 0;
    // The window system's own stamp of the raw event that is being turned into an SDL event now.
    uint32_t _pending_system_ms = 0;
    int _pending_system_class = 0;  // 0 none, 1 key, 2 button, 3 pointer motion
    int64_t _mono_minus_ticks = 0;
    bool _system_time_seen = false;
};

}  // namespace qv
