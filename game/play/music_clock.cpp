#include "game/play/music_clock.h"

#include "platform/audio/audio_server.h"
#include "platform/audio/audio_stream_player.h"
#include "platform/core/ticks.h"

namespace qv {

bool MusicClock::is_playing() const {
    return _player && AudioServer::get() && _player->is_playing();
}

double MusicClock::playback_position() {
    return _player ? _player->get_playback_position() : 0.0;
}

double MusicClock::time_since_last_mix() {
    const AudioServer* s = AudioServer::get();
    return s ? s->get_time_since_last_mix() : 0.0;
}

double MusicClock::output_latency() {
    const AudioServer* s = AudioServer::get();
    return s ? s->get_output_latency() : 0.0;
}

int64_t MusicClock::now_usec() const {
    return ticks_usec();
}

}  // namespace qv
