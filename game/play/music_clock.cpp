/*
 * Forwards clock queries to the music player and audio server, answering not playing or 0 when the
 * object it needs is null.
 */
#include "game/play/music_clock.h"

#include "platform/audio/audio_server.h"
#include "platform/audio/audio_stream_player.h"
#include "platform/core/ticks.h"

namespace qv {

bool MusicClock::is_playing() const {
    return _player && _server && _player->is_playing();
}

double MusicClock::playback_position() {
    return _player ? _player->get_playback_position() : 0.0;
}

double MusicClock::time_since_last_mix() {
    return _server ? _server->get_time_since_last_mix() : 0.0;
}

double MusicClock::output_latency() {
    return _server ? _server->get_output_latency() : 0.0;
}

// Needs neither pointer, so it works before set_source.
int64_t MusicClock::now_usec() const {
    return ticks_usec();
}

}  // namespace qv
