/*
 * Turns play, stop and property changes on a node into calls on AudioServer voices. play() makes
 * room in _voices, takes a reading from _readings or the stream, and starts a voice with the
 * player as its listener; voice_ended() later removes the id. Setters store the value for future
 * voices and pass it to the running ones, and without a server they only store it.
 */
#include "platform/audio/audio_stream_player.h"

#include <algorithm>
#include <cmath>

namespace qv {

AudioStreamPlayer::AudioStreamPlayer(std::string name) : Node(std::move(name)) {}

AudioStreamPlayer::~AudioStreamPlayer() {
    // The server holds this object as a listener, so its voices must be dropped before it goes
    // away.
    stop();
}

int AudioStreamPlayer::bus_index(const AudioServer& server) const {
    const int b = server.get_bus_index(_bus);
    return b < 0 ? 0 : b;
}

void AudioStreamPlayer::set_stream(std::shared_ptr<AudioStream> stream) {
    stop();
    _readings.clear();  // readings of the old stream (the server keeps what a voice still plays)
    _stream = std::move(stream);
}

void AudioStreamPlayer::set_bus(std::string bus) {
    _bus = std::move(bus);
    if (AudioServer* s = AudioServer::get())
        for (VoiceId v : _voices) s->set_voice_bus(v, bus_index(*s));
}

void AudioStreamPlayer::set_volume_db(float db) {
    if (!std::isfinite(db)) return;
    _volume_db = db;
    if (AudioServer* s = AudioServer::get())
        for (VoiceId v : _voices) s->set_voice_volume_db(v, db);
}

void AudioStreamPlayer::set_pitch_scale(float pitch) {
    if (!std::isfinite(pitch)) return;
    _pitch = std::clamp(pitch, 0.5f, 2.0f);
    if (AudioServer* s = AudioServer::get())
        for (VoiceId v : _voices) s->set_voice_pitch(v, _pitch);
}

void AudioStreamPlayer::set_max_polyphony(int voices) {
    _polyphony = std::max(1, voices);
}

void AudioStreamPlayer::prewarm_readings() {
    // The two extra readings cover voices just stopped, whose readings stay held until the mixer
    // lets go: polyphony 1 keeps up to 3.
    const size_t keep = static_cast<size_t>(_polyphony) + 2;
    _voices.reserve(static_cast<size_t>(_polyphony) + 1);
    if (!_stream) return;
    _readings.reserve(keep);
    while (_readings.size() < keep) {
        std::shared_ptr<AudioStreamPlayback> r = _stream->instantiate_playback(0.0);
        // restart() serves as a probe here: a kind that cannot rewind, such as the Ogg playback,
        // would only fill the list without being reusable.
        if (!r || !r->restart(0.0)) return;
        _readings.push_back(std::move(r));
    }
}

void AudioStreamPlayer::play(double from) {
    AudioServer* s = AudioServer::get();
    if (!s || !_stream) return;
    // A loop rather than a single test, because set_max_polyphony() may have lowered the limit
    // while voices played: with 4 playing and a limit of 2, three are stopped.
    while (static_cast<int>(_voices.size()) >= _polyphony) {
        s->stop_voice(_voices.front());
        _voices.erase(_voices.begin());
    }
    _paused = false;
    // _paused covers the whole player, so a new play() also resumes older voices that were paused.
    for (VoiceId v : _voices) s->set_voice_paused(v, false);
    const VoiceId id = s->start_voice(take_playback(from), bus_index(*s), _volume_db, _pitch, this);
    if (id) _voices.push_back(id);
}

std::shared_ptr<AudioStreamPlayback> AudioStreamPlayer::take_playback(double from) {
    // Held only here: no voice slot, retired object or decoder pass refers to it any more, so the
    // mixer is done with it and it may be rewound on this thread.
    for (const auto& r : _readings)
        if (r.use_count() == 1 && r->restart(from)) return r;
    std::shared_ptr<AudioStreamPlayback> fresh = _stream->instantiate_playback(from);
    if (fresh && _readings.size() < static_cast<size_t>(_polyphony) + 2) _readings.push_back(fresh);
    return fresh;
}

void AudioStreamPlayer::stop() {
    AudioServer* s = AudioServer::get();
    if (s)
        for (VoiceId v : _voices) s->stop_voice(v);
    // stop_voice() does not notify the listener, so the ids have to be dropped here.
    _voices.clear();
    _paused = false;
}

void AudioStreamPlayer::set_stream_paused(bool paused) {
    _paused = paused;
    if (AudioServer* s = AudioServer::get())
        for (VoiceId v : _voices) s->set_voice_paused(v, paused);
}

double AudioStreamPlayer::get_playback_position() const {
    AudioServer* s = AudioServer::get();
    return s && !_voices.empty() ? s->get_voice_position(_voices.back()) : 0.0;
}

void AudioStreamPlayer::voice_ended(VoiceId id, bool reached_end) {
    // Erased before the signal, so a handler that calls play() finds the list already up to date.
    std::erase(_voices, id);
    if (reached_end && _voices.empty()) finished.emit();
}

}  // namespace qv
