/*
 * Drives a clip from a clock that advance() accumulates, turning the time into a frame number and
 * fetching that picture from the decode thread. The stream is opened twice: _decoder supplies
 * length, frame rate and audio, while _video decodes the pictures on its worker. Until
 * set_stream() has opened a clip, play() does nothing. New pictures reach listeners through
 * show_frame(), which raises the serial and emits frame_changed.
 */
#include "platform/video/video_stream_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/audio_stream_player.h"
#include "platform/audio/audio_stream_wav.h"
#include "platform/video/ogg_theora_decoder.h"

namespace qv {
namespace {
const VideoFrame NO_FRAME{};
}

VideoStreamPlayer::VideoStreamPlayer(std::string name) : Node(std::move(name)) {}

// Defined here because the header only forward-declares AudioStreamPlayer, and unique_ptr needs
// the complete type to delete it.
VideoStreamPlayer::~VideoStreamPlayer() = default;

void VideoStreamPlayer::set_stream(std::shared_ptr<VideoStreamTheora> stream) {
    stop();
    _stream = std::move(stream);
    _video.reset();
    _decoder.reset();
    _audio.reset();
    _shown_index = -1;
    if (!_stream) return;
    _decoder = std::make_unique<OggTheoraDecoder>();
    _video = std::make_unique<VideoDecodeThread>();
    if (!_decoder->open(_stream->bytes(), true) || !_video->open(_stream->bytes())) {
        _decoder.reset();
        _video.reset();
        return;
    }
    if (_decoder->has_audio()) {
        auto wav = std::make_shared<AudioStreamWav>();
        wav->set_format(AudioStreamWav::FORMAT_FLOAT);
        wav->set_stereo(true);
        wav->set_mix_rate(_decoder->audio_rate());
        const std::vector<float>& pcm = _decoder->audio();
        std::vector<uint8_t> bytes(pcm.size() * sizeof(float));
        std::memcpy(bytes.data(), pcm.data(), bytes.size());
        wav->set_data(bytes);
        _audio = std::make_unique<AudioStreamPlayer>("VideoAudio");
        _audio->set_stream(wav);
        _audio->set_bus(_bus);
        _audio->set_volume_db(_volume_db);
        _audio->set_pitch_scale(_speed);
    }
}

void VideoStreamPlayer::set_speed_scale(float speed) {
    if (!std::isfinite(speed) || speed <= 0.0f) return;
    _speed = speed;
    if (_audio) _audio->set_pitch_scale(std::clamp(speed, 0.5f, 2.0f));
}

void VideoStreamPlayer::set_volume_db(float db) {
    _volume_db = db;
    if (_audio) _audio->set_volume_db(db);
}

void VideoStreamPlayer::set_bus(std::string bus) {
    _bus = std::move(bus);
    if (_audio) _audio->set_bus(_bus);
}

void VideoStreamPlayer::set_paused(bool paused) {
    _paused = paused;
    // Outside playback only the flag is kept; play() applies it to the audio it has just started.
    if (_audio) _audio->set_stream_paused(paused && _playing);
}

void VideoStreamPlayer::play() {
    if (!_decoder) return;
    _video->start();
    _time = 0.0;
    _playing = true;
    // Forgets the last picture, so frame 0 counts as new and is announced on a replay too.
    _shown_index = -1;
    show_frame(0);
    if (_audio) {
        _audio->play();
        _audio->set_stream_paused(_paused);
    }
}

void VideoStreamPlayer::stop() {
    _playing = false;
    _time = 0.0;
    if (_video) _video->stop();
    if (_audio) _audio->stop();
}

const VideoFrame& VideoStreamPlayer::get_frame() const {
    const VideoFrame* f = _video ? _video->shown() : nullptr;
    return f ? *f : NO_FRAME;
}

void VideoStreamPlayer::show_frame(int64_t index) {
    const VideoFrame* f = _video->acquire(index, MAX_PICTURE_WAIT_USEC);
    if (f && f->index != _shown_index) {
        // Holds the index really obtained: if 12 was asked for and 11 came, advance() still sees a
        // difference and asks again.
        _shown_index = f->index;
        // Raised before the signal, since VideoRect::sync() returns early on a serial it has
        // already uploaded.
        ++_serial;
        frame_changed.emit();
    }
}

void VideoStreamPlayer::advance(double delta) {
    // Written as a negated comparison so that a NaN delta is turned away as well.
    if (!_playing || _paused || !_decoder || !(delta > 0.0)) return;
    _time += delta * _speed;
    const double length = _decoder->length();
    if (_time >= length) {
        _time = length;
        // Playback is wound down before finished goes out, so a handler that calls play() is not
        // undone here.
        _playing = false;
        _video->stop();
        if (_audio) _audio->stop();
        finished.emit();
        return;
    }
    // At 30 fps, 0.05 s gives 1.5 and so picture 1; the cap holds the index on the last picture if
    // the product reaches frame_count().
    const auto index =
        std::min<int64_t>(static_cast<int64_t>(_time * _decoder->fps()), _decoder->frame_count() - 1);
    if (index != _shown_index) show_frame(index);
}

}  // namespace qv
