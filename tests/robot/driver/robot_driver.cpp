// The player robot's observer, linked only into the robot's build of the game. It changes nothing a
// player could see: every few frames it writes what is drawn where (the named controls' rectangles
// in window pixels, as the renderer places them, and the star map's nodes), the current screen and,
// during a play, the song clock against the monotonic clock, the judgement counts and the mouse's
// presses as the play saw them. At the start
// of each play it writes the notes. The robot reads these files; it never asks the game where to
// click through the hit test it is checking.
//
//   QV_ROBOT_REPORT      the report file (rewritten whole, by rename); notes go to <report>.notes
//   QV_ROBOT_TIME_SCALE  plays the music this much faster (0.5..2): the song clock follows the audio,
//                        so a play ends sooner. Unset: real time.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/play/play_loop.h"
#include "game/screens/menu/star_map.h"
#include "game/screens/play/game_screen.h"
#include "game/screens/shell/main.h"
#include "game/screens/shell/uitest_registry.h"
#include "game/services/game_data.h"
#include "game/ui_kit/toggle_pill.h"
#include "platform/audio/audio_stream_player.h"
#include "platform/os/os.h"
#include "platform/render/canvas_layer.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/base_button.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/range.h"

namespace qv {
namespace {

int64_t monotonic_usec() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// One line, no tabs or line breaks, so the robot can split on tabs.
std::string flat(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

float drawn_alpha(const CanvasItem* item) {
    float a = item->self_modulate().a;
    for (const CanvasItem* c = item; c; c = c->parent_item()) a *= c->modulate().a;
    return a;
}

std::string path_of(const Node* n) {
    std::string p;
    for (; n && n->parent(); n = n->parent()) p = std::string(n->name()) + (p.empty() ? "" : "/") + p;
    return p;
}

std::string button_text(const Control* c) {
    if (const auto* b = dynamic_cast<const Button*>(c); b && !b->text().empty()) return b->text();
    std::string text;
    const_cast<Control*>(c)->walk([&](Node& n) {
        if (!text.empty()) return;
        if (const auto* l = n.as<Label>(); l && l->is_visible_in_tree() && !l->text().empty())
            text = l->text();
    });
    return text;
}

class RobotDriver : public Node {
  public:
    RobotDriver() : Node("RobotObserver") {
        _path = OS::get_environment("QV_ROBOT_REPORT");
        const std::string scale = OS::get_environment("QV_ROBOT_TIME_SCALE");
        if (!scale.empty()) _time_scale = static_cast<float>(std::atof(scale.c_str()));
        if (!(_time_scale > 0.0f)) _time_scale = 1.0f;
    }

  protected:
    void _process(double) override {
        auto* main = dynamic_cast<Main*>(parent());
        if (!main) return;
        auto* game = dynamic_cast<GameScreen*>(main->current_screen());
        if (game && game->music() && _time_scale != 1.0f) game->music()->set_pitch_scale(_time_scale);
        if (_path.empty()) return;
        if (game != _game) {
            _game = game;
            _notes_written = false;
            _mouse = {};
        }
        if (game && game->loop()) follow_mouse(*game->loop());
        if (game && !_notes_written && game->loop()) write_notes(*game);
        // A play reports its clock every frame; elsewhere a few times a second is plenty.
        if (!game && ++_frames % 4 != 0) return;
        write_report(*main, game);
    }

  private:
    // The play forgets a press when it ends: its length, path and fastest reading are kept here. The
    // mouse is pointer 0, or the first touch where the mouse stands in for a finger.
    struct MousePresses {
        int count = 0;
        int id = -1;  // the pointer followed, while it is pressed
        bool live = false;
        double down_at = 0.0, up_at = 0.0;
        FieldPoint press, last;
        double peak = 0.0;
    };

    void follow_mouse(const PlayLoop& loop) {
        if (!_mouse.live)
            for (int id : {0, 1})
                if (const PointerTrack& q = loop.pointer(id);
                    q.live || (q.up_at >= q.down_at && q.down_at != _mouse.down_at)) {
                    _mouse.id = id;
                    break;
                }
        if (_mouse.id < 0) return;
        const PointerTrack& p = loop.pointer(_mouse.id);
        // A press this report has not seen yet: still held, or (on a loaded machine, where one frame
        // may hand over a whole quick gesture) already released again.
        const bool fresh = p.down_at != _mouse.down_at && (p.live || p.up_at >= p.down_at);
        if (fresh) {
            ++_mouse.count;
            _mouse.down_at = p.down_at;
            _mouse.press = p.press;
            _mouse.peak = 0.0;
        }
        _mouse.peak = std::max(_mouse.peak, p.speed);
        if (p.live) {
            _mouse.up_at = loop.clock().now();
            _mouse.last = p.pos;
        } else if (_mouse.live || fresh) {
            _mouse.up_at = p.up_at;
            _mouse.last = p.pos;
        }
        _mouse.live = p.live;
    }

    void write_notes(GameScreen& game) {
        std::vector<PlayNote>& notes = game.field().notes();
        if (notes.empty()) return;
        const std::string tmp = _path + ".notes.tmp";
        FILE* f = std::fopen(tmp.c_str(), "w");
        if (!f) return;
        for (const PlayNote& n : notes) {
            const int column = static_cast<int>(std::lround((n.lane + 0.8) / 0.2));
            std::fprintf(f, "note\t%d\t%.6f\t%d\t%.6f\n", static_cast<int>(n.kind), n.t, column, n.dur);
        }
        std::fclose(f);
        std::rename(tmp.c_str(), (_path + ".notes").c_str());
        _notes_written = true;
    }

    void write_report(Main& main, GameScreen* game) {
        const std::string tmp = _path + ".tmp";
        FILE* f = std::fopen(tmp.c_str(), "w");
        if (!f) return;
        const char* kind = main.current_kind() == Main::ScreenKind::Menu   ? "menu"
                           : main.current_kind() == Main::ScreenKind::Game ? "game"
                                                                           : "none";
        std::fprintf(f, "frame\t%lld\t%lld\t%s\t%d\t%d\n", static_cast<long long>(++_seq),
                     static_cast<long long>(monotonic_usec()), kind, main.busy() ? 1 : 0,
                     main.find_child("BootFailureLayer") ? 1 : 0);
        if (const GameData* gd = GameData::get()) {
            std::fprintf(f, "selected\t%d\t%s\t%s\n", gd->catalogue().selected_song(),
                         gd->catalogue().song_id().c_str(), gd->catalogue().selected_difficulty().c_str());
            for (int i = 0; i < gd->catalogue().song_count(); ++i)
                std::fprintf(f, "songid\t%d\t%s\n", i, gd->catalogue().song_id(i).c_str());
        }
        if (game && game->loop()) {
            const PlayLoop& loop = *game->loop();
            // The audio time read now, with the monotonic time beside it: the clock's own value was
            // taken at the frame's start and would lag by up to a frame.
            double raw = 0.0;
            const bool playing = loop.clock().raw(raw);
            const int64_t mono = monotonic_usec();
            std::fprintf(f, "song\t%.6f\t%lld\t%d\t%d\t%d\t%d\n", playing ? raw : loop.clock().now(),
                         static_cast<long long>(mono), playing ? 1 : 0, game->paused() ? 1 : 0,
                         game->results_shown() ? 1 : 0, game->finished() ? 1 : 0);
            const PlayTally& t = loop.tally();
            std::fprintf(f, "tally\t%d\t%d\t%d\t%d\n", t.count(0), t.count(1), t.count(2), t.count(3));
            std::fprintf(f, "pointer\t%d\t%d\t%.4f\t%.4f\t%.1f\t%.1f\t%.1f\t%.1f\t%.1f\t%d\n", _mouse.count,
                         _mouse.live ? 1 : 0, _mouse.down_at, _mouse.up_at, _mouse.press.x, _mouse.press.y,
                         _mouse.last.x, _mouse.last.y, _mouse.peak,
                         _mouse.peak >= PlayLoop::FLICK_SPEED ? 1 : 0);
        }
        main.walk([&](Node& n) {
            auto* c = dynamic_cast<Control*>(&n);
            if (!c || !c->is_visible_in_tree() || c->is_queued_for_deletion()) return;
            const bool button =
                dynamic_cast<BaseButton*>(c) != nullptr || dynamic_cast<TogglePill*>(c) != nullptr;
            const bool range = dynamic_cast<Range*>(c) != nullptr;
            const auto* label = dynamic_cast<Label*>(c);
            if (auto* map = dynamic_cast<StarMap*>(c)) {
                _stars.clear();
                map->projected_nodes(_stars);
                const Transform2D xf = map->get_global_transform_with_canvas();
                for (size_t i = 0; i < _stars.size(); ++i) {
                    const Vec2 p = xf.xform(_stars[i]);
                    std::fprintf(f, "star\t%zu\t%.1f\t%.1f\n", i, p.x, p.y);
                }
            }
            if (!button && !range && !(label && !label->text().empty())) return;
            const Rect2 r = c->get_global_transform_with_canvas().xform_rect({{}, c->size()});
            const char* what = button ? "button" : range ? "range" : "label";
            const std::string text = label ? label->text() : button ? button_text(c) : std::string();
            const auto* base = dynamic_cast<BaseButton*>(c);
            const int disabled = base && base->is_disabled() ? 1 : 0;
            std::fprintf(f, "%s\t%s\t%s\t%.1f\t%.1f\t%.1f\t%.1f\t%.3f\t%d\t%s\t%s\n", what,
                         flat(c->name()).c_str(), flat(c->class_name()).c_str(), r.position.x, r.position.y,
                         r.size.x, r.size.y, drawn_alpha(c), disabled, flat(text).c_str(),
                         flat(path_of(c)).c_str());
            if (range)
                std::fprintf(f, "value\t%s\t%.4f\n", flat(path_of(c)).c_str(),
                             static_cast<Range*>(c)->value());
        });
        std::fprintf(f, "end\n");
        std::fclose(f);
        std::rename(tmp.c_str(), _path.c_str());
    }

    std::string _path;
    float _time_scale = 1.0f;
    GameScreen* _game = nullptr;  // identity only
    bool _notes_written = false;
    long long _seq = 0;
    int _frames = 0;
    std::vector<Vec2> _stars;
    MousePresses _mouse;
};

const UitestRegistry::Entry registered{std::string(Main::UITEST_OBSERVER),
                                       [] { return std::make_unique<RobotDriver>(); }};

}  // namespace
}  // namespace qv
