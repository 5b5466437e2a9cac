#pragma once
// PCM sound held in memory: loaded from a RIFF WAV (8/16-bit integer or 32-bit float) or made from
// samples at run time. Loops forward between two frame positions.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_stream.h"

namespace qv {

class AudioStreamWav : public AudioStream {
  public:
    enum Format { FORMAT_8_BITS, FORMAT_16_BITS, FORMAT_FLOAT };
    enum LoopMode { LOOP_DISABLED, LOOP_FORWARD };

    // nullptr (and a warning) when the file is missing or not a PCM WAV we read.
    [[nodiscard]] static std::shared_ptr<AudioStreamWav> load_from_file(const std::string& path);
    [[nodiscard]] static std::shared_ptr<AudioStreamWav> load_from_memory(std::span<const uint8_t> bytes);

    // Stereo interleaved float frames at `rate` (decoded elsewhere, e.g. a short Ogg effect).
    [[nodiscard]] static std::shared_ptr<AudioStreamWav> from_frames(std::vector<float> stereo, int rate);

    // Raw sample bytes in the current format/stereo setting (8-bit unsigned, 16-bit LE, float LE).
    void set_data(std::span<const uint8_t> bytes);
    void set_format(Format f) { _format = f; }
    void set_stereo(bool stereo) { _stereo = stereo; }
    void set_mix_rate(int rate) { _mix_rate = rate > 0 ? rate : 44100; }
    [[nodiscard]] int get_mix_rate() const { return _mix_rate; }
    void set_loop_mode(LoopMode m) { _loop_mode = m; }
    [[nodiscard]] LoopMode get_loop_mode() const { return _loop_mode; }
    void set_loop_begin(int64_t frame) { _loop_begin = frame; }
    [[nodiscard]] int64_t get_loop_begin() const { return _loop_begin; }
    void set_loop_end(int64_t frame) { _loop_end = frame; }  // exclusive; <= begin means the end of the data
    [[nodiscard]] int64_t get_loop_end() const { return _loop_end; }

    [[nodiscard]] int64_t frame_count() const;
    [[nodiscard]] double get_length() const override;
    [[nodiscard]] std::shared_ptr<AudioStream> duplicate() const override;
    [[nodiscard]] std::shared_ptr<AudioStreamPlayback> instantiate_playback(
        double from_seconds) const override;

  private:
    Format _format = FORMAT_16_BITS;
    bool _stereo = false;
    int _mix_rate = 44100;
    LoopMode _loop_mode = LOOP_DISABLED;
    int64_t _loop_begin = 0;
    int64_t _loop_end = 0;
    std::shared_ptr<const std::vector<float>> _frames;  // stereo interleaved, shared by copies
};

}  // namespace qv
