#pragma once
// The studio intro shown at launch: the intro video (or a static studio card when the video is missing
// or never starts), an end burst, then a fade once the main scene has released it. Any press skips it.
#include <functional>
#include <memory>
#include <string_view>

#include "game/services/game_data_parts.h"
#include "platform/core/color.h"
#include "platform/scene/signal.h"
#include "platform/ui/control.h"

namespace qv {

class Label;
class Texture;
class VideoRect;
class VideoStreamPlayer;

class StudioSplash : public Control {
  public:
    static constexpr std::string_view VIDEO_PATH = "assets/video/studio_intro";
    static constexpr std::string_view LOGO_PATH = "assets/icons/studio_logo.png";
    static constexpr std::string_view STUDIO_NAME = "Tessarine Studio";
    static constexpr float MARK_SIZE = 196.0f;
    static constexpr int NAME_SIZE = 46;
    static constexpr double HOLD = 1.3;
    static constexpr double VIDEO_HOLD = 0.35;
    static constexpr double FADE_IN = 0.28;
    static constexpr double FADE_OUT = 0.5;
    static constexpr double QUICK_FADE = 0.16;
    static constexpr float VIDEO_SPEED = 1.9f;
    static constexpr double VIDEO_FADE_IN = 0.12;
    static constexpr Color BACKDROP_TOP{0.004f, 0.009f, 0.024f, 1.0f};
    static constexpr Color BACKDROP_BOTTOM{0.024f, 0.043f, 0.086f, 1.0f};
    static constexpr float VIDEO_ALPHA = 1.0f;
    static constexpr double VIDEO_PROBE = 1.2;
    static constexpr double VIDEO_TIMEOUT = 12.0;
    static constexpr float VIDEO_ASPECT = 1.75f;
    static constexpr float MARK_CENTER_X = 0.5f;
    static constexpr float MARK_CENTER_Y = 0.4f;
    static constexpr float SOUND_DB = -2.0f;
    static constexpr float MUSIC_DUCK_DB = -15.0f;

    struct Options {
        // A player holding the intro video, or null when there is none that loads.
        std::function<std::unique_ptr<VideoStreamPlayer>()> make_player;
        std::function<std::shared_ptr<Texture>()> load_logo;  // null: no logo, the halo and ring instead
        GameDataParts data;                                   // the accent
    };

    explicit StudioSplash(Options options);
    ~StudioSplash() override;
    [[nodiscard]] const char* class_name() const override { return "StudioSplash"; }

    void release();
    void skip();
    Signal<> finished;

    [[nodiscard]] bool is_closing() const { return _closing; }
    [[nodiscard]] bool on_video_path() const { return _player != nullptr; }
    [[nodiscard]] bool music_lowered() const { return _lowered; }
    // R, the 1.75:1 picture rectangle the burst is laid out on, for a splash of `size`.
    [[nodiscard]] static Rect2 picture_rect(Vec2 size);

  protected:
    void _ready() override;
    void _input(InputEvent& event) override;
    void _process(double delta) override;
    void _exit_tree() override;

  private:
    [[nodiscard]] bool stopped() const { return _closing || _finished || !is_inside_tree(); }
    void start_video();
    void probe();
    void fall_back();
    void end_sequence();
    void burst();
    void build_card();
    void reveal();
    void wait_gate();
    void fade_out(double seconds);
    void finish();
    void lower_music();
    void restore_music();

    Options _options;
    bool _closing = false;
    bool _finished = false;
    bool _gate_open = false;
    bool _waiting_gate = false;
    bool _reveal_pending = false;
    bool _ended = false;
    int _music_bus = -1;
    float _music_level = 0.0f;
    bool _lowered = false;
    Control* _video_root = nullptr;
    Control* _fx_layer = nullptr;
    VideoStreamPlayer* _player = nullptr;
    VideoRect* _video_rect = nullptr;
    Control* _mark = nullptr;
    Control* _rule = nullptr;
    Label* _name = nullptr;
};

}  // namespace qv
