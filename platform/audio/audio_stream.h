#pragma once
// AudioStream: a sound resource (shared, never changed while it plays). AudioStreamPlayback: one
// running reading of it; read() and position_behind() run on the audio callback and must not lock,
// allocate or decode.
#include <memory>

#include "platform/io/resource.h"

namespace qv {

class AudioStreamPlayback {
  public:
    virtual ~AudioStreamPlayback() = default;
    // Callback thread: writes up to `frames` stereo frames at source_rate(); returns how many were
    // written. Fewer than asked and finished() means the end; fewer and !finished() is an underrun.
    virtual int read(float* stereo, int frames) = 0;
    [[nodiscard]] virtual bool finished() const = 0;
    // Seconds of the frame that lies `frames_behind` source frames before the read head (loops folded).
    [[nodiscard]] virtual double position_behind(double frames_behind) const = 0;
    [[nodiscard]] virtual int source_rate() const = 0;
    // Decoder thread: decode ahead into the ring; returns true while there is work left.
    virtual bool decode_ahead() { return false; }
    [[nodiscard]] virtual bool needs_decoder() const { return false; }
    // Main thread, only while no voice or decoder holds it: start the reading again at `from_seconds`
    // without a new object. False when the kind of playback cannot (a fresh one is made instead).
    virtual bool restart(double from_seconds) { return false; }
};

class AudioStream : public Resource {  // the resource loader hands streams out
  public:
    virtual ~AudioStream() = default;
    [[nodiscard]] virtual double get_length() const = 0;  // seconds; 0 when unknown or empty
    [[nodiscard]] virtual std::shared_ptr<AudioStream> duplicate() const = 0;
    // Main thread: a fresh reading starting at `from_seconds`; nullptr when the stream is empty.
    [[nodiscard]] virtual std::shared_ptr<AudioStreamPlayback> instantiate_playback(
        double from_seconds) const = 0;
};

// Maps an unrolled source frame index onto the stream's timeline, folding loops.
[[nodiscard]] inline double fold_loop_frame(double unrolled, double end, bool loop, double loop_begin) {
    if (!loop || unrolled < end || end <= loop_begin) return unrolled;
    const double len = end - loop_begin;
    double over = unrolled - end;
    over -= len * static_cast<double>(static_cast<long long>(over / len));
    return loop_begin + over;
}

}  // namespace qv
