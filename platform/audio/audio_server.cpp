/*
 * Mixes voices through a tree of buses into stereo float output, with the work split over three
 * threads. The main thread owns slots and buses and sends changes as numbered commands; `mix`
 * drains them and then renders, on the SDL callback or the null output thread. Ended voices return
 * as events, which `poll` turns into free slots and listener calls, so it has to run regularly.
 * The mixer holds raw pointers: slots own playbacks until the event arrives, and removed effect
 * instances wait in the graveyard. A decoder thread decodes ahead for playbacks that need it.
 */
#include "platform/audio/audio_server.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/core/ticks.h"

namespace qv {
namespace {
AudioServer* g_server = nullptr;
// With the interpolation point below 2 at a chunk's start and a step of 2.0, n output frames need
// at most 2n + 2 source frames.
constexpr int SRC_CAPACITY = AudioServer::MIX_CHUNK * 2 + 16;  // source frames a voice may need per chunk
}  // namespace

// One fixed-size message for the mixer. `value` is a linear gain for START, VOICE_GAIN and BUS,
// but a step in source frames per output frame for VOICE_PITCH; `flag` means paused or muted. The
// pointers own nothing, so the main thread must keep their targets alive.
struct AudioServer::Command {
    enum Type : uint8_t { START, STOP, VOICE_GAIN, VOICE_PITCH, VOICE_BUS, VOICE_PAUSE, BUS } type;
    uint64_t seq;
    VoiceId id;
    int bus;
    float value;
    bool flag;
    AudioStreamPlayback* playback;
    // BUS: the whole state of one bus.
    int send;
    int effect_count;
    AudioEffectInstance* effects[MAX_EFFECTS];
};

// Everything the callback thread touches, allocated once.
struct AudioServer::Mixer {
    struct Voice {
        AudioStreamPlayback* playback = nullptr;
        VoiceId id = 0;
        int bus = 0;
        float gain = 1.0f;
        // Gain reached at the end of the last chunk; the next one ramps from here to `gain`, so a
        // volume change makes no click.
        float gain_prev = 1.0f;
        double pitch = 1.0;
        // Source frames advanced per output frame: a 44100 Hz stream mixed at 48000 Hz steps by
        // 0.91875.
        double step = 1.0;
        bool paused = false;
        bool ending = false;   // the playback has no more frames after src[end]
        double p = 1.0;        // interpolation point inside src
        int len = 0;           // frames held in src
        int end = 0;           // first frame past the stream's end (when ending)
        float* src = nullptr;  // SRC_CAPACITY stereo frames in the mixer's block
    };
    struct MixBus {
        bool active = false;
        int send = 0;
        float gain = 1.0f;
        float gain_prev = 1.0f;
        bool mute = false;
        int effect_count = 0;
        AudioEffectInstance* effects[MAX_EFFECTS] = {};
        std::vector<float> buffer;
    };
    explicit Mixer(int rate)
        : rate(rate),
          commands(8192),
          // Left unwritten: a voice writes its frames before it reads them, and the pages of the
          // voices never started stay out of memory (a play starts a few dozen of 256 at once).
          src_block(new float[static_cast<size_t>(MAX_VOICES) * SRC_CAPACITY * 2]) {
        voices.resize(MAX_VOICES);
        for (size_t i = 0; i < voices.size(); ++i)
            voices[i].src = src_block.get() + i * static_cast<size_t>(SRC_CAPACITY) * 2;
        buses.resize(MAX_BUSES);
        for (auto& b : buses) b.buffer.assign(static_cast<size_t>(MIX_CHUNK) * 2, 0.0f);
    }
    int rate;
    SpscQueue<Command> commands;
    std::unique_ptr<float[]> src_block;
    std::vector<Voice> voices;
    std::vector<MixBus> buses;
    // Highest bus index seen plus one. It starts at 1 for Master and grows as BUS commands arrive.
    int bus_count = 1;
};

// Takes -80 dB and below as true silence; -6 dB gives about 0.501.
float AudioServer::db_to_linear(float db) {
    return db <= -80.0f ? 0.0f : std::pow(10.0f, db / 20.0f);
}
// The floor turns zero or negative input into -80 dB, which `db_to_linear` maps back to silence.
float AudioServer::linear_to_db(float linear) {
    return 20.0f * std::log10(std::max(linear, 0.0001f));
}

AudioServer::AudioServer() : AudioServer(Options{}) {}

AudioServer::AudioServer(Options options)
    : _rate(options.mix_rate > 0 ? options.mix_rate : 48000),
      _buffer_frames(std::clamp(options.buffer_frames, 64, MIX_CHUNK * 4)),
      _now([] { return ticks_usec(); }),
      _slots(MAX_VOICES),
      _mixer(std::make_unique<Mixer>(_rate)),
      _events(std::make_unique<SpscQueue<Event>>(MAX_VOICES * 2)),
      _pub_id(new std::atomic<uint32_t>[MAX_VOICES]),
      _pub_pos(new std::atomic<double>[MAX_VOICES]) {
    assert(!g_server && "one AudioServer per process");
    g_server = this;
    _commands = &_mixer->commands;
    for (int i = 0; i < MAX_VOICES; ++i) {
        _pub_id[i].store(0);
        _pub_pos[i].store(0.0);
    }
    _buses.push_back(Bus{"Master", 0, 0.0f, false, {}, {}});
    // Written directly instead of by command, as nothing is mixing yet.
    _mixer->buses[0].active = true;
    _decoder = std::thread([this] { decoder_loop(); });
    // Comes last: the callback may run before `open_device` returns, and it needs the mixer, the
    // event queue and the published arrays.
    if (options.open_device) open_device();
}

AudioServer::~AudioServer() {
    // Whatever calls `mix` is stopped first, then the decoder, so no thread is running when the
    // members are destroyed.
    if (_device) {
        SDL_CloseAudioDevice(_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (_null_output.joinable()) {
        {
            // Set under the mutex, so the loop can't miss the change between testing the flag and
            // starting its wait.
            std::lock_guard lock(_null_mutex);
            _null_quit = true;
        }
        _null_cv.notify_all();
        _null_output.join();
    }
    {
        std::lock_guard lock(_decoder_mutex);
        _decoder_quit = true;
    }
    _decoder_cv.notify_all();
    _decoder.join();
    if (g_server == this) g_server = nullptr;
}

AudioServer* AudioServer::get() {
    return g_server;
}

// Falls back to the null output thread when SDL gives no device or its dummy one. Either way `mix`
// keeps being called, so commands are processed and voices still reach their end.
void AudioServer::open_device() {
    SDL_AudioSpec want{};
    want.freq = _rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(_buffer_frames);
    want.callback = [](void* user, Uint8* stream, int len) {
        static_cast<AudioServer*>(user)->mix(reinterpret_cast<float*>(stream),
                                             len / static_cast<int>(sizeof(float) * 2));
    };
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts if the device differs in rate or format; only the buffer size may change.
    auto open = [&] { return SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE); };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        _device = open();
        if (_device == 0) SDL_AudioQuit();
    }
    const char* driver = _device ? SDL_GetCurrentAudioDriver() : nullptr;
    if (_device && driver && std::string_view(driver) == "dummy") {
        // Asked for the dummy driver (SDL_AUDIODRIVER): it has no clock worth keeping.
        SDL_CloseAudioDevice(_device);
        _device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        start_null_output();
        return;
    }
    if (_device == 0) {
        // No sound card (CI, containers): keep the clock running without one.
        log_warning(format_text("无法打开音频设备（%s），改用空驱动", std::string(SDL_GetError())));
        if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        start_null_output();
        return;
    }
    // SDL may grant another buffer size than the one asked for, and `get_output_latency` reports
    // from this value.
    _buffer_frames = std::clamp<int>(have.samples, 64, MIX_CHUNK * 4);
    _driver = driver ? driver : "";
    // SDL opens a device paused, so the callback starts here, after the fields above are set.
    SDL_PauseAudioDevice(_device, 0);
}

void AudioServer::start_null_output() {
    _buffer_frames = std::clamp(_buffer_frames, 64, MIX_CHUNK * 4);
    _driver = "dummy";
    _null_output = std::thread([this] { null_output_loop(); });
}

// Mixes the next buffer each time the one before it has had its time on the wall clock, as a sound
// card would ask for it. After a stall of several buffers (the process was stopped, the machine
// starved it) it starts afresh rather than mixing the missed time in a burst, as a device resumes
// after an underrun.
void AudioServer::null_output_loop() {
    std::vector<float> out(static_cast<size_t>(_buffer_frames) * 2);
    // For example, 512 frames at 48000 Hz give 10666 microseconds.
    const int64_t period_usec = static_cast<int64_t>(_buffer_frames) * 1'000'000 / _rate;
    int64_t start = ticks_usec();
    int64_t mixed = 0;  // frames handed out since `start`
    std::unique_lock lock(_null_mutex);
    while (!_null_quit) {
        const int64_t due = (ticks_usec() - start) * _rate / 1'000'000;
        if (due - mixed > 4 * static_cast<int64_t>(_buffer_frames)) {
            start = ticks_usec();
            mixed = 0;
        }
        if (mixed <= due) {
            // Mixing runs without the lock, so the destructor can set the quit flag without
            // waiting for a buffer to finish.
            lock.unlock();
            mix(out.data(), _buffer_frames);
            lock.lock();
            mixed += _buffer_frames;
            continue;
        }
        // With 512 frames mixed and 480 due, 32 frames remain and the wait is 666 microseconds.
        // The lower bound keeps the loop from spinning on tiny waits.
        const int64_t wait_usec = std::clamp<int64_t>((mixed - due) * 1'000'000 / _rate, 200, period_usec);
        _null_cv.wait_for(lock, std::chrono::microseconds(wait_usec));
    }
}

// ---- main thread -------------------------------------------------------------------------------

bool AudioServer::push(Command& c) {
    // Numbers follow the order of sending, so the single value `_processed_seq` tells `poll` how
    // far the mixer has got.
    c.seq = _next_seq++;
    if (_commands->push(c)) return true;
    log_warning("音频命令队列已满，命令被丢弃");
    return false;
}

void AudioServer::retire(std::shared_ptr<void> object) {
    // Freed once the mixer has processed the last command sent so far (the one that dropped it).
    if (object) _graveyard.emplace_back(_next_seq - 1, std::move(object));
}

// Returns -1 for a name already taken or when the table is full. Buses are appended and not
// removed, so an index stays valid once returned. A new bus sends to Master.
int AudioServer::add_bus(std::string_view name) {
    if (get_bus_index(name) >= 0 || static_cast<int>(_buses.size()) >= MAX_BUSES) return -1;
    _buses.push_back(Bus{std::string(name), 0, 0.0f, false, {}, {}});
    const int index = static_cast<int>(_buses.size()) - 1;
    send_bus(index);
    return index;
}

int AudioServer::get_bus_index(std::string_view name) const {
    for (size_t i = 0; i < _buses.size(); ++i)
        if (_buses[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string AudioServer::get_bus_name(int bus) const {
    return bus >= 0 && bus < get_bus_count() ? _buses[bus].name : std::string();
}

// An unknown target, or one that isn't below the bus, becomes Master: bus 3 may send to 1 or 2,
// but asking for 4 gives 0. Master itself has no send to set.
void AudioServer::set_bus_send(int bus, std::string_view target) {
    if (bus <= 0 || bus >= get_bus_count()) return;
    const int to = get_bus_index(target);
    _buses[bus].send = to >= 0 && to < bus ? to : 0;  // sends flow toward Master only, so no cycles
    send_bus(bus);
}

std::string AudioServer::get_bus_send(int bus) const {
    return bus > 0 && bus < get_bus_count() ? _buses[_buses[bus].send].name : std::string();
}

void AudioServer::set_bus_volume_db(int bus, float db) {
    if (bus < 0 || bus >= get_bus_count() || !std::isfinite(db)) return;
    _buses[bus].volume_db = db;
    send_bus(bus);
}

float AudioServer::get_bus_volume_db(int bus) const {
    return bus >= 0 && bus < get_bus_count() ? _buses[bus].volume_db : 0.0f;
}

void AudioServer::set_bus_mute(int bus, bool mute) {
    if (bus < 0 || bus >= get_bus_count()) return;
    _buses[bus].mute = mute;
    send_bus(bus);
}

bool AudioServer::is_bus_mute(int bus) const {
    return bus >= 0 && bus < get_bus_count() && _buses[bus].mute;
}

void AudioServer::add_bus_effect(int bus, std::shared_ptr<AudioEffect> effect, int at) {
    if (bus < 0 || bus >= get_bus_count() || !effect) return;
    Bus& b = _buses[bus];
    if (static_cast<int>(b.effects.size()) >= MAX_EFFECTS) {
        log_warning("总线效果已满");
        return;
    }
    const int n = static_cast<int>(b.effects.size());
    // Any position outside 0 to n appends. `effects` and `instances` are parallel lists, so both
    // must change at the same index.
    const int pos = at < 0 || at > n ? n : at;
    // The instance has to be made first, because the next line moves `effect` away.
    b.instances.insert(b.instances.begin() + pos, effect->instantiate(_rate));
    b.effects.insert(b.effects.begin() + pos, std::move(effect));
    send_bus(bus);
}

void AudioServer::remove_bus_effect(int bus, int index) {
    if (bus < 0 || bus >= get_bus_count()) return;
    Bus& b = _buses[bus];
    if (index < 0 || index >= static_cast<int>(b.effects.size())) return;
    // This copy keeps the instance alive after it leaves the list, until `retire` takes it over.
    std::shared_ptr<AudioEffectInstance> gone = b.instances[index];
    b.instances.erase(b.instances.begin() + index);
    b.effects.erase(b.effects.begin() + index);
    // Must come before `retire`, which stamps the instance with the last number used; that has to
    // be the number of this command.
    send_bus(bus);
    retire(std::move(gone));  // the mixer may run it until it has read the new chain
}

// Matches by address and removes the first occurrence; returns false when the effect isn't on the
// bus.
bool AudioServer::remove_bus_effect(int bus, const AudioEffect* effect) {
    if (!effect || bus < 0 || bus >= get_bus_count()) return false;
    const auto& chain = _buses[bus].effects;
    for (size_t i = 0; i < chain.size(); ++i) {
        if (chain[i].get() == effect) {
            remove_bus_effect(bus, static_cast<int>(i));
            return true;
        }
    }
    return false;
}

int AudioServer::get_bus_effect_count(int bus) const {
    return bus >= 0 && bus < get_bus_count() ? static_cast<int>(_buses[bus].effects.size()) : 0;
}

std::shared_ptr<AudioEffect> AudioServer::get_bus_effect(int bus, int index) const {
    if (index < 0 || index >= get_bus_effect_count(bus)) return nullptr;
    return _buses[bus].effects[index];
}

std::shared_ptr<AudioEffectInstance> AudioServer::get_bus_effect_instance(int bus, int index) const {
    if (index < 0 || index >= get_bus_effect_count(bus)) return nullptr;
    return _buses[bus].instances[index];
}

// Sends the whole state of the bus and not just the change, so the mixer needs no history and a
// later command for the same bus replaces everything an earlier one set. The instances stay owned
// by `_buses`.
void AudioServer::send_bus(int bus) {
    const Bus& b = _buses[bus];
    Command c{};
    c.type = Command::BUS;
    c.bus = bus;
    c.send = b.send;
    c.value = db_to_linear(b.volume_db);
    c.flag = b.mute;
    c.effect_count = static_cast<int>(b.instances.size());
    for (int i = 0; i < c.effect_count; ++i) c.effects[i] = b.instances[i].get();
    push(c);
}

// Splits an id into slot and generation. With 256 slots, id 773 is generation 3 in slot 4, since 3
// * 256 + 4 + 1 = 773. A stale id from an earlier use of the slot fails the generation test, and a
// voice being stopped counts as gone, so the setters ignore both.
AudioServer::VoiceSlot* AudioServer::slot_of(VoiceId id) {
    if (id == 0) return nullptr;
    VoiceSlot& s = _slots[(id - 1) % MAX_VOICES];
    return s.in_use && !s.stopping && s.generation == (id - 1) / MAX_VOICES ? &s : nullptr;
}

const AudioServer::VoiceSlot* AudioServer::slot_of(VoiceId id) const {
    return const_cast<AudioServer*>(this)->slot_of(id);
}

VoiceId AudioServer::start_voice(std::shared_ptr<AudioStreamPlayback> playback, int bus, float volume_db,
                                 float pitch, AudioVoiceListener* listener) {
    if (!playback) return 0;
    int free_slot = -1;
    for (int i = 0; i < MAX_VOICES; ++i)
        if (!_slots[i].in_use) {
            free_slot = i;
            break;
        }
    if (free_slot < 0) {
        log_warning("同时发声的声音太多，新的声音被丢弃");
        return 0;
    }
    VoiceSlot& s = _slots[free_slot];
    // A new generation invalidates ids handed out for this slot before. The wrap keeps ids within
    // 32 bits: with 256 slots the largest is 16777214 * 256 + 256 = 4294967040.
    s.generation = (s.generation + 1) % (0xffffffffu / MAX_VOICES);
    const VoiceId id = s.generation * MAX_VOICES + free_slot + 1;
    Command c{};
    c.type = Command::START;
    c.id = id;
    c.bus = bus >= 0 && bus < get_bus_count() ? bus : 0;
    c.value = db_to_linear(volume_db);
    c.playback = playback.get();
    // Registered before START is sent, so decoding can begin before the mixer first reads. It also
    // has to precede the move of `playback` into the slot.
    if (playback->needs_decoder()) decoder_add(playback);
    s.in_use = true;
    s.stopping = false;
    s.playback = std::move(playback);
    s.listener = listener;
    s.position = s.playback->position_behind(0.0);
    s.volume_db = volume_db;
    s.pitch = std::clamp(pitch, 0.5f, 2.0f);
    // The mixer never heard of this voice, so no event will free the slot and it is undone here.
    // The generation is kept, so the next voice in the slot gets a different id.
    if (!push(c)) {
        decoder_remove(s.playback.get());
        const uint32_t gen = s.generation;
        s = VoiceSlot{};
        s.generation = gen;
        return 0;
    }
    // START sets the step from the sample rates alone; this second command brings in the pitch.
    set_voice_pitch(id, s.pitch);
    return id;
}

// The slot keeps owning the playback, because the mixer may go on reading it until it handles
// STOP. With the listener cleared, a voice stopped by the caller gets no `voice_ended` call.
void AudioServer::stop_voice(VoiceId id) {
    VoiceSlot* s = slot_of(id);
    if (!s) return;
    Command c{};
    c.type = Command::STOP;
    c.id = id;
    push(c);
    s->stopping = true;  // the slot frees when the mixer reports the voice gone
    s->listener = nullptr;
}

void AudioServer::set_voice_volume_db(VoiceId id, float db) {
    VoiceSlot* s = slot_of(id);
    if (!s || !std::isfinite(db)) return;
    s->volume_db = db;
    Command c{};
    c.type = Command::VOICE_GAIN;
    c.id = id;
    c.value = db_to_linear(db);
    push(c);
}

void AudioServer::set_voice_pitch(VoiceId id, float pitch) {
    VoiceSlot* s = slot_of(id);
    if (!s || !std::isfinite(pitch)) return;
    s->pitch = std::clamp(pitch, 0.5f, 2.0f);
    Command c{};
    c.type = Command::VOICE_PITCH;
    c.id = id;
    // Pitch and rate conversion share one factor: pitch 1.5 on a 44100 Hz stream at a 48000 Hz mix
    // rate gives 1.378125.
    c.value = s->pitch * static_cast<float>(s->playback->source_rate()) / static_cast<float>(_rate);
    push(c);
}

void AudioServer::set_voice_bus(VoiceId id, int bus) {
    if (!slot_of(id)) return;
    Command c{};
    c.type = Command::VOICE_BUS;
    c.id = id;
    c.bus = bus >= 0 && bus < get_bus_count() ? bus : 0;
    push(c);
}

// The mixer skips a paused voice entirely, so its read point and buffered frames stay put and it
// resumes where it left off.
void AudioServer::set_voice_paused(VoiceId id, bool paused) {
    if (!slot_of(id)) return;
    Command c{};
    c.type = Command::VOICE_PAUSE;
    c.id = id;
    c.flag = paused;
    push(c);
}

int AudioServer::active_voice_count() const {
    int n = 0;
    for (const auto& s : _slots) n += s.in_use && !s.stopping ? 1 : 0;
    return n;
}

// Reader side of the sequence lock that `mix` writes. An odd number means a write is under way.
// The set is copied into locals first and kept only if the number is still the same afterwards;
// otherwise the loop tries again. An unchanged number since the last call means there is nothing
// new to copy.
void AudioServer::refresh_snapshot() {
    for (;;) {
        const uint32_t seq = _publish_seq.load(std::memory_order_acquire);
        if (seq & 1u) continue;  // the mixer is publishing right now (a few hundred ns)
        if (seq == _snapshot_seq) return;
        const int64_t usec = _mix_usec.load(std::memory_order_relaxed);
        const int period = _mix_period_frames.load(std::memory_order_relaxed);
        const int64_t mixed = _mixed_frames.load(std::memory_order_relaxed);
        // Positions are read into the slots only when the whole set is consistent.
        double pos[MAX_VOICES];
        uint32_t ids[MAX_VOICES];
        for (int i = 0; i < MAX_VOICES; ++i) {
            ids[i] = _pub_id[i].load(std::memory_order_relaxed);
            pos[i] = _pub_pos[i].load(std::memory_order_relaxed);
        }
        // Keeps the loads above from moving past the second read of the number; without it a
        // half-written set could pass the test.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (_publish_seq.load(std::memory_order_relaxed) != seq) continue;
        _snapshot_seq = seq;
        _snapshot_usec = usec;
        _snapshot_period = period;
        _snapshot_mixed = mixed;
        for (int i = 0; i < MAX_VOICES; ++i) {
            VoiceSlot& s = _slots[i];
            // The id is compared because the slot may have been reused since the mixer published,
            // and an old voice's position must not land on the new one.
            if (s.in_use && ids[i] == s.generation * MAX_VOICES + i + 1) s.position = pos[i];
        }
        return;
    }
}

double AudioServer::get_voice_position(VoiceId id) {
    refresh_snapshot();
    const VoiceSlot* s = slot_of(id);
    return s ? s->position : 0.0;
}

double AudioServer::get_time_since_last_mix() const {
    // No mix has been seen yet. The stamp comes from the last `refresh_snapshot`, which this const
    // method doesn't call.
    if (_snapshot_period == 0) return 0.0;
    const double dt = static_cast<double>(_now() - _snapshot_usec) / 1e6;
    // Never past one period: a late callback holds the clock instead of letting it run ahead and back.
    return std::clamp(dt, 0.0, static_cast<double>(_snapshot_period) / _rate);
}

// One buffer's worth of time: 1024 frames at 48000 Hz are about 21.3 ms.
double AudioServer::get_output_latency() const {
    return static_cast<double>(_buffer_frames) / _rate;
}

// An empty function restores the default clock. `mix` stamps its buffers with the same source, so
// the two times in `get_time_since_last_mix` can be subtracted.
void AudioServer::set_time_source(std::function<int64_t()> usec_now) {
    _now = usec_now ? std::move(usec_now) : std::function<int64_t()>([] { return ticks_usec(); });
}

void AudioServer::poll() {
    Event e;
    while (_events->pop(e)) {
        VoiceSlot& s = _slots[(e.id - 1) % MAX_VOICES];
        // Ignores an event whose id no longer belongs to the slot's current voice.
        if (!s.in_use || s.generation * MAX_VOICES + (e.id - 1) % MAX_VOICES + 1 != e.id) continue;
        AudioVoiceListener* listener = s.stopping ? nullptr : s.listener;
        decoder_remove(s.playback.get());
        const uint32_t gen = s.generation;
        s = VoiceSlot{};
        s.generation = gen;
        // Called after the slot is reset, so a listener may start a new voice right here, even in
        // this same slot.
        if (listener) listener->voice_ended(e.id, e.reached_end);
    }
    // Once the mixer has passed a command's number, it no longer holds the pointers that command
    // dropped, so the objects stamped with it can go.
    const uint64_t done = _processed_seq.load(std::memory_order_acquire);
    std::erase_if(_graveyard, [done](const auto& g) { return g.first <= done; });
    refresh_snapshot();
}

// ---- decoder thread ----------------------------------------------------------------------------

void AudioServer::decoder_add(const std::shared_ptr<AudioStreamPlayback>& p) {
    {
        std::lock_guard lock(_decoder_mutex);
        _decoding.push_back(p);
    }
    _decoder_cv.notify_all();
}

void AudioServer::decoder_remove(const AudioStreamPlayback* p) {
    // A pass under way has its own copy of the list, so `decode_ahead` may still run on this
    // playback after the call returns; that copy keeps it alive.
    if (!p || !p->needs_decoder()) return;
    std::lock_guard lock(_decoder_mutex);
    std::erase_if(_decoding, [p](const auto& d) { return d.get() == p; });
}

void AudioServer::decoder_loop() {
    std::vector<std::shared_ptr<AudioStreamPlayback>> work;
    std::unique_lock lock(_decoder_mutex);
    while (!_decoder_quit) {
        // Copying the list lets decoding run without the lock, so adding or removing a playback
        // doesn't wait for a whole pass.
        work = _decoding;
        lock.unlock();
        for (auto& p : work) p->decode_ahead();
        work.clear();  // the last reference may die here, never on the callback
        lock.lock();
        // Counted and announced for `finish_decoding_ahead`. While anyone waits there, the next
        // pass starts without the pause below.
        ++_decoder_pass;
        _decoder_cv.notify_all();
        // 4 ms keeps a 1.4 s ring topped up with room to spare; new playbacks wake us at once.
        if (_decoder_waiters == 0) _decoder_cv.wait_for(lock, std::chrono::milliseconds(4));
    }
}

void AudioServer::finish_decoding_ahead() {
    std::unique_lock lock(_decoder_mutex);
    // If the count is 7 while a pass is running, the target is 9: the running pass may have copied
    // the list too early, but the one after it starts later than this call.
    const uint64_t target = _decoder_pass + 2;  // one full pass that started after this call
    ++_decoder_waiters;
    _decoder_cv.notify_all();
    _decoder_cv.wait(lock, [&] { return _decoder_pass >= target || _decoder_quit; });
    --_decoder_waiters;
}

// ---- callback thread ---------------------------------------------------------------------------

namespace {

// 4-point, 3rd-order Hermite: exact at whole positions, clean enough for 0.5x to 2x.
inline float hermite(float xm1, float x0, float x1, float x2, float t) {
    // Moves from x0 at t = 0 to x1 at t = 1, using the outer two samples for the slopes. For
    // samples 0, 0, 1, 1 and t = 0.5 the result is 0.5.
    const float c1 = 0.5f * (x1 - xm1);
    const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
    const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
    return ((c3 * t + c2) * t + c1) * t + x0;
}

}  // namespace

void AudioServer::mix(float* out, int frames) {
    Mixer& m = *_mixer;
    // Taken on entry, so the time spent mixing doesn't shift the clock readers count from.
    const int64_t stamp = _now();
    Command c;
    uint64_t last_seq = 0;
    // The queue is drained before any rendering, so changes apply in the order sent and from the
    // start of this buffer.
    while (m.commands.pop(c)) {
        last_seq = c.seq;
        if (c.type == Command::BUS) {
            Mixer::MixBus& b = m.buses[c.bus];
            if (!b.active) {
                b.active = true;
                // A bus heard of for the first time starts at its own gain instead of ramping
                // there from 1.0.
                b.gain_prev = c.value;
            }
            b.send = c.send;
            b.gain = c.value;
            b.mute = c.flag;
            b.effect_count = c.effect_count;
            std::copy_n(c.effects, c.effect_count, b.effects);
            m.bus_count = std::max(m.bus_count, c.bus + 1);
            continue;
        }
        Mixer::Voice& v = m.voices[(c.id - 1) % MAX_VOICES];
        if (c.type == Command::START) {
            // Overwrites the voice without checking it: the main thread reuses a slot only after
            // it has received the old voice's end event.
            v.playback = c.playback;
            v.id = c.id;
            v.bus = c.bus;
            v.gain = v.gain_prev = c.value;
            v.step = static_cast<double>(c.playback->source_rate()) / _rate;
            v.paused = false;
            v.ending = false;
            // `hermite` needs one frame before the interpolation point, so reading starts at index
            // 1.
            v.p = 1.0;
            v.len = 1;  // src[0] is the silence before the first frame
            v.src[0] = v.src[1] = 0.0f;
            continue;
        }
        if (v.id != c.id || !v.playback) continue;  // the voice already ended
        switch (c.type) {
            case Command::STOP:
                v.playback = nullptr;
                // After this event `poll` may release the playback, so the mixer must have let go
                // of the pointer. The false tells the listener side that the end wasn't reached.
                _events->push(Event{v.id, false});
                break;
            case Command::VOICE_GAIN:
                v.gain = c.value;
                break;
            case Command::VOICE_PITCH:
                v.step = c.value;
                break;
            case Command::VOICE_BUS:
                v.bus = c.bus;
                break;
            case Command::VOICE_PAUSE:
                v.paused = c.flag;
                break;
            default:
                break;
        }
    }
    // Zero means no command came in, and the number published earlier stays.
    if (last_seq) _processed_seq.store(last_seq, std::memory_order_release);

    int done = 0;
    while (done < frames) {
        // The bus buffers hold MIX_CHUNK frames, while a device buffer may be larger, so it is
        // rendered in pieces.
        const int n = std::min(frames - done, MIX_CHUNK);
        for (int b = 0; b < m.bus_count; ++b) std::fill_n(m.buses[b].buffer.data(), n * 2, 0.0f);

        for (Mixer::Voice& v : m.voices) {
            if (!v.playback || v.paused) continue;
            // Pull what the interpolation will reach this chunk: up to index floor(p + (n-1)·step) + 2.
            const int need = std::min(static_cast<int>(v.p + (n - 1) * v.step) + 3, SRC_CAPACITY);
            // For example, p = 1, step = 2 and n = 4 need 10 frames: the last point is 7, and it
            // reads frames 6 to 9. The cap at SRC_CAPACITY keeps the read inside the voice's share
            // of the block.
            if (!v.ending && v.len < need) {
                const int want = need - v.len;
                const int got = v.playback->read(v.src + 2 * v.len, want);
                v.len += got;
                // A short read alone isn't the end, as the decoder may just be behind; `finished`
                // has to confirm it.
                if (got < want && v.playback->finished()) {
                    v.ending = true;
                    v.end = v.len;
                }
            }
            if (v.ending) {  // silence past the end keeps the interpolation's neighbours defined
                std::fill(v.src + 2 * v.len, v.src + 2 * std::max(v.len, need), 0.0f);
                v.len = std::max(v.len, need);
            }
            // An index the mixer has no bus for yet plays through Master.
            float* bus = m.buses[v.bus < m.bus_count ? v.bus : 0].buffer.data();
            const float* s = v.src;
            const float g0 = v.gain_prev;
            const float dg = (v.gain - v.gain_prev) / static_cast<float>(n);
            bool ended = false;
            int i = 0;
            for (; i < n; ++i) {
                const int k = static_cast<int>(v.p);
                if (v.ending && k >= v.end) {
                    ended = true;
                    break;
                }
                // `p` isn't advanced here, so the voice continues from this same point once more
                // frames arrive.
                if (k + 2 >= v.len) break;  // underrun: the rest of this chunk stays silent
                const float t = static_cast<float>(v.p - k);
                const float g = g0 + dg * static_cast<float>(i);
                const float* q = s + 2 * (k - 1);
                bus[2 * i] += g * hermite(q[0], q[2], q[4], q[6], t);
                bus[2 * i + 1] += g * hermite(q[1], q[3], q[5], q[7], t);
                v.p += v.step;
            }
            v.gain_prev = v.gain;
            // Keep one frame before the interpolation point and slide the rest to the front.
            const int drop = std::max(0, static_cast<int>(v.p) - 1);
            // At p = 5.25 with 8 frames held, 4 are dropped: frames 4 to 7 move to the front, p
            // becomes 1.25 and `len` 4. `end` shifts too, so it still marks the same frame. The
            // ranges can overlap, hence memmove.
            if (drop > 0) {
                const int keep = std::max(0, v.len - drop);
                std::memmove(v.src, v.src + 2 * drop, sizeof(float) * 2 * keep);
                v.len = keep;
                v.end -= drop;
                v.p -= drop;
            }
            if (ended) {
                _events->push(Event{v.id, true});
                v.playback = nullptr;
            }
        }

        // Buses send only toward lower indices, so one pass from the last to Master sums everything.
        for (int b = m.bus_count - 1; b >= 0; --b) {
            Mixer::MixBus& bus = m.buses[b];
            if (!bus.active) continue;
            float* buf = bus.buffer.data();
            const float target = bus.mute ? 0.0f : bus.gain;
            // Unmuting then ramps up from zero over one chunk.
            if (bus.mute) bus.gain_prev = 0.0f;  // mute is immediate: a muted bus must not leak a ramp
            const float dg = (target - bus.gain_prev) / static_cast<float>(n);
            for (int i = 0; i < n; ++i) {
                const float g = bus.gain_prev + dg * static_cast<float>(i);
                buf[2 * i] *= g;
                buf[2 * i + 1] *= g;
            }
            bus.gain_prev = target;
            // Effects run in chain order and after the gain, so the bus volume changes the level a
            // limiter sees.
            for (int e = 0; e < bus.effect_count; ++e) bus.effects[e]->process(buf, n);
            if (b == 0) {
                // Master is handled last and overwrites this stretch of `out`, so the caller
                // needn't clear it.
                std::memcpy(out + 2 * done, buf, sizeof(float) * 2 * n);
            } else {
                float* dst = m.buses[bus.send].buffer.data();
                for (int i = 0; i < 2 * n; ++i) dst[i] += buf[i];
            }
        }
        done += n;
    }

    // Publish the read heads (minus what is buffered ahead of the interpolation point) and the stamp.
    const uint32_t seq = _publish_seq.load(std::memory_order_relaxed);
    // Makes the number odd while the set is being written. The fence keeps the stores below from
    // becoming visible ahead of it, and the final release store makes the number even again once
    // everything is in place.
    _publish_seq.store(seq + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (int i = 0; i < MAX_VOICES; ++i) {
        const Mixer::Voice& v = m.voices[i];
        if (!v.playback) continue;
        // Frames read from the stream but not yet played: 300 held with p = 1.5 leaves 298.5,
        // which `position_behind` takes into account. For an ending voice the count stops at
        // `end`, so the padding of silence isn't included.
        const double ahead = (v.ending ? v.end : v.len) - v.p;
        _pub_id[i].store(v.id, std::memory_order_relaxed);
        _pub_pos[i].store(v.playback->position_behind(std::max(0.0, ahead)), std::memory_order_relaxed);
    }
    _mix_usec.store(stamp, std::memory_order_relaxed);
    _mix_period_frames.store(frames, std::memory_order_relaxed);
    _mixed_frames.store(_mixed_frames.load(std::memory_order_relaxed) + frames, std::memory_order_relaxed);
    _publish_seq.store(seq + 2, std::memory_order_release);
}

}  // namespace qv
