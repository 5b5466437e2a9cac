#pragma once
// VideoStreamPlayer: plays a Theora clip on the frame clock (delta x speed_scale), its Vorbis track
// through an audio player at the same speed (pitch follows, as a tape would). No looping.
//
// Pictures are decoded on a worker thread a little ahead of the clock; the main thread only picks
// up the finished picture it needs.
//
// Showing it: a VideoRect uploads get_frame()'s three planes whenever frame_serial() changes and
// draws them through the Y'CbCr -> RGB shader; VideoFrame::to_rgba() is the reference for that shader.
#include <memory>
#include <string>

#include "platform/scene/node.h"
#include "platform/scene/signal.h"
#include "platform/video/video_decode_thread.h"
#include "platform/video/video_frame.h"
#include "platform/video/video_stream_theora.h"

namespace qv {

class AudioStreamPlayer;
class OggTheoraDecoder;

class VideoStreamPlayer : public Node {
  public:
    explicit VideoStreamPlayer(std::string name = {});
    ~VideoStreamPlayer() override;
    [[nodiscard]] const char* class_name() const override { return "VideoStreamPlayer"; }

    void set_stream(std::shared_ptr<VideoStreamTheora> stream);  // stops what plays
    [[nodiscard]] const std::shared_ptr<VideoStreamTheora>& get_stream() const { return _stream; }
    void set_speed_scale(float speed);  // > 0; the audio track follows within 0.5..2
    void set_volume_db(float db);       // of the clip's own audio
    [[nodiscard]] float get_volume_db() const { return _volume_db; }
    void set_bus(std::string bus);
    [[nodiscard]] const std::string& get_bus() const { return _bus; }
    void set_paused(bool paused);

    void play();  // from the start; the first frame is ready at once
    void stop();  // position returns to 0
    [[nodiscard]] bool is_playing() const { return _playing; }
    // Seconds into the clip; after the natural end it stays at the length (only stop() resets it).
    [[nodiscard]] double get_stream_position() const { return _time; }

    [[nodiscard]] const VideoFrame& get_frame() const;               // invalid before play()
    [[nodiscard]] uint64_t frame_serial() const { return _serial; }  // changes with every new picture
    // Time the main thread spent waiting for pictures the worker had not finished, in total.
    [[nodiscard]] int64_t decode_wait_usec() const { return _video ? _video->main_wait_usec() : 0; }
    // How long advance() waits for a late picture before showing the one before it.
    static constexpr int64_t MAX_PICTURE_WAIT_USEC = 100000;

    // Moves the clip on by `delta` seconds of frame time (the tree calls it through _process).
    void advance(double delta);

    Signal<> finished;
    Signal<> frame_changed;

  protected:
    void _process(double delta) override { advance(delta); }

  private:
    void show_frame(int64_t index);

    std::shared_ptr<VideoStreamTheora> _stream;
    std::unique_ptr<OggTheoraDecoder> _decoder;  // clip facts and audio
    std::unique_ptr<VideoDecodeThread> _video;
    std::unique_ptr<AudioStreamPlayer> _audio;
    float _speed = 1.0f;
    float _volume_db = 0.0f;
    std::string _bus = "Master";
    bool _playing = false;
    bool _paused = false;
    double _time = 0.0;
    uint64_t _serial = 0;
    int64_t _shown_index = -1;
};

}  // namespace qv
