/*
 * Holds PCM sound as interleaved stereo floats and plays it by copying. load_from_memory() walks
 * the RIFF chunks, then sets format, channels and rate before set_data(), which converts the
 * samples according to them; from_frames() takes floats that are already decoded.
 * instantiate_playback() settles the loop bounds once and gives them to a WavPlayback, which
 * shares the frame buffer and therefore needs no decoder thread.
 */
#include "platform/audio/audio_stream_wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/format.h"
#include "platform/core/log.h"

namespace qv {
namespace {

// Relies on begin < end when looping, which instantiate_playback() ensures; an empty loop would
// keep read() spinning. Its fields are plain, so restart() may run only when no voice holds the
// reading.
class WavPlayback : public AudioStreamPlayback {
  public:
    WavPlayback(std::shared_ptr<const std::vector<float>> frames, int rate, bool loop, int64_t begin,
                int64_t end, int64_t start)
        : _frames(std::move(frames)), _rate(rate), _loop(loop), _begin(begin), _end(end), _pos(start) {}

    int read(float* out, int want) override {
        const float* data = _frames->data();
        int done = 0;
        while (done < want) {
            // A looping reading turns back at the loop end and never plays the tail behind it; a
            // plain one runs to the end of the buffer.
            const int64_t stop = _loop ? _end : static_cast<int64_t>(_frames->size() / 2);
            if (_pos >= stop) {
                if (!_loop) break;
                _pos = _begin;  // forward loop: the frame after end-1 is begin, exactly
                _wrapped = true;
            }
            const int n = static_cast<int>(std::min<int64_t>(want - done, stop - _pos));
            std::memcpy(out + 2 * done, data + 2 * _pos, sizeof(float) * 2 * n);
            _pos += n;
            done += n;
        }
        // A read that exactly uses up the sound is not yet the end: the next one returns 0 frames
        // and sets this.
        _done = done < want;
        return done;
    }
    [[nodiscard]] bool finished() const override { return _done; }
    [[nodiscard]] double position_behind(double behind) const override {
        double p = static_cast<double>(_pos) - behind;
        // Just after a wrap, the frame being heard may still lie before the loop end. With a loop
        // of 100..500, position 120 and 50 frames behind, 70 becomes 470. Before the first wrap,
        // such a frame really belongs to the intro.
        if (_wrapped && p < static_cast<double>(_begin)) p += static_cast<double>(_end - _begin);
        return std::max(0.0, p) / _rate;
    }
    [[nodiscard]] int source_rate() const override { return _rate; }
    bool restart(double from) override {
        const auto n = static_cast<int64_t>(_frames->size() / 2);
        // Rounded rather than truncated, so a time computed as frame / rate returns to the same
        // frame despite floating-point error.
        _pos = std::clamp<int64_t>(static_cast<int64_t>(std::max(0.0, from) * _rate + 0.5), 0, n);
        _wrapped = false;
        _done = false;
        return true;
    }

  private:
    std::shared_ptr<const std::vector<float>> _frames;
    int _rate;
    bool _loop;
    int64_t _begin, _end, _pos;
    bool _wrapped = false;
    bool _done = false;
};

uint32_t le32(const uint8_t* p) {
    // The top byte is cast first because shifting it as an int could reach the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

// Format and channel count must be set before this call, as they decide how the bytes are split.
void AudioStreamWav::set_data(std::span<const uint8_t> bytes) {
    const int channels = _stereo ? 2 : 1;
    const size_t width = _format == FORMAT_8_BITS ? 1 : _format == FORMAT_16_BITS ? 2 : 4;
    // An incomplete last frame is dropped: 10 bytes of 16-bit stereo give 2 frames.
    const size_t frames = bytes.size() / (width * channels);
    auto out = std::make_shared<std::vector<float>>(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        float v[2] = {0.0f, 0.0f};
        for (int c = 0; c < channels; ++c) {
            const uint8_t* p = bytes.data() + (f * channels + c) * width;
            if (_format == FORMAT_8_BITS) {
                // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -1 and 255
                // becomes about 0.992.
                v[c] = (static_cast<float>(p[0]) - 128.0f) / 128.0f;
            } else if (_format == FORMAT_16_BITS) {
                v[c] = static_cast<float>(static_cast<int16_t>(le16(p))) / 32768.0f;
            } else {
                const uint32_t bits = le32(p);
                std::memcpy(&v[c], &bits, 4);
                if (!std::isfinite(v[c])) v[c] = 0.0f;  // one NaN would silence the whole mix
            }
        }
        (*out)[2 * f] = v[0];
        (*out)[2 * f + 1] = channels == 2 ? v[1] : v[0];
    }
    // A new buffer replaces the old one instead of being written over it, so running playbacks
    // keep the samples they started with.
    _frames = std::move(out);
}

std::shared_ptr<AudioStreamWav> AudioStreamWav::load_from_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log_warning(format_text("无法打开音频文件：%s", path));
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto s = load_from_memory(bytes);
    if (!s) log_warning(format_text("不支持的 WAV 文件：%s", path));
    return s;
}

std::shared_ptr<AudioStreamWav> AudioStreamWav::load_from_memory(std::span<const uint8_t> b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return nullptr;
    int fmt_tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    std::span<const uint8_t> data;
    size_t at = 12;
    // The condition leaves room for a whole chunk header, which keeps the subtraction for avail
    // from wrapping.
    while (at + 8 <= b.size()) {
        const uint32_t size = le32(b.data() + at + 4);
        const uint8_t* body = b.data() + at + 8;
        // A chunk that claims more than the file holds is cut to what is there, so a truncated
        // recording still plays.
        const size_t avail = std::min<size_t>(size, b.size() - at - 8);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && avail >= 16) {
            fmt_tag = le16(body);
            channels = le16(body + 2);
            rate = le32(body + 4);
            bits = le16(body + 14);
            if (fmt_tag == 0xFFFE && avail >= 26) fmt_tag = le16(body + 24);  // extensible: the sub-format
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            data = std::span<const uint8_t>(body, avail);
        }
        // Chunks are padded to an even length, and the padding is not part of size: a chunk of 5
        // bytes advances by 14.
        at += 8 + static_cast<size_t>(size) + (size & 1);
    }
    // Judged after the walk, so the order of the chunks does not matter.
    Format f;
    if (fmt_tag == 1 && bits == 8)
        f = FORMAT_8_BITS;
    else if (fmt_tag == 1 && bits == 16)
        f = FORMAT_16_BITS;
    else if (fmt_tag == 3 && bits == 32)
        f = FORMAT_FLOAT;
    else
        return nullptr;
    if ((channels != 1 && channels != 2) || rate == 0 || rate > 384000) return nullptr;
    auto s = std::make_shared<AudioStreamWav>();
    s->set_format(f);
    s->set_stereo(channels == 2);
    s->set_mix_rate(static_cast<int>(rate));
    s->set_data(data);
    return s;
}

std::shared_ptr<AudioStreamWav> AudioStreamWav::from_frames(std::vector<float> stereo, int rate) {
    // An odd last float is half a frame and is dropped.
    if (stereo.size() % 2) stereo.pop_back();
    for (float& v : stereo)
        if (!std::isfinite(v)) v = 0.0f;
    auto s = std::make_shared<AudioStreamWav>();
    s->set_format(FORMAT_FLOAT);
    s->set_stereo(true);
    s->set_mix_rate(rate);
    s->_frames = std::make_shared<const std::vector<float>>(std::move(stereo));
    return s;
}

int64_t AudioStreamWav::frame_count() const {
    return _frames ? static_cast<int64_t>(_frames->size() / 2) : 0;
}

double AudioStreamWav::get_length() const {
    return static_cast<double>(frame_count()) / _mix_rate;
}

std::shared_ptr<AudioStream> AudioStreamWav::duplicate() const {
    // The copy shares the sample buffer, which is cheap even for long sounds.
    return std::make_shared<AudioStreamWav>(*this);
}

std::shared_ptr<AudioStreamPlayback> AudioStreamWav::instantiate_playback(double from) const {
    const int64_t n = frame_count();
    if (n == 0) return nullptr;
    // A loop end not after the loop begin means the end of the sound, and one past the end is cut
    // back: with 1000 frames and begin 200, both 0 and 5000 give 1000.
    int64_t end = _loop_end > _loop_begin ? std::min(_loop_end, n) : n;
    const int64_t begin = std::clamp<int64_t>(_loop_begin, 0, n - 1);
    const bool loop = _loop_mode == LOOP_FORWARD && _loop_begin < n && end > begin;
    if (!loop) end = n;
    // The start is not limited to the loop: an earlier one plays the intro first, and one at or
    // past the loop end jumps to the loop begin on the first read.
    const int64_t start =
        std::clamp<int64_t>(static_cast<int64_t>(std::max(0.0, from) * _mix_rate + 0.5), 0, n);
    return std::make_shared<WavPlayback>(_frames, _mix_rate, loop, begin, end, start);
}

}  // namespace qv
