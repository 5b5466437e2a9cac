#pragma once
// AudioServer: the output device, the buses and the voice mixer.
//
// Threads: the main thread owns every object and talks to the mixer through a lock-free queue; the
// device callback runs mix(), which never locks, allocates or decodes; a decoder thread fills the
// rings of compressed streams ahead of the mixer. Objects the mixer may still touch are freed only
// after it has acknowledged the command that dropped them.
//
// Clock: read get_voice_position() (a player's playback position) first, then
// get_time_since_last_mix(): position + time since last mix − output latency follows what is heard.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio/audio_effect.h"
#include "platform/audio/audio_stream.h"
#include "platform/audio/spsc_queue.h"

namespace qv {

using VoiceId = uint32_t;  // 0 is "no voice"

// Told on the main thread (inside poll()) when a voice has left the mixer.
class AudioVoiceListener {
  public:
    virtual ~AudioVoiceListener() = default;
    virtual void voice_ended(VoiceId id, bool reached_end) = 0;
};

class AudioServer {
  public:
    struct Options {
        bool open_device = true;  // false: nothing calls mix() but the owner (tests, tools)
        int mix_rate = 48000;
        int buffer_frames = 512;  // asked of the device; the granted size is read back
    };
    static constexpr int MAX_BUSES = 32;
    static constexpr int MAX_EFFECTS = 8;
    static constexpr int MAX_VOICES = 256;
    static constexpr int MIX_CHUNK = 1024;

    AudioServer();
    explicit AudioServer(Options options);
    ~AudioServer();
    AudioServer(const AudioServer&) = delete;
    AudioServer& operator=(const AudioServer&) = delete;

    [[nodiscard]] static AudioServer* get();  // the live server, or nullptr

    [[nodiscard]] bool is_device_open() const { return _device != 0 || _null_output.joinable(); }
    [[nodiscard]] const std::string& get_driver_name() const { return _driver; }
    [[nodiscard]] int get_mix_rate() const { return _rate; }
    [[nodiscard]] int get_buffer_frames() const { return _buffer_frames; }

    // Buses. Bus 0 is "Master"; new buses are appended and send to "Master".
    [[nodiscard]] int get_bus_count() const { return static_cast<int>(_buses.size()); }
    int add_bus(std::string_view name);  // index of the new bus; -1 when full or the name is taken
    [[nodiscard]] int get_bus_index(std::string_view name) const;  // -1 when missing
    [[nodiscard]] std::string get_bus_name(int bus) const;
    void set_bus_send(int bus, std::string_view target);  // only to a bus before it; else "Master"
    [[nodiscard]] std::string get_bus_send(int bus) const;
    void set_bus_volume_db(int bus, float db);
    [[nodiscard]] float get_bus_volume_db(int bus) const;
    void set_bus_mute(int bus, bool mute);
    [[nodiscard]] bool is_bus_mute(int bus) const;
    void add_bus_effect(int bus, std::shared_ptr<AudioEffect> effect, int at = -1);
    void remove_bus_effect(int bus, int index);
    // Removes the first slot of the bus that holds this very effect; false when none does.
    bool remove_bus_effect(int bus, const AudioEffect* effect);
    [[nodiscard]] int get_bus_effect_count(int bus) const;
    [[nodiscard]] std::shared_ptr<AudioEffect> get_bus_effect(int bus, int index) const;
    [[nodiscard]] std::shared_ptr<AudioEffectInstance> get_bus_effect_instance(int bus, int index) const;

    // Voices (players use these). pitch multiplies the stream's own rate (0.5 to 2).
    VoiceId start_voice(std::shared_ptr<AudioStreamPlayback> playback, int bus, float volume_db, float pitch,
                        AudioVoiceListener* listener);
    void stop_voice(VoiceId id);  // the listener is not told
    void set_voice_volume_db(VoiceId id, float db);
    void set_voice_pitch(VoiceId id, float pitch);
    void set_voice_bus(VoiceId id, int bus);
    void set_voice_paused(VoiceId id, bool paused);
    [[nodiscard]] double get_voice_position(VoiceId id);  // seconds into the stream, loops folded
    [[nodiscard]] int active_voice_count() const;

    // Clock (seconds).
    [[nodiscard]] double get_time_since_last_mix() const;
    [[nodiscard]] double get_output_latency() const;
    // Frames mixed so far and the stamp of that mix, as of the last position read or poll().
    [[nodiscard]] int64_t get_mixed_frames() const { return _snapshot_mixed; }
    void set_time_source(std::function<int64_t()> usec_now);  // tests; default ticks_usec

    // Main thread, once per frame: tells listeners of ended voices and frees what the mixer dropped.
    void poll();
    // Mixes `frames` stereo frames into `out` (overwritten). The device callback calls this; without a
    // device the owner pulls it by hand. Never call it while a device is open.
    void mix(float* out, int frames);
    // Blocks until every compressed stream's ring is full (tests and benchmarks that mix by hand).
    void finish_decoding_ahead();

    [[nodiscard]] static float db_to_linear(float db);
    [[nodiscard]] static float linear_to_db(float linear);  // floor 0.0001 -> -80 dB

  private:
    struct Command;
    struct Event {
        VoiceId id;
        bool reached_end;
    };
    struct Bus {
        std::string name;
        int send = 0;
        float volume_db = 0.0f;
        bool mute = false;
        std::vector<std::shared_ptr<AudioEffect>> effects;
        std::vector<std::shared_ptr<AudioEffectInstance>> instances;
    };
    struct VoiceSlot {  // main-thread view
        uint32_t generation = 0;
        bool in_use = false;
        bool stopping = false;
        std::shared_ptr<AudioStreamPlayback> playback;
        AudioVoiceListener* listener = nullptr;
        double position = 0.0;
        float volume_db = 0.0f;
        float pitch = 1.0f;
    };
    struct Mixer;

    bool push(Command& c);
    void send_bus(int bus);
    void retire(std::shared_ptr<void> object);
    void refresh_snapshot();
    [[nodiscard]] VoiceSlot* slot_of(VoiceId id);
    [[nodiscard]] const VoiceSlot* slot_of(VoiceId id) const;
    void open_device();
    void start_null_output();
    void null_output_loop();
    void decoder_loop();
    void decoder_add(const std::shared_ptr<AudioStreamPlayback>& p);
    void decoder_remove(const AudioStreamPlayback* p);

    int _rate;
    int _buffer_frames;
    uint32_t _device = 0;
    std::string _driver;
    std::function<int64_t()> _now;

    std::vector<Bus> _buses;
    std::vector<VoiceSlot> _slots;
    std::vector<std::pair<uint64_t, std::shared_ptr<void>>> _graveyard;
    uint64_t _next_seq = 1;

    std::unique_ptr<Mixer> _mixer;
    SpscQueue<Command>* _commands = nullptr;
    std::unique_ptr<SpscQueue<Event>> _events;
    std::atomic<uint64_t> _processed_seq{0};
    std::atomic<int64_t> _mixed_frames{0};
    // Seqlock over what the mixer publishes after each mix: the stamp, the period and voice positions.
    std::atomic<uint32_t> _publish_seq{0};
    std::atomic<int64_t> _mix_usec{0};
    std::atomic<int> _mix_period_frames{0};
    std::unique_ptr<std::atomic<uint32_t>[]> _pub_id;
    std::unique_ptr<std::atomic<double>[]> _pub_pos;
    uint32_t _snapshot_seq = 0xffffffffu;
    int64_t _snapshot_usec = 0;
    int _snapshot_period = 0;
    int64_t _snapshot_mixed = 0;

    // Without a sound card the mixer is run by a thread of our own, paced by the wall clock: SDL's
    // dummy output sleeps whole milliseconds per buffer, so its clock runs fast or, under load, slow.
    std::thread _null_output;
    std::mutex _null_mutex;
    std::condition_variable _null_cv;
    bool _null_quit = false;

    std::thread _decoder;
    std::mutex _decoder_mutex;
    std::condition_variable _decoder_cv;
    std::vector<std::shared_ptr<AudioStreamPlayback>> _decoding;
    uint64_t _decoder_pass = 0;
    int _decoder_waiters = 0;
    bool _decoder_quit = false;
};

}  // namespace qv
