/*
 * Joins a hand-written table of per-song musical settings with the catalogue's ids, and answers
 * two lookups by the same index: a song's family and its tier. Position is what ties these
 * together: the style row, id, family and tier of a song all meet at one index into SONG_ORDER.
 * Adding or moving a song therefore means editing the table, the family list and perhaps the tier
 * limits in step. The compile-time checks compare lengths, not order. The joined list is built on
 * the first request and is read-only from then on.
 */
#include "tools/assetgen/song_style.h"

#include <iterator>

#include "game/data/song_order.h"

namespace qv::assetgen {
namespace {

using T = Timbre;

// clang-format off
// One row for each id of SONG_ORDER, in its order; the id comes from there.
const SongStyle ROWS[] = {
    {"First Light", "初光", "穿过奎尔维尔的第一缕呼吸，判定线就此苏醒。", "AURORA GATE", "初光苏醒",
     100, 4, 48, Mode::Lydian, {0, 4, 5, 3}, 4, 1, 0.0, DrumStyle::Backbeat, Kit::Electronic, BassStyle::Eighths, T::SynthBass,
     CompStyle::Pad, T::Pad, T::Pluck, true, T::Bell, 1, 104, 0.35f, 0.25f, Extra::None, false, 0.9},
    {"Jazz Take Two", "爵士·第二遍", "第二次即兴，才是真正的答案。", "BLUE ROOM", "第二次即兴",
     132, 4, 46, Mode::Major, {1, 4, 0, 5, 1, 4, 0, 0}, 8, 1, 0.16, DrumStyle::Swing, Kit::Jazz, BassStyle::Walking, T::Upright,
     CompStyle::JazzComp, T::EPiano, T::Vibes, false, T::Sine, 1, 112, 0.3f, 0.0f, Extra::None, true, 0.85},
    {"Dark Winds", "暗风", "风暴来临之前，先听低音的呼吸。", "STORM FRONT", "低音的呼吸",
     88, 4, 38, Mode::Minor, {0, 5, 2, 6}, 4, 1, 0.0, DrumStyle::Halftime, Kit::Electronic, BassStyle::Sub, T::Reese,
     CompStyle::Pad, T::Strings, T::Growl, false, T::Sine, 1, 110, 0.45f, 0.3f, Extra::Wind, false, 0.9},
    {"The Looming Battle", "迫近之战", "鼓声越沉，前线越近。", "IRON MARCH", "鼓声压境",
     112, 4, 43, Mode::HarmonicMinor, {0, 5, 6, 4}, 4, 1, 0.0, DrumStyle::War, Kit::War, BassStyle::Gallop, T::Pizz,
     CompStyle::Sustain, T::Strings, T::Brass, false, T::Sine, 1, 116, 0.4f, 0.0f, Extra::None, false, 0.92},
    {"Grassy World", "草原世界", "一阵 8-bit 的风吹过管弦乐的草原。", "GREEN MEADOW", "像素草原",
     128, 4, 43, Mode::Major, {0, 3, 4, 0, 5, 3, 1, 4}, 8, 1, 0.0, DrumStyle::Chip, Kit::Chip, BassStyle::Octaves, T::ChipBass,
     CompStyle::Sustain, T::Strings, T::Square, true, T::Pulse, 2, 108, 0.25f, 0.0f, Extra::None, false, 0.8},
    {"Fantasy Overture", "幻想序曲", "铜管托起天空，弦乐展开地图。", "SKY ATLAS", "展开地图",
     104, 4, 38, Mode::Major, {0, 4, 5, 3, 0, 3, 4, 4}, 8, 1, 0.0, DrumStyle::Orchestral, Kit::Orchestral, BassStyle::Roots, T::Pizz,
     CompStyle::Sustain, T::Strings, T::Brass, true, T::Harp, 1, 124, 0.3f, 0.0f, Extra::None, false, 0.95},
    {"Riverline", "河流线", "让吉他顺着河流穿过这一小节。", "RIVER DELTA", "顺流而下",
     96, 4, 40, Mode::Mixolydian, {0, 6, 3, 0}, 4, 1, 0.0, DrumStyle::Backbeat, Kit::Acoustic, BassStyle::Roots, T::Upright,
     CompStyle::Strum, T::Guitar, T::Guitar, false, T::Sine, 1, 118, 0.3f, 0.15f, Extra::None, false, 0.95},
    {"Mushroom Waltz", "蘑菇圆舞曲", "在发光的菌伞下，跳一支精巧的圆舞曲。", "GLOWCAP GROVE", "菌伞下的圆舞",
     162, 3, 41, Mode::Major, {0, 4, 4, 0, 3, 0, 4, 0}, 8, 1, 0.0, DrumStyle::Waltz, Kit::Folk, BassStyle::OomPah, T::Pizz,
     CompStyle::Waltz, T::Pizz, T::Bell, false, T::Sine, 1, 112, 0.35f, 0.0f, Extra::None, false, 0.8},
    {"Synth Wave", "合成波", "把黄昏折叠成一道发光的波形。", "DUSK BOULEVARD", "黄昏波形",
     104, 4, 42, Mode::Minor, {0, 5, 2, 6}, 4, 1, 0.0, DrumStyle::Backbeat, Kit::E808, BassStyle::Eighths, T::SynthBass,
     CompStyle::Pulse8, T::SuperSaw, T::Saw, true, T::Pluck, 2, 120, 0.4f, 0.3f, Extra::None, false, 0.9},
    {"Techno Geek", "科技极客", "用十六分音符写成的极客自我介绍。", "CIRCUIT YARD", "十六分自述",
     132, 4, 35, Mode::Phrygian, {0, 0, 1, 0}, 4, 1, 0.0, DrumStyle::FourFloor, Kit::Electronic, BassStyle::Acid, T::AcidBass,
     CompStyle::Stabs, T::Organ, T::Square, true, T::Blip, 3, 114, 0.25f, 0.2f, Extra::None, false, 0.7},
    {"Minstrel Dance", "吟游之舞", "一根拨动的琴弦，让整座小镇旋转起来。", "LANTERN TOWN", "琴弦旋舞",
     144, 4, 44, Mode::Dorian, {0, 6, 0, 3, 0, 6, 4, 0}, 8, 1, 0.0, DrumStyle::Folk, Kit::Folk, BassStyle::Pedal, T::Upright,
     CompStyle::Strum, T::Lute, T::Flute, true, T::Lute, 2, 112, 0.3f, 0.0f, Extra::None, false, 0.85},
    {"Silent Eclipse", "静默月蚀", "月蚀吞没声音，只留下呼吸与银色回声。", "UMBRA BASIN", "银色回声",
     76, 4, 39, Mode::Minor, {0, 3, 5, 4}, 4, 1, 0.0, DrumStyle::Halftime, Kit::Ambient, BassStyle::Sub, T::SubBass,
     CompStyle::Pad, T::Choir, T::Bell, true, T::Bell, 2, 120, 0.3f, 0.2f, Extra::Echo, false, 0.9},
    {"Techno Five", "科技五号", "五号脉冲单元上线，音轨开始旋转。", "PULSE ARRAY", "五拍脉冲",
     128, 5, 41, Mode::Minor, {0, 0, 5, 6}, 4, 1, 0.0, DrumStyle::Five, Kit::Electronic, BassStyle::Eighths, T::SynthBass,
     CompStyle::Stabs, T::SuperSaw, T::Pulse, true, T::Blip, 3, 116, 0.3f, 0.25f, Extra::None, false, 0.7},
    {"Synth City", "合成都市", "霓虹把整座城市调成同一个和弦。", "NEON DISTRICT", "同一个和弦",
     112, 4, 40, Mode::Dorian, {0, 3, 6, 4}, 4, 1, 0.0, DrumStyle::Backbeat, Kit::E808, BassStyle::Syncopated, T::SynthBass,
     CompStyle::Stabs, T::EPiano, T::Saw, true, T::Bell, 2, 122, 0.35f, 0.25f, Extra::None, true, 0.8},
    {"Akisey Dance", "阿基赛之舞", "四拍循环，让脚尖跟着节奏走。", "FOUR STEP PLAZA", "四拍循环",
     124, 4, 44, Mode::Minor, {0, 5, 3, 4}, 4, 1, 0.0, DrumStyle::FourFloor, Kit::E808, BassStyle::Octaves, T::SynthBass,
     CompStyle::Piano, T::Piano, T::Pluck, false, T::Sine, 2, 126, 0.35f, 0.2f, Extra::None, true, 0.8},
    {"Jazz Chromatic", "半音爵士", "半音像夜雨落下，侦探读懂了和弦。", "RAIN ALLEY", "夜雨和弦",
     104, 4, 39, Mode::Minor, {0, 3, 6, 4, 0, 5, 1, 4}, 8, 1, 0.17, DrumStyle::Swing, Kit::Jazz, BassStyle::Walking, T::Upright,
     CompStyle::JazzComp, T::Piano, T::Vibes, false, T::Sine, 2, 124, 0.2f, 0.0f, Extra::Rain, true, 0.85},
    {"Chip Rush", "芯片冲刺", "像素赛道亮起，下一帧就是终点。", "PIXEL CIRCUIT", "像素冲刺",
     164, 4, 48, Mode::Minor, {0, 5, 6, 4, 0, 5, 3, 4}, 8, 1, 0.0, DrumStyle::Chip, Kit::Chip, BassStyle::Octaves, T::ChipBass,
     CompStyle::Arpeggio, T::Pulse, T::Square, false, T::Pulse, 3, 118, 0.15f, 0.0f, Extra::None, false, 0.75},
    {"N-Dimensions", "N 维", "判定线只是第 N 维的影子。", "TESSERACT", "第 N 维的影子",
     140, 4, 42, Mode::Phrygian, {0, 1, 6, 0, 5, 1, 4, 0}, 8, 1, 0.0, DrumStyle::Breakbeat, Kit::Electronic, BassStyle::Arp, T::SynthBass,
     CompStyle::Arpeggio, T::Bell, T::Growl, true, T::Marimba, 3, 128, 0.35f, 0.3f, Extra::Glitch, false, 0.8},
    {"Abyssal Echo", "深渊回声", "在无光的海沟里，回声总比心跳慢半拍。", "HADAL TRENCH", "迟到的回声",
     120, 4, 37, Mode::Minor, {0, 0, 5, 6}, 4, 1, 0.0, DrumStyle::Dub, Kit::E808, BassStyle::Sub, T::SubBass,
     CompStyle::Stabs, T::Organ, T::Pluck, true, T::Bell, 2, 130, 0.5f, 0.5f, Extra::Echo, false, 0.8},
    // Its shuffle swings on triplets, the grid its climax's hat rolls run on.
    {"Broken Frequency", "破碎频率", "在杂音里，仍有一颗心跳在打拍子。", "DEAD AIR", "杂音里的心跳",
     92, 4, 41, Mode::Dorian, {0, 3, 1, 4}, 4, 1, 1.0 / 6.0, DrumStyle::Lofi, Kit::Acoustic, BassStyle::Syncopated, T::Upright,
     CompStyle::Piano, T::EPiano, T::EPiano, false, T::Sine, 3, 124, 0.3f, 0.2f, Extra::Static, true, 0.85},
    {"Glass Horizon", "玻璃地平线", "每一次触碰，玻璃地平线都会折射。", "PRISM COAST", "折射地平线",
     150, 4, 45, Mode::Major, {3, 4, 5, 0}, 4, 1, 0.0, DrumStyle::Trap, Kit::E808, BassStyle::Syncopated, T::SubBass,
     CompStyle::Stabs, T::Bell, T::Pluck, true, T::Marimba, 3, 132, 0.25f, 0.15f, Extra::None, false, 0.7},
    {"Neon Velocity", "霓虹速度", "霓虹把夜色切成碎片，速度没有上限。", "HYPERLANE", "速度无上限",
     174, 4, 46, Mode::Minor, {0, 5, 2, 6}, 4, 1, 0.0, DrumStyle::Breakbeat, Kit::Electronic, BassStyle::Sub, T::Reese,
     CompStyle::Pad, T::Pad, T::Saw, true, T::Pluck, 3, 136, 0.35f, 0.25f, Extra::None, false, 0.85},
    {"Solar Tempest", "太阳风暴", "日冕风暴来袭，鼓点在你面前燃起。", "CORONA RIM", "日冕风暴",
     150, 4, 38, Mode::HarmonicMinor, {0, 5, 3, 4}, 4, 1, 0.0, DrumStyle::War, Kit::War, BassStyle::Gallop, T::Pizz,
     CompStyle::Sustain, T::Strings, T::Brass, true, T::Harp, 3, 138, 0.4f, 0.15f, Extra::None, false, 0.9},
    {"Quantum Bloom", "量子绽放", "量子之花在拍与拍之间绽放，观测即演奏。", "SUPERPOSITION", "拍间绽放",
     160, 4, 47, Mode::Lydian, {0, 1, 5, 4}, 4, 1, 0.0, DrumStyle::FourFloor, Kit::Electronic, BassStyle::Arp, T::AcidBass,
     CompStyle::Arpeggio, T::Bell, T::Pulse, true, T::Marimba, 3, 140, 0.35f, 0.3f, Extra::Glitch, false, 0.75},
    {"Quorvale Zenith", "奎尔维尔之巅", "在极冠之上，每一个扇区同声共鸣。", "POLAR CROWN", "同声共鸣",
     180, 4, 37, Mode::Minor, {0, 5, 2, 6, 0, 5, 3, 4}, 8, 1, 0.0, DrumStyle::FourFloor, Kit::Electronic, BassStyle::Octaves, T::AcidBass,
     CompStyle::Pulse8, T::Saw, T::SuperSaw, true, T::Blip, 3, 146, 0.4f, 0.25f, Extra::None, false, 0.85},
};
// clang-format on

}  // namespace

// ROWS takes its length from its initialiser, so a forgotten row stops the build here instead of
// making song_styles() read past the table, and a surplus row can't be dropped silently. Two
// swapped rows still pass: each song would then carry the other's id.
static_assert(std::size(ROWS) == SONG_ORDER.size(), "one style for each song of the catalogue");

// The span views a function-local static, so it stays valid until the program ends and callers may
// keep it, or pointers into it. Repeated calls return the same storage and the elements are const.
std::span<const SongStyle> song_styles() {
    // The lambda runs once, on the first call, and the language makes that initialisation
    // thread-safe. Filling the array inside it lets the finished list be const although it is
    // assembled in a loop.
    static const std::array<SongStyle, SONG_ORDER.size()> styles = [] {
        std::array<SongStyle, SONG_ORDER.size()> out{};
        for (size_t i = 0; i < out.size(); ++i) {
            // Rows that list four chords leave the other four entries of progression at zero, and
            // zero is also a valid degree, the tonic. Readers must therefore stop at prog_len: the
            // first row holds {0, 4, 5, 3, 0, 0, 0, 0} with prog_len 4.
            out[i] = ROWS[i];
            // This has to follow the row copy, which would otherwise overwrite the id with the
            // null default that each row carries. Only the pointer is stored, so the id's
            // characters must outlive the list.
            out[i].id = SONG_ORDER[i].data();  // the table's ids are literals, so NUL-terminated
        }
        return out;
    }();
    return styles;
}

// A plain table lookup without a range check: index must be a catalogue position from 0 to 24.
// Unlike song_tier(), which gives an answer for any int, this function has no fallback.
Family song_family(int index) {
    using F = Family;
    // Listed in catalogue order, seven to a line, so the second line starts at index 7 and the
    // third at index 14. Index 15, for example, is the second entry of the third line, Jazz, which
    // matches the swing row "Jazz Chromatic".
    static const F FAMILIES[] = {
        F::Synthwave, F::Jazz,       F::BassMusic, F::Orchestral, F::Chip,    F::Orchestral, F::Acoustic,
        F::Acoustic,  F::Synthwave,  F::Club,      F::Acoustic,   F::Ambient, F::Club,       F::Synthwave,
        F::Club,      F::Jazz,       F::Chip,      F::BassMusic,  F::Ambient, F::Lofi,       F::BassMusic,
        F::BassMusic, F::Orchestral, F::Club,      F::Club,
    };
    // ROWS is already tied to SONG_ORDER, so comparing with it ties this list to the catalogue as
    // well.
    static_assert(std::size(FAMILIES) == std::size(ROWS));
    return FAMILIES[index];
}

// The tiers are consecutive runs of the catalogue, tested from the lowest limit up, so each test
// only needs an upper bound. Indices 0 to 4 give 0, 5 to 11 give 1, 12 to 18 give 2 and 19 to 24
// give 3. A song inserted in the middle pushes later songs across these limits, which then have to
// be moved by hand.
int song_tier(int index) {
    if (index < 5) return 0;
    if (index < 12) return 1;
    if (index < 19) return 2;
    return 3;
}

}  // namespace qv::assetgen
