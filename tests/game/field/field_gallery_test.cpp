// The play-field views rendered offscreen with GL at frozen clocks: every note type in every look and
// shape, judgment lines straight, bent and split, effects shortly and a while after they start,
// medallions, the key rail and tilt gauges. Pixel probes check what matters; with
// QV_FIELD_GALLERY_DIR set the pictures are also written there as PNG files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "game/data/palette.h"
#include "game/field/field_context.h"
#include "game/field/field_ui.h"
#include "game/field/fx_layer.h"
#include "game/field/judgment_line.h"
#include "game/field/key_rail.h"
#include "game/field/note_node.h"
#include "game/field/rank_medallion.h"
#include "game/field/tilt_gauge.h"
#include "platform/io/resources.h"
#include "platform/render/canvas_renderer.h"
#include "platform/scene/scene_tree.h"
#include "platform/text/font_file.h"
#include "platform/ui/gui.h"
#include "platform/ui/label.h"
#include "support/gl_test_context.h"
#include "support/shot_check.h"

namespace qv {
namespace {

constexpr double NOW = 20.0;
constexpr NoteKind KINDS[6] = {NoteKind::Tap,  NoteKind::Drag,  NoteKind::Flick,
                               NoteKind::Hold, NoteKind::Pulse, NoteKind::Trace};
constexpr NoteStyle STYLES[3] = {NoteStyle::Minimal, NoteStyle::Standard, NoteStyle::Ornate};
constexpr NoteShape SHAPES[3] = {NoteShape::Circle, NoteShape::Square, NoteShape::Star};

const std::map<std::string, std::string, std::less<>> TEXTS = {
    {"game.keyrail_title", "TRACK KEYS"},
    {"game.keyrail_hint", "MOUSE · HOLD / DRAG / FLICK"},
    {"game.left", "LEFT"},
    {"game.right", "RIGHT"},
    {"game.tilt_device", "tilt the device"},
    {"game.tilt_key", "hold Q / E"},
    {"game.tilt_left", "left"},
    {"game.tilt_right", "right"},
};

using test::luma;

class FieldGalleryTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Resources::set_root(QV_TEST_RESOURCE_DIR);
        if (!Resources::exists(JudgmentLine::LINE_TEX[0])) return;  // no generated textures in this build
        font = FontFile::load(std::make_shared<FontLibrary>(),
                              std::string(QV_SOURCE_DIR) + "/assets/fonts/Rajdhani-Regular.ttf");
        ctx = new test::GlTestContext();
        if (!ctx->open(1920, 1080)) return;
        ready = true;
    }
    static void TearDownTestSuite() {
        loaded.clear();  // the cached textures go before the window and its backend
        if (ctx) ctx->close();
        delete ctx;
        ctx = nullptr;
        font.reset();
        Resources::set_root("");
    }
    void SetUp() override {
        if (!ready) GTEST_SKIP() << "no GL 3.3 context or no generated textures";
        field.env.clock = [] { return 3.21; };
        field.env.key_font = [] { return font; };
        fx_env = FxLayer::resource_env();
        fx_env.seed = [] {
            static uint64_t n = 77;
            return n++;
        };
        fx_env.fx_scale = [] { return 1.0; };
        fx_env.missing = [this](std::string_view p) { field.report_missing(p); };
        fx_env.request = [](std::span<const std::string>) {};
        fx_env.texture = [](std::string_view p) -> std::shared_ptr<Texture> {
            auto it = loaded.find(p);
            if (it != loaded.end()) return it->second;
            auto full = Resources::path_of(p);
            auto t = full && Resources::exists(p) ? Texture::load_png(*full, true) : nullptr;
            loaded.emplace(std::string(p), t);
            return t;
        };
        ui.env.font_ui = [] { return font; };
        ui.env.font_display = [] { return font; };
        ui.env.desktop = [] { return true; };
        ui.env.text = [](std::string_view key, std::span<const Variant> args) -> std::string {
            if (key == "game.tilt_format" && args.size() == 3)
                return "PULSE · " + args[0].as_string() + ", tilt " + args[1].as_string() + " " +
                       std::to_string(args[2].as_int()) + "°+";
            auto it = TEXTS.find(key);
            return it != TEXTS.end() ? it->second : std::string(key);
        };
    }

    // A fresh tree drawn into the shared window, with the field laid out at design size.
    struct Stage {
        SceneTree tree;
        CanvasRenderer renderer;
        Stage() {
            ctx->window()->set_content_scale({1920, 1080}, ContentAspect::Keep);
            ctx->window()->attach(tree, renderer, *ctx->backend());
            Gui::install(tree)->set_viewport_size({1920, 1080});
        }
        Image shot() {
            tree.step(0.0);
            return ctx->backend()->capture();
        }
        [[nodiscard]] static float k() { return static_cast<float>(ctx->window()->size().x) / 1920.0f; }
    };
    static void save(const Image& img, const std::string& name) {
        if (const char* dir = std::getenv("QV_FIELD_GALLERY_DIR"))
            (void)img.save_png(std::string(dir) + "/" + name);
    }
    // The view placed at `at` for a note of `kind` on a straight line, at rest and opaque (long notes
    // under way).
    NoteNode* place_note(Node& parent, NoteKind kind, Vec2 at, double lane, const NoteLook* look = nullptr) {
        auto* holder = parent.make_child<Node2D>();
        holder->set_position(at);
        auto* v = holder->add(std::make_unique<NoteNode>(field));
        v->set_look(look);
        ChartNote n;
        n.kind = kind;
        n.t = NOW;
        n.lane = lane;
        n.dur = 0.8;
        if (kind == NoteKind::Trace) n.path = {{-60, 40}, {-20, -30}, {20, 10}, {45, -40}};
        v->configure(n, 1.0, 600);
        v->set_line_half(560);
        v->update_visual(NOW, 0, 1.0 / 60.0);
        if (kind == NoteKind::Hold || kind == NoteKind::Trace) {
            v->set_active();
            v->set_progress(kind == NoteKind::Hold ? 0.3 : 0.6);
        }
        v->update_visual(NOW, 0, 1.0 / 60.0);
        // Centre the view on its holder whatever its lane.
        if (kind != NoteKind::Trace) holder->set_position(at - Vec2{static_cast<float>(v->lane_x), 0});
        return v;
    }
    static void copy_region(const Image& from, Image& to, const Rect2& r) {
        for (int y = static_cast<int>(r.position.y); y < static_cast<int>(r.end().y); ++y)
            for (int x = static_cast<int>(r.position.x); x < static_cast<int>(r.end().x); ++x)
                to.set_pixel(x, y, from.get_pixel(x, y));
    }
    // The grid of 3 looks (rows) x 3 shapes (columns), six notes per cell, each cell with its own look.
    // Each cell is drawn in its own frame and the cells are put together.
    Image notes_picture(bool textures) {
        if (!textures) field.env.load_image = [](std::string_view) { return Image{}; };
        Stage st;
        auto* bg = st.tree.root()->make_child<Node2D>();
        (void)bg;
        std::array<std::array<Node2D*, 3>, 3> cells{};
        std::array<std::array<NoteLook, 3>, 3> looks{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                auto* cell = st.tree.root()->make_child<Node2D>();
                cells[r][c] = cell;
                looks[r][c] = {STYLES[r], SHAPES[c]};
                for (int k = 0; k < 6; ++k)
                    place_note(*cell, KINDS[k], {c * 640.0f + 70 + k * 100.0f, r * 360.0f + 230},
                               -0.8 + 0.2 * ((r * 3 + c + k) % 9), &looks[r][c]);
                cell->hide();
            }
        const float k = Stage::k();
        Image out(static_cast<int>(1920 * k), static_cast<int>(1080 * k));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                cells[r][c]->show();
                for (const auto& h : cells[r][c]->children())
                    for (const auto& v : h->children())
                        if (auto* n = dynamic_cast<NoteNode*>(v.get())) n->update_visual(NOW, 0, 1.0 / 60.0);
                const Image img = st.shot();
                copy_region(img, out, Rect2{{c * 640.0f * k, r * 360.0f * k}, {640 * k, 360 * k}});
                cells[r][c]->hide();
            }
        return out;
    }

    struct HudProbes {
        std::array<Rect2, 9> caps{};
        std::array<float, 4> markers{};
    };
    Image lines_picture() {
        Stage st;
        Node* root = st.tree.root();
        auto line_at = [&](Vec2 p) {
            auto* holder = root->make_child<Node2D>();
            holder->set_position(p);
            auto* l = holder->add(std::make_unique<JudgmentLine>(field));
            l->half_width = 420;
            l->set_base_accent(palette::CYAN);
            return l;
        };
        JudgmentLine* straight = line_at({480, 160});
        JudgmentLine* bent = line_at({480, 420});
        bent->set_curve(80);
        bent->advance_palette();
        bent->advance_palette();
        std::array<JudgmentLine*, 3> split{};
        for (int i = 0; i < 3; ++i) {
            split[i] = line_at({480, 700.0f + 120 * (i - 1) + 120});
            split[i]->set_flat_draw(true);
            split[i]->set_line_opacity(i == 1 ? 1.0 : 0.72);
            split[i]->set_accent(palette::MAGENTA, 2.2);
        }
        for (int i = 0; i < 3; ++i)
            for (JudgmentLine* l : {straight, bent, split[0], split[1], split[2]})
                l->update_visual(1.0 / 60.0, 0.9);

        FxLayer* late = root->add(std::make_unique<FxLayer>(fx_env));
        FxLayer* early = root->add(std::make_unique<FxLayer>(fx_env));
        const Color accent = palette::CYAN;
        auto fire = [&](FxLayer* fx, float x) {
            fx->burst({x, 200}, accent, 14, 1.0, 0, NoteKind::Tap, NoteNode::HALO_TINTS[2]);
            fx->ring({x, 520}, accent);
            fx->miss_crack({x, 820});
            for (int i = 0; i < 6; ++i)
                fx->trail_dot({x + 100.0f + 8 * i, 820}, Color::rgb8(0x4D, 0xFF, 0xB4));
        };
        fire(late, 1250);
        for (int i = 0; i < 9; ++i) {
            st.tree.step(1.0 / 60.0);
            late->update(1.0 / 60.0);
        }
        fire(early, 1650);
        for (int i = 0; i < 3; ++i) {
            st.tree.step(1.0 / 60.0);
            late->update(1.0 / 60.0);
            early->update(1.0 / 60.0);
        }
        return st.shot();
    }
    Image hud_picture(HudProbes& probe) const {
        Stage st;
        Node* root = st.tree.root();
        auto medal = [&](const char* rank, Vec2 at) {
            auto* m = root->add(std::make_unique<RankMedallion>(ui));
            m->set_position(at);
            m->set_size({300, 300});
            m->configure(rank, palette::MAGENTA, palette::CYAN);
            m->set_reveal_amount(1.0);
            return m;
        };
        medal("Λ", {80, 60});
        medal("S", {420, 60});
        auto* rail = root->add(std::make_unique<KeyRail>(ui));
        rail->set_position({820, 80});
        rail->set_size(KeyRail::PANEL_SIZE);
        const bool down[9] = {false, false, true};
        const bool near[9] = {false, false, false, false, true};
        rail->set_state(down, near);
        rail->pulse(6, palette::GOLD);
        struct G {
            double tilt;
            int dir;
        };
        const G gauges[4] = {{-15, -1}, {4, 1}, {14, 1}, {30, 1}};
        std::array<TiltGauge*, 4> gs{};
        for (int i = 0; i < 4; ++i) {
            auto* g = root->add(std::make_unique<TiltGauge>(ui));
            g->caption()->add_theme_font_override("font", font);
            g->set_position({40.0f + 470 * i, 520});
            for (int f = 0; f < 30; ++f) g->update_state(gauges[i].tilt, 10, gauges[i].dir, 1.0 / 60.0);
            gs[i] = g;
        }
        st.tree.step(0.05);
        for (int i = 0; i < 9; ++i) probe.caps[i] = rail->cap_rect(i);
        for (int i = 0; i < 4; ++i) probe.markers[i] = gs[i]->marker_x();
        return st.shot();
    }

    static inline test::GlTestContext* ctx = nullptr;
    static inline bool ready = false;
    static inline std::shared_ptr<Font> font;
    static inline std::map<std::string, std::shared_ptr<Texture>, std::less<>> loaded;
    FieldContext field;   // lent to the note views and lines; its hooks set in SetUp
    FieldUi ui;           // lent to the HUD views; filled in SetUp
    FxLayer::Env fx_env;  // lent to the effect layers; likewise
};

TEST_F(FieldGalleryTest, NotesInEveryLookAndShape) {
    const Image img = notes_picture(true);
    save(img, "notes.png");
    // Standard look, circle (row 1, column 0): the tap head is cyan, the drag ring blue, the flick
    // pink, the pulse centre white.
    const Color tap = img.get_pixel(70, 360 + 230 + 8);
    EXPECT_GT(tap.g, 0.55f);
    EXPECT_LT(tap.r, 0.35f);
    const Color pulse = img.get_pixel(70 + 400, 360 + 230);
    EXPECT_GT(luma(pulse), 0.8f);
    // Square chassis (column 1): its outline 38 px left of the tap's centre in the tap colour.
    const Color edge = img.get_pixel(640 + 70 - 38, 360 + 230);
    EXPECT_GT(edge.g, 0.5f);
    // The key tag box under a head shows a bright letter on a dark box.
    float tag = 0;
    for (int y = 590 + 38; y < 590 + 51; ++y)
        for (int x = 70 - 10; x < 70 + 10; ++x) tag = std::max(tag, luma(img.get_pixel(x, y)));
    EXPECT_GT(tag, 0.7f);
    // Minimal taps (row 0) lose their outline ring: 30 px out from the centre stays dark.
    EXPECT_LT(luma(img.get_pixel(70 + 30, 230)), 0.2f);
    EXPECT_GT(luma(img.get_pixel(70 + 30, 360 + 230)), 0.2f);
}

TEST_F(FieldGalleryTest, NotesWithoutTexturesStillDrawTheirShapes) {
    const Image img = notes_picture(false);
    save(img, "notes_no_textures.png");
    // No orb: the tap centre is dark, but its outline ring at radius 30 is drawn.
    EXPECT_LT(luma(img.get_pixel(70, 360 + 230)), 0.2f);
    EXPECT_GT(img.get_pixel(70 + 30, 360 + 230).g, 0.25f);
    // The hold body is all shapes.
    EXPECT_GT(img.get_pixel(370, 360 + 230 - 60).g, 0.5f);
}

TEST_F(FieldGalleryTest, LinesAndEffects) {
    const Image img = lines_picture();
    save(img, "lines_fx.png");
    // Straight line: the sprite body is bright on the line and dark 30 px away.
    EXPECT_GT(luma(img.get_pixel(480 + 200, 160)), 0.45f);
    EXPECT_LT(luma(img.get_pixel(480 + 200, 200)), 0.15f);
    // Bent line: 80 px up at its middle, nothing at the rest height there.
    EXPECT_GT(luma(img.get_pixel(480, 420 - 80)), 0.45f);
    EXPECT_LT(luma(img.get_pixel(480, 420 - 20)), 0.2f);
    // Split lines: three magenta-tinted strokes.
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(luma(img.get_pixel(480 + 150, 700 + 120 * (i - 1) + 120)), 0.35f) << i;
    // 0.05 s in, the hit flash and glow light a wide disc round the burst; 0.2 s in they have gone.
    auto around = [&](int cx, int cy) {
        float sum = 0;
        for (int k = 0; k < 32; ++k) {
            const double a = k * 2 * 3.14159265 / 32;
            sum += luma(img.get_pixel(cx + static_cast<int>(55 * std::cos(a)),
                                      cy + static_cast<int>(55 * std::sin(a))));
        }
        return sum / 32;
    };
    EXPECT_GT(luma(img.get_pixel(1650, 200)), 0.6f);
    EXPECT_GT(around(1650, 200), 0.08f);
    EXPECT_LT(around(1250, 200), around(1650, 200) * 0.6f);
    // The early ring is still small and bright near 14..40 px; the late one has grown past 60 px.
    float early_ring = 0, late_ring = 0;
    for (int r = 10; r < 45; ++r) early_ring = std::max(early_ring, luma(img.get_pixel(1650 + r, 520)));
    for (int r = 60; r < 96; ++r) late_ring = std::max(late_ring, luma(img.get_pixel(1250 + r, 520)));
    EXPECT_GT(early_ring, 0.4f);
    EXPECT_GT(late_ring, 0.2f);
}

TEST_F(FieldGalleryTest, MedallionsRailAndGauges) {
    HudProbes probe;
    const Image img = hud_picture(probe);
    save(img, "hud.png");
    // Medallions: the letter and the lambda are bright at the badge centre region; the dark centre
    // disc shows around them.
    float lam = 0, s = 0;
    for (int y = 180; y < 230; ++y) {
        lam = std::max(lam, luma(img.get_pixel(230, y)));
        s = std::max(s, luma(img.get_pixel(570, y)));
    }
    EXPECT_GT(lam, 0.6f);
    EXPECT_GT(s, 0.6f);
    // The held cap is filled with the accent; the near one only has an accent border.
    const Rect2 held = probe.caps[2], nearc = probe.caps[4];
    const Color h = img.get_pixel(820 + static_cast<int>(held.position.x) + 8, 80 + 42 + 8);
    EXPECT_GT(h.g, 0.7f);
    const Color n = img.get_pixel(820 + static_cast<int>(nearc.position.x) + 8, 80 + 42 + 8);
    EXPECT_LT(n.g, 0.35f);
    // The pulsing cap's bar in gold.
    const Color bar = img.get_pixel(820 + static_cast<int>(probe.caps[6].position.x) + 20, 80 + 93);
    EXPECT_GT(bar.r, 0.5f);
    // Gauges: valid tilts draw a gold marker, the others pink.
    auto marker = [&](int i) {
        return img.get_pixel(40 + 470 * i + static_cast<int>(probe.markers[i]), 520 + 62 + 4);
    };
    EXPECT_GT(marker(0).g, 0.7f);   // -15 left: valid, gold
    EXPECT_LT(marker(1).g, 0.65f);  // 4 right: below threshold, pink
    EXPECT_GT(marker(2).g, 0.7f);
    EXPECT_GT(marker(3).g, 0.7f);  // beyond full scale: at the bar's end
}

// Lines and effects over an empty resource folder: no line sprite, halos, flash or particle textures,
// yet the cores, rings, cracks and sparks are drawn.
TEST_F(FieldGalleryTest, LinesAndEffectsWithAnEmptyResourceFolder) {
    const std::filesystem::path empty = std::filesystem::temp_directory_path() / "qv_field_gallery_empty";
    std::filesystem::create_directories(empty);
    Resources::set_root(empty.string());
    loaded.clear();
    const Image img = lines_picture();
    loaded.clear();
    Resources::set_root(QV_TEST_RESOURCE_DIR);
    std::error_code ec;
    std::filesystem::remove_all(empty, ec);
    save(img, "lines_fx_empty.png");
    // Without its sprite the straight line is its core at the sprite's weight: lit on the line, dark
    // 30 px away.
    EXPECT_GT(luma(img.get_pixel(480 + 200, 160)), 0.15f);
    EXPECT_LT(luma(img.get_pixel(480 + 200, 190)), 0.1f);
    EXPECT_GT(luma(img.get_pixel(480, 420 - 80)), 0.3f);
    // No flash or glow texture: nothing lights the disc round the burst, but the particles, drawn as
    // plain squares, and the ring outline still show.
    float ring = 0;
    for (int r = 10; r < 45; ++r) ring = std::max(ring, luma(img.get_pixel(1650 + r, 520)));
    EXPECT_GT(ring, 0.3f);
    float crack = 0;
    for (int y = 760; y < 880; ++y)
        for (int x = 1590; x < 1710; ++x) crack = std::max(crack, img.get_pixel(x, y).r);
    EXPECT_GT(crack, 0.4f);
}

// The same pictures in a 1280 x 720 window, the design scaled by two thirds (runs last: it reopens the
// shared window at the smaller size).
TEST_F(FieldGalleryTest, ZSmallWindow) {
    ASSERT_TRUE(ctx->open(1280, 720));
    const float k = 1280.0f / 1920.0f;
    const Image notes = notes_picture(true);
    save(notes, "notes_720.png");
    EXPECT_EQ(notes.width(), 1280);
    const Color tap = notes.get_pixel(static_cast<int>(70 * k), static_cast<int>((360 + 230 + 8) * k));
    EXPECT_GT(tap.g, 0.55f);
    const Image lines = lines_picture();
    save(lines, "lines_fx_720.png");
    EXPECT_GT(luma(lines.get_pixel(static_cast<int>(680 * k), static_cast<int>(160 * k))), 0.45f);
    HudProbes probe;
    const Image hud = hud_picture(probe);
    save(hud, "hud_720.png");
    const Color h = hud.get_pixel(static_cast<int>((820 + probe.caps[2].position.x + 8) * k),
                                  static_cast<int>((80 + 50) * k));
    EXPECT_GT(h.g, 0.7f);
}

}  // namespace
}  // namespace qv
