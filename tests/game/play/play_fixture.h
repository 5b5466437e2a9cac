#pragma once
// Shared pieces of the play-loop tests: a note view that records what the loop tells it, a host
// that makes such views, a field prepared from a hand-written list of notes, and the generated charts.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/chart_sanitiser.h"
#include "game/data/melody_curve.h"
#include "game/play/line_slots.h"
#include "game/play/note_view.h"
#include "game/play/play_chart.h"
#include "game/play/play_field.h"
#include "game/play/play_layout.h"
#include "platform/io/file_access.h"

namespace qv::test {

// Sits on its rest point (no fall), so distances in press tests are exact.
struct RecordingView : Object, NoteView {
    std::weak_ptr<Object::Life> life_token() const override { return Object::life_token(); }
    void reset_view() override {
        state = 0;
        hit = missed = false;
        fade = progress = 0.0;
        pinned.reset();
    }
    void configure(const ChartNote& n, double, double) override {
        lane_x = n.lane * PlayLayout::LANE_HALF;
        line_y = n.line_y;
        path = n.path;
        state = 0;
    }
    void set_size_scale(double) override {}
    void set_line_half(double h) override { half = h; }
    bool expired() const override { return state == 2 && fade > 0.2; }
    void update_visual(double, double c, double delta) override {
        curve = c;
        if (state == 2) fade += delta;
        ++updates;
    }
    void set_active() override { state = 1; }
    void set_progress(double p) override { progress = p; }
    void finish_hit(int g) override {
        if (state != 2) hit = true, grade = g;
        state = 2;
    }
    void finish_miss() override {
        if (state != 2) missed = true;
        state = 2;
    }
    FieldPoint local_position() const override { return pinned ? *pinned : rest_local(); }
    FieldPoint rest_local() const override { return {lane_x, line_y + LineSlots::bow(lane_x, curve, half)}; }
    FieldPoint head_global() const override { return {-1.0, -1.0}; }
    FieldPoint trace_local_point(double p) const override {
        if (path.empty()) return {};
        if (path.size() == 1) return {path[0].x, path[0].y};
        const double f = std::clamp(p, 0.0, 1.0) * static_cast<double>(path.size() - 1);
        const size_t i = static_cast<size_t>(f);
        if (i >= path.size() - 1) return {path.back().x, path.back().y};
        const double u = f - static_cast<double>(i);
        return {path[i].x + (path[i + 1].x - path[i].x) * u, path[i].y + (path[i + 1].y - path[i].y) * u};
    }

    double lane_x = 0, line_y = 0, curve = 0, half = 560, progress = 0, fade = 0;
    std::vector<TracePoint> path;
    std::optional<FieldPoint> pinned;  // where the approach has put it, when a test says so
    int state = 0, updates = 0;
    bool hit = false, missed = false;
    int grade = -1;
};

struct RecordingHost : NoteViewHost {
    NoteView* create_view() override {
        views.push_back(std::make_unique<RecordingView>());
        return views.back().get();
    }
    void place_view(NoteView&, int) override {}
    void free_view(NoteView& v) override {
        for (auto& p : views)
            if (p.get() == &v) p.reset();
    }
    std::vector<std::unique_ptr<RecordingView>> views;
};

inline ChartNote note(std::string_view type, double t, double lane = 0.0, double dur = 0.0) {
    ChartNote n;
    n.kind = note_kind_from_text(type).value_or(NoteKind::Tap);
    n.t = t;
    n.lane = lane;
    n.dur = dur;
    return n;
}

// A one-line song at 120 bpm holding exactly these notes, prepared as the screen would.
inline std::unique_ptr<PlayField> make_field(std::vector<ChartNote> notes, PlayConfig config = {},
                                             NoteViewHost* host = nullptr, double duration = 30.0) {
    SongChart song;
    song.bpm = 120.0;
    song.duration = duration;
    DifficultyChart d;
    d.lines = 1;
    d.notes = std::move(notes);
    song.difficulties.emplace_back("HD", d);
    auto field = std::make_unique<PlayField>(config, host);
    field->begin(song, "HD");
    field->resize(1920.0, 1080.0);
    field->build_slots();
    if (host) field->warm_note_pool(8);
    field->load_chart(nullptr);
    return field;
}

// The song ids of the generated charts in `folder`, in name order; empty when they were not built.
inline std::vector<std::string> chart_ids(const std::string& folder) {
    std::vector<std::string> ids;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            ids.push_back(entry.path().stem().string());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A generated song as the game reads it: its chart, sanitised, and its melody curve (empty when the
// curve file is missing). `chart` is empty when the chart cannot be read.
struct ShippedSong {
    std::optional<SongChart> chart;
    MelodyCurve melody;
};

inline ShippedSong read_shipped_song(const std::string& folder, const std::string& id) {
    ShippedSong song;
    const std::string path = folder + id + ".json";
    if (const auto text = FileAccess::read_text(path)) song.chart = ChartSanitiser::read(*text, path);
    const std::string melody_path = folder + "_melody/" + id + ".json";
    if (const auto text = FileAccess::read_text(melody_path))
        song.melody = MelodyCurve::from_json(*text, melody_path);
    return song;
}

// One difficulty prepared as a play in the given mode and content size, with the note speed the
// benches use.
inline void prepare_play(const DifficultyChart* diff, const MelodyCurve& melody, std::string_view key,
                         bool touch, double width, double height, PlayLayout& layout, PlayChart& play) {
    layout.set_mode(touch);
    layout.compute(width, height);
    layout.apply_note_speed(key, 1.1);
    play.load(diff, &melody, diff->lines, layout.clear_time());
}

// The same as a desktop play at 1920 x 1080.
inline void prepare_desktop_play(const DifficultyChart* diff, const MelodyCurve& melody, std::string_view key,
                                 PlayLayout& layout, PlayChart& play) {
    prepare_play(diff, melody, key, false, 1920, 1080, layout, play);
}

}  // namespace qv::test
