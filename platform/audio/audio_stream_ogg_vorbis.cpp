/*
 * Streams Ogg Vorbis from memory through libvorbisfile. A stream holds shared, unchanging bytes
 * plus the rate and length read at load; instantiate_playback() gives each playback its own
 * decoder, cursor and ring over those bytes. start_at() positions the decoder and fills the ring
 * before the playback is handed out; after that decode_ahead() is the ring's producer and read()
 * its consumer, meeting only in the atomics _written, _read and _eof. decode_to_pcm() takes the
 * other route and unpacks the whole sound into an AudioStreamWav.
 */
#include "platform/audio/audio_stream_ogg_vorbis.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/audio/audio_stream_wav.h"
#include "platform/core/format.h"
#include "platform/core/log.h"

namespace qv {
namespace {

// A read cursor over the in-memory file for libvorbisfile.
struct MemoryCursor {
    const std::vector<uint8_t>* bytes = nullptr;
    size_t at = 0;
};

// The subtraction cannot wrap because the cursor stays within the size, here and in mem_seek().
// Like fread it returns whole items, and 0 tells libvorbisfile that the data has ended.
size_t mem_read(void* dst, size_t size, size_t count, void* src) {
    auto* c = static_cast<MemoryCursor*>(src);
    const size_t want = size * count;
    const size_t n = std::min(want, c->bytes->size() - c->at);
    if (n == 0) return 0;
    std::memcpy(dst, c->bytes->data() + c->at, n);
    c->at += n;
    return size ? n / size : 0;
}
// A target outside 0..size is refused and the cursor stays put. The size itself is allowed, since
// libvorbisfile seeks to the end to learn the length.
int mem_seek(void* src, ogg_int64_t offset, int whence) {
    auto* c = static_cast<MemoryCursor*>(src);
    const auto size = static_cast<ogg_int64_t>(c->bytes->size());
    ogg_int64_t to = whence == SEEK_SET   ? offset
                     : whence == SEEK_CUR ? static_cast<ogg_int64_t>(c->at) + offset
                                          : size + offset;
    if (to < 0 || to > size) return -1;
    c->at = static_cast<size_t>(to);
    return 0;
}
long mem_tell(void* src) {
    return static_cast<long>(static_cast<MemoryCursor*>(src)->at);
}
// There is no close callback: ov_clear() frees the decoder's state, while the bytes stay with
// their shared_ptr.
const ov_callbacks MEMORY_CALLBACKS = {mem_read, mem_seek, nullptr, mem_tell};

// Opens a decoder over the bytes; false when they are not Ogg Vorbis.
bool open_vorbis(OggVorbis_File& vf, MemoryCursor& cursor) {
    return ov_open_callbacks(&cursor, &vf, nullptr, 0, MEMORY_CALLBACKS) == 0;
}

// Must stay a power of two, because indices are wrapped with the mask RING_FRAMES - 1. At two
// floats a frame this costs 512 KiB per playback.
constexpr int RING_FRAMES = 1 << 16;  // ~1.4 s at 44.1 kHz decoded ahead

class OggPlayback : public AudioStreamPlayback {
  public:
    OggPlayback(std::shared_ptr<const std::vector<uint8_t>> bytes, int rate, int64_t frames, bool loop,
                int64_t loop_begin)
        : _bytes(std::move(bytes)),
          _rate(rate),
          _frames(frames),
          _loop(loop),
          _loop_begin(loop_begin),
          _ring(static_cast<size_t>(RING_FRAMES) * 2) {
        // libvorbisfile keeps the address of _cursor, so the object must stay where it was built
        // for as long as _vf is open.
        _cursor.bytes = _bytes.get();
        _open = open_vorbis(_vf, _cursor);
    }
    ~OggPlayback() override {
        if (_open) ov_clear(&_vf);
    }

    // Call it before another thread can reach the playback, since it decodes on the calling
    // thread. Frame 0 needs no seek: a newly opened decoder already stands there.
    bool start_at(int64_t frame) {
        if (!_open) return false;
        frame = std::clamp<int64_t>(frame, 0, _frames);
        if (frame > 0 && ov_pcm_seek(&_vf, frame) != 0) return false;
        _start = frame;
        decode_ahead();  // the first block is ready before the mixer sees this playback
        return true;
    }

    int read(float* out, int want) override {
        // Both counters only grow and are masked on use, so w - r is the number of frames ready.
        // The acquire pairs with the release in decode_ahead(), which makes the samples visible
        // before the count that covers them.
        const size_t w = _written.load(std::memory_order_acquire);
        const size_t r = _read.load(std::memory_order_relaxed);
        const int n = static_cast<int>(std::min<size_t>(want, w - r));
        for (int i = 0; i < n; ++i) {
            const size_t at = ((r + i) & (RING_FRAMES - 1)) * 2;
            out[2 * i] = _ring[at];
            out[2 * i + 1] = _ring[at + 1];
        }
        // Stored after the copy: from here on the decoder may overwrite these slots.
        _read.store(r + n, std::memory_order_release);
        _consumed += n;
        // A short read alone is just an underrun. _written is loaded again after _eof because the
        // decoder may have added a last block since w was read, and ending on the old count would
        // cut it off.
        if (n < want && _eof.load(std::memory_order_acquire) &&
            _written.load(std::memory_order_acquire) == r + n)
            _done = true;
        return n;
    }
    [[nodiscard]] bool finished() const override { return _done; }
    [[nodiscard]] double position_behind(double behind) const override {
        // _consumed counts straight through loops, and the fold brings it back. With 1000 frames
        // looping from 200, unrolled frame 2700 is 1700 past the end; two loops of 800 come off
        // and frame 300 remains.
        const double unrolled = static_cast<double>(_start + _consumed) - behind;
        return std::max(0.0, fold_loop_frame(unrolled, static_cast<double>(_frames), _loop,
                                             static_cast<double>(_loop_begin))) /
               _rate;
    }
    [[nodiscard]] int source_rate() const override { return _rate; }
    [[nodiscard]] bool needs_decoder() const override { return true; }

    bool decode_ahead() override {
        if (_eof.load(std::memory_order_relaxed)) return false;
        for (;;) {
            const size_t w = _written.load(std::memory_order_relaxed);
            const size_t free = RING_FRAMES - (w - _read.load(std::memory_order_acquire));
            // Less than a block of room counts as full for now; true asks the decoder to come back
            // once read() has freed space.
            if (free < 4096) return true;
            float** pcm = nullptr;
            int section = 0;
            const long got =
                ov_read_float(&_vf, &pcm, static_cast<int>(std::min<size_t>(free, 4096)), &section);
            if (got < 0) {  // a hole in the data is skipped; a stream that keeps failing ends
                if (++_errors < 16) continue;
                _eof.store(true, std::memory_order_release);
                return false;
            }
            _errors = 0;
            if (got == 0) {
                // The loop start follows the last frame directly in the ring, so the reader sees
                // no seam and _eof stays false.
                if (_loop && ov_pcm_seek(&_vf, _loop_begin) == 0) continue;
                _eof.store(true, std::memory_order_release);
                return false;
            }
            // Asked for each block, since a chained Ogg file may change its channel count between
            // sections.
            const int channels = ov_info(&_vf, -1)->channels;
            for (long i = 0; i < got; ++i) {
                // Frame 65537 lands in slot 1, floats 2 and 3. Mono is copied to both sides;
                // channels after the second are dropped.
                const size_t at = ((w + i) & (RING_FRAMES - 1)) * 2;
                _ring[at] = pcm[0][i];
                _ring[at + 1] = channels > 1 ? pcm[1][i] : pcm[0][i];
            }
            _written.store(w + static_cast<size_t>(got), std::memory_order_release);
        }
    }

  private:
    std::shared_ptr<const std::vector<uint8_t>> _bytes;
    MemoryCursor _cursor;
    OggVorbis_File _vf{};
    bool _open = false;
    int _rate;
    int64_t _frames;
    bool _loop;
    int64_t _loop_begin;
    int64_t _start = 0;
    std::vector<float> _ring;
    std::atomic<size_t> _written{0};
    std::atomic<size_t> _read{0};
    std::atomic<bool> _eof{false};
    int _errors = 0;
    // Callback-thread state.
    int64_t _consumed = 0;
    bool _done = false;
};

}  // namespace

std::shared_ptr<AudioStreamOggVorbis> AudioStreamOggVorbis::load_from_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log_warning(format_text("无法打开音频文件：%s", path));
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto s = load_from_memory(std::move(bytes));
    if (!s) log_warning(format_text("不是 Ogg Vorbis 文件：%s", path));
    return s;
}

std::shared_ptr<AudioStreamOggVorbis> AudioStreamOggVorbis::load_from_memory(std::vector<uint8_t> bytes) {
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    MemoryCursor cursor{shared.get(), 0};
    OggVorbis_File vf;
    if (!open_vorbis(vf, cursor)) return nullptr;
    const vorbis_info* info = ov_info(&vf, -1);
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (!info || info->channels < 1 || info->rate <= 0 || total < 0) {
        ov_clear(&vf);
        return nullptr;
    }
    auto s = std::make_shared<AudioStreamOggVorbis>();
    // The open decoder still reads through cursor; moving the shared_ptr leaves the vector at the
    // same address, so that pointer holds until ov_clear().
    s->_bytes = std::move(shared);
    s->_rate = static_cast<int>(info->rate);
    s->_channels = info->channels;
    s->_frames = total;
    ov_clear(&vf);
    return s;
}

std::shared_ptr<AudioStream> AudioStreamOggVorbis::duplicate() const {
    // The copy shares the compressed bytes but has its own loop settings.
    return std::make_shared<AudioStreamOggVorbis>(*this);
}

std::shared_ptr<AudioStreamWav> AudioStreamOggVorbis::decode_to_pcm() const {
    if (!_bytes || _frames <= 0 || _rate <= 0) return nullptr;
    MemoryCursor cursor{_bytes.get(), 0};
    OggVorbis_File vf;
    if (!open_vorbis(vf, cursor)) return nullptr;
    std::vector<float> out;
    out.reserve(static_cast<size_t>(_frames) * 2);
    int errors = 0;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long got = ov_read_float(&vf, &pcm, 4096, &section);
        if (got < 0) {  // a hole in the data is skipped, as the streaming reader does
            if (++errors < 16) continue;
            break;
        }
        if (got == 0) break;
        errors = 0;
        const int channels = ov_info(&vf, -1)->channels;
        for (long i = 0; i < got; ++i) {
            out.push_back(pcm[0][i]);
            out.push_back(channels > 1 ? pcm[1][i] : pcm[0][i]);
        }
    }
    ov_clear(&vf);
    // Frames decoded before repeated errors are kept; only a result with no frames at all gives
    // null.
    if (out.empty()) return nullptr;
    return AudioStreamWav::from_frames(std::move(out), _rate);
}

std::shared_ptr<AudioStreamPlayback> AudioStreamOggVorbis::instantiate_playback(double from) const {
    if (!_bytes || _frames == 0) return nullptr;
    // Clamped to the last frame so that a loop has at least one frame: an offset past the end of a
    // 1000-frame sound becomes 999.
    const auto loop_begin = std::clamp<int64_t>(static_cast<int64_t>(_loop_offset * _rate), 0, _frames - 1);
    auto p = std::make_shared<OggPlayback>(_bytes, _rate, _frames, _loop, loop_begin);
    if (!p->start_at(static_cast<int64_t>(std::max(0.0, from) * _rate))) return nullptr;
    return p;
}

}  // namespace qv
