// Text shaping and UI layout for a screen of 200 labels in the interface languages.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/glyph_cache.h"
#include "platform/scene/scene_tree.h"
#include "platform/text/glyph_quad.h"
#include "platform/text/system_font.h"
#include "platform/text/text_paragraph.h"
#include "platform/ui/box_container.h"
#include "platform/ui/grid_container.h"
#include "platform/ui/gui.h"
#include "platform/ui/label.h"

namespace {

using namespace qv;

const char* const TEXTS[] = {
    "选择歌曲，开始演奏节奏！",
    "Choose a song and start the rhythm!",
    "开始游戏 Start · 设置 Settings",
    "曲を選んでリズムを始めよう！",
    "노래를 선택하고 리듬을 시작하세요!",
    "¡Elige una canción y empieza el ritmo!",
    "Choisissez une chanson et lancez le rythme !",
    "Wähle einen Song und starte den Rhythmus!",
    "Выберите песню и начните ритм!",
    "Pilih lagu dan mulai iramanya!",
    "เลือกเพลงแล้วเริ่มจังหวะกันเลย!",
    "Chọn bài hát và bắt đầu nhịp điệu!",
};
constexpr int LABELS = 200;

std::shared_ptr<SystemFont> font() {
    static auto f = std::make_shared<SystemFont>(
        std::make_shared<FontLibrary>(),
        std::vector<std::string>{"Noto Sans CJK SC", "Noto Sans CJK JP", "Noto Sans CJK KR"});
    return f;
}

std::string text_for(int i, int round) {
    return std::string(TEXTS[i % 12]) + " " + std::to_string(round * 1000 + i);
}

// Shaping, ICU breaking and wrapping of 200 paragraphs from scratch.
void BM_ShapeAndWrap200(benchmark::State& state) {
    auto f = font();
    std::vector<TextParagraph> paras(LABELS);
    int round = 0;
    for (auto _ : state) {
        ++round;
        float h = 0.0f;
        for (int i = 0; i < LABELS; ++i) {
            TextParagraph& p = paras[i];
            p.set_font(f.get());
            p.set_font_size(18.0f);
            p.set_text(text_for(i, round));
            p.set_autowrap(true);
            p.set_width(state.range(0) ? 160.0f : -1.0f);
            h += p.size().y;
        }
        benchmark::DoNotOptimize(h);
    }
    state.SetItemsProcessed(state.iterations() * LABELS);
}
BENCHMARK(BM_ShapeAndWrap200)->Arg(0)->Arg(1)->ArgNames({"wrap"})->Unit(benchmark::kMicrosecond);

struct Screen {
    SceneTree tree;
    Gui* gui = Gui::install(tree);
    std::vector<Label*> labels;
    Screen() { build(); }
    void build() {
        labels.clear();
        gui->set_viewport_size({1280, 720});
        auto holder = std::make_unique<VBoxContainer>();  // built off the tree, added at the end
        auto* root = holder.get();
        root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        auto theme = std::make_shared<Theme>();
        theme->set_default_font(font());
        theme->set_default_font_size(16);
        root->set_theme(theme);
        // 20 rows of 10 cells: boxes inside boxes, as menus are built.
        for (int r = 0; r < 20; ++r) {
            auto* row = root->make_child<HBoxContainer>();
            for (int c = 0; c < 10; ++c) {
                auto* l = row->make_child<Label>(text_for(r * 10 + c, 0));
                l->set_h_size_flags(SIZE_EXPAND_FILL);
                l->set_clip_text(true);
                labels.push_back(l);
            }
        }
        tree.root()->add_child(std::move(holder));
        gui->update_layout();
    }
};

// Building the whole screen: 200 labels in 20 rows, measured and laid out once.
void BM_BuildScreen200(benchmark::State& state) {
    Screen s;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.tree.root()->child(-1)->queue_free();
        s.tree.step(0.0);
        state.ResumeTiming();
        ++round;
        s.build();
    }
    state.SetItemsProcessed(state.iterations() * LABELS);
}
BENCHMARK(BM_BuildScreen200)->Unit(benchmark::kMicrosecond);

// Every label gets a new text (a language switch): reshape, re-measure, relayout the whole screen.
void BM_RetextAndLayout200(benchmark::State& state) {
    Screen s;
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (size_t i = 0; i < s.labels.size(); ++i)
            s.labels[i]->set_text(text_for(static_cast<int>(i), round));
        s.gui->update_layout();
        for (Label* l : s.labels) benchmark::DoNotOptimize(l->paragraph().lines().size());
    }
    state.SetItemsProcessed(state.iterations() * LABELS);
}
BENCHMARK(BM_RetextAndLayout200)->Unit(benchmark::kMicrosecond);

// A window resize: the same texts, new rects for all 200 labels (no reshaping).
void BM_ResizeLayout200(benchmark::State& state) {
    Screen s;
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        s.gui->set_viewport_size(wide ? Vec2{1600, 900} : Vec2{1280, 720});
        s.gui->update_layout();
    }
    state.SetItemsProcessed(state.iterations() * LABELS);
}
BENCHMARK(BM_ResizeLayout200)->Unit(benchmark::kMicrosecond);

// Recording the 200 labels' drawing (glyph quads from the atlas) after a redraw request.
void BM_RecordDraw200(benchmark::State& state) {
    Screen s;
    GlyphScratch scratch;  // what a renderer lends its lists
    GlyphCache glyphs;
    for (Label* l : s.labels) (void)l->update_draw_list(1.0f, true, {}, &scratch, &glyphs);  // warm the atlas
    for (auto _ : state) {
        size_t verts = 0;
        for (Label* l : s.labels) {
            l->queue_redraw();
            verts += l->update_draw_list(1.0f, true, {}, &scratch, &glyphs).vertices().size();
        }
        benchmark::DoNotOptimize(verts);
    }
    state.SetItemsProcessed(state.iterations() * LABELS);
}
BENCHMARK(BM_RecordDraw200)->Unit(benchmark::kMicrosecond);

// A frame where nothing changed: the layout step must cost next to nothing.
void BM_IdleFrameLayout200(benchmark::State& state) {
    Screen s;
    for (auto _ : state) s.gui->update_layout();
}
BENCHMARK(BM_IdleFrameLayout200)->Unit(benchmark::kNanosecond);

// The per-frame hover check at a still pointer over the 200 labels, with the mouse over the window
// (a hit test of the whole screen) and after it left (nothing to do).
void BM_HoverRefresh200(benchmark::State& state) {
    Screen s;
    InputEvent motion;
    motion.kind = InputKind::MouseMotion;
    motion.position = {640, 360};
    s.gui->input(motion);
    if (state.range(0) == 0) s.tree.notify_all(NOTIFICATION_WM_MOUSE_EXIT);
    for (auto _ : state) {
        s.gui->refresh_hover();
        benchmark::DoNotOptimize(s.gui->hovered());
    }
}
BENCHMARK(BM_HoverRefresh200)->Arg(1)->Arg(0)->ArgNames({"inside"})->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
