// Checks the generated sound effects, textures, splash video, licence list and the copied fonts.
#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <stb_image.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "media_files.h"
#include "tools/assetgen/ogg_vorbis.h"

namespace qv::assetgen {
namespace {

// Opens the generated sound effects, textures, icons, splash video, fonts and licence list with
// the decoders for their formats and checks what comes out. The tests share no state but the skip
// in SetUp, which takes one sound effect as the sign that the resources exist. Most of the code is
// the splash video test, which first sorts the file's Ogg pages into a Theora and a Vorbis stream,
// then decodes the picture frame by frame, and judges the collected brightness only after the last
// frame.
class MediaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(RES + "/assets/sfx/hit_perfect.ogg"))
            GTEST_SKIP() << "resources not generated";
    }
};

TEST_F(MediaTest, SoundEffectsAreShortCleanAndPresent) {
    struct Case {
        const char* name;
        double max_seconds;
    };
    const Case cases[] = {{"hit_perfect", 0.3}, {"hit_great", 0.3}, {"hit_good", 0.3},    {"hit_drag", 0.3},
                          {"hit_flick", 0.3},   {"hit_hold", 0.3},  {"hit_pulse", 0.3},   {"hit_trace", 0.3},
                          {"miss", 0.5},        {"combo", 1.0},     {"combo_break", 1.0}, {"start", 2.0},
                          {"ui_click", 0.2}};
    for (const Case& c : cases) {
        const DecodedAudio a = decode_vorbis_file(RES + "/assets/sfx/" + c.name + ".ogg");
        // Has to stop the test here, because the length is divided by the rate.
        ASSERT_GT(a.rate, 0) << c.name;
        const double seconds = static_cast<double>(a.mono.size()) / a.rate;
        EXPECT_GT(seconds, 0.03) << c.name;
        EXPECT_LE(seconds, c.max_seconds) << c.name;
        // The peak must stay under full scale, yet be high enough for the effect to be heard.
        EXPECT_LT(a.peak, 1.0f) << c.name;
        EXPECT_GT(a.peak, 0.2f) << c.name;
    }
    const std::string wav = read_file(RES + "/assets/audio/hit.wav");
    // The usual WAV header takes 44 bytes, so a larger file holds samples too. The marks checked
    // below stand at bytes 0 and 8, with the size field between them.
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 4), "WAVE");
}

TEST_F(MediaTest, TexturesHaveTheirSizes) {
    struct Case {
        std::string path;
        int w, h;
    };
    std::vector<Case> cases = {
        {"sprites/judgment/line_cyan.png", 1600, 48},
        {"sprites/judgment/halo_magenta.png", 256, 256},
        {"sprites/notes/nocra_fire_circles.png", 1600, 1600},
        {"sprites/notes/nocra_circleflame_yellow.png", 480, 672},
        {"sprites/notes/trace_flame.png", 128, 128},
        {"sprites/icons/vennic_medal.png", 128, 128},
        {"textures/nocra_noise_texture_noise512.png", 512, 512},
        {"icons/studio_logo.png", 512, 512},
        {"particles/drovan_base/light_02.png", 128, 128},
        {"sprites/glass/panel_lg.png", 512, 384},
    };
    for (const char* icon :
         {"gears", "metronome", "stopwatch", "falling-star", "ufo", "speaker", "boombox", "death-star",
          "ring", "circle", "clockwork", "medal", "laurels", "musical-notes", "podium", "headphones"})
        cases.push_back({std::string("sprites/icons/ostravine_") + icon + ".png", 128, 128});
    for (const Case& c : cases) {
        int w = 0, h = 0, comp = 0;
        // Reads only the image header, without decoding pixels. comp is the channel count stored
        // in the file, so 4 means that it carries an alpha channel.
        ASSERT_TRUE(stbi_info((RES + "/assets/" + c.path).c_str(), &w, &h, &comp)) << c.path;
        EXPECT_EQ(w, c.w) << c.path;
        EXPECT_EQ(h, c.h) << c.path;
        EXPECT_EQ(comp, 4) << c.path;
    }
}

TEST_F(MediaTest, IconsAreWhiteOnTransparent) {
    int w = 0, h = 0, comp = 0;
    unsigned char* px =
        stbi_load((RES + "/assets/sprites/icons/ostravine_ring.png").c_str(), &w, &h, &comp, 4);
    ASSERT_NE(px, nullptr);
    int opaque = 0, clear = 0, coloured = 0;
    for (int i = 0; i < w * h; ++i) {
        const unsigned char* p = px + i * 4;
        if (p[3] == 255) ++opaque;
        if (p[3] == 0) ++clear;
        // Only pixels that show at all are judged, as the colour under full transparency is never
        // seen. Values from 250 up pass as white, which leaves room for rounding at soft edges.
        if (p[3] > 0 && (p[0] < 250 || p[1] < 250 || p[2] < 250)) ++coloured;
    }
    stbi_image_free(px);
    EXPECT_GT(opaque, 500);
    EXPECT_GT(clear, 5000);
    EXPECT_EQ(coloured, 0);
}

TEST_F(MediaTest, SplashVideoIsTheora420WithVorbis) {
    const std::string data = read_file(RES + "/assets/video/studio_intro");
    ASSERT_FALSE(data.empty());
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole file goes into the sync buffer at once, so the page loop never has to feed in more
    // data and ends when no further page comes out.
    char* buf = ogg_sync_buffer(&sync, static_cast<long>(data.size()));
    std::copy(data.begin(), data.end(), buf);
    ogg_sync_wrote(&sync, static_cast<long>(data.size()));
    th_info info;
    th_info_init(&info);
    th_comment comment;
    th_comment_init(&comment);
    th_setup_info* setup = nullptr;
    ogg_stream_state theora{}, vorbis{};
    int theora_serial = -1, vorbis_serial = -1, headers = 0, frames = 0, audio_packets = 0;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        const int serial = ogg_page_serialno(&page);
        // Each stream in an Ogg file opens with a page marked as its beginning. Its first packet
        // tells the codec, so the page goes into a trial stream to be looked at.
        if (ogg_page_bos(&page)) {
            ogg_stream_state probe;
            ogg_stream_init(&probe, serial);
            ogg_stream_pagein(&probe, &page);
            ogg_packet op;
            // Peeking leaves the packet in the stream. The decoding loop below still needs it as
            // the first of the three Theora headers.
            ogg_stream_packetpeek(&probe, &op);
            // A Theora identification header begins with the byte 0x80 and the six letters of the
            // name, so at least seven bytes must be there before they are compared.
            if (op.bytes > 7 && op.packet[0] == 0x80 &&
                std::string(reinterpret_cast<char*>(op.packet) + 1, 6) == "theora") {
                theora_serial = serial;
                // The struct copy takes over the buffers that probe points to. That is why probe
                // itself is not cleared; the copies are, at the end of the test.
                theora = probe;
            } else {
                vorbis_serial = serial;
                vorbis = probe;
            }
            // The page already went into the stream through probe, and adding it again below would
            // feed it in twice.
            continue;
        }
        if (serial == theora_serial) ogg_stream_pagein(&theora, &page);
        if (serial == vorbis_serial) ogg_stream_pagein(&vorbis, &page);
    }
    ASSERT_GE(theora_serial, 0);
    ASSERT_GE(vorbis_serial, 0);
    ogg_packet op;
    th_dec_ctx* dec = nullptr;
    double last_time = 0.0;
    // Brightest luma of the studio name's band (70 % down, middle third) and of the mark's area, per frame.
    std::vector<int> name_luma, mark_luma;
    while (ogg_stream_packetout(&theora, &op) == 1) {
        // Theora puts three header packets before the first frame. The decoder can only be
        // allocated after the third, when info and setup are filled.
        if (headers < 3) {
            ASSERT_GT(th_decode_headerin(&info, &comment, &setup, &op), 0);
            if (++headers == 3) dec = th_decode_alloc(&info, setup);
            continue;
        }
        ++frames;
        ASSERT_NE(dec, nullptr);
        ogg_int64_t granule = 0;
        if (th_decode_packetin(dec, &op, &granule) < 0) continue;
        last_time = std::max(last_time, th_granule_time(dec, granule));
        th_ycbcr_buffer ycc;
        th_decode_ycbcr_out(dec, ycc);
        // Returns the highest luma in the middle third of the rows between two fractions of the
        // height; in a plane of 100 rows, 0.2 to 0.5 covers rows 20 to 49. Rows are stepped by
        // stride, which may differ from the width.
        auto brightest = [&](double y0, double y1) {
            int best = 0;
            for (int y = static_cast<int>(ycc[0].height * y0); y < static_cast<int>(ycc[0].height * y1); ++y)
                for (int x = ycc[0].width / 3; x < ycc[0].width * 2 / 3; ++x)
                    best = std::max<int>(best, ycc[0].data[static_cast<size_t>(y) * ycc[0].stride + x]);
            return best;
        };
        name_luma.push_back(brightest(0.64, 0.76));
        mark_luma.push_back(brightest(0.2, 0.5));
    }
    if (dec) th_decode_free(dec);
    // The picture lasts as long as the container and the sound: the mark and the studio name
    // stand in the frames of the last second, not only in the first 2.6 s.
    EXPECT_GE(last_time, 3.9);
    // Also keeps the indices below in range: with 110 frames the loop starts at frame 80. With 120
    // it looks at frames 90 to 109 and leaves out the last ten.
    ASSERT_GE(frames, 110);
    for (int f = frames - 30; f < frames - 10; ++f) {
        EXPECT_GT(mark_luma[f], 150) << "frame " << f;
        EXPECT_GT(name_luma[f], 150) << "frame " << f << ": no studio name";
    }
    EXPECT_LT(name_luma[5], 60) << "the name fades in after the mark";
    while (ogg_stream_packetout(&vorbis, &op) == 1) ++audio_packets;
    EXPECT_EQ(info.pixel_fmt, TH_PF_420);
    // Uses the visible picture size, as the coded frame is padded to multiples of 16.
    EXPECT_NEAR(static_cast<double>(info.pic_width) / info.pic_height, 1.75, 0.01);
    // The frame rate is a fraction, so the length is frames divided by numerator times
    // denominator: 120 frames at 30/1 last 4 s. The cast comes first to avoid an integer division.
    EXPECT_GE(frames / static_cast<double>(info.fps_numerator) * info.fps_denominator, 3.0);
    // The three Vorbis header packets are in this count, so more than ten means that sound data
    // follows them.
    EXPECT_GT(audio_packets, 10);
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    ogg_stream_clear(&theora);
    ogg_stream_clear(&vorbis);
    ogg_sync_clear(&sync);
}

TEST_F(MediaTest, FontsAreCopiedUnchangedAndLicencesListed) {
    for (const char* f : {"Rajdhani-Regular.ttf", "Audiowide-Regular.ttf", "Exo2.ttf",
                          "ChakraPetch-Regular.ttf", "Michroma-Regular.ttf"}) {
        const std::string built = read_file(RES + "/assets/fonts/" + f);
        // Without a lower bound on the size, two empty strings would pass the comparison below as
        // equal.
        EXPECT_GT(built.size(), 40000u) << f;
        EXPECT_EQ(built, read_file(std::string(QV_SOURCE_DIR) + "/assets/fonts/" + f)) << f;
    }
    const std::string licences = read_file(RES + "/THIRD_PARTY_LICENSES.md");
    for (const char* needle : {"SIL Open Font License 1.1", "quorvale_zenith", "studio_intro", "CC0"})
        EXPECT_NE(licences.find(needle), std::string::npos) << needle;
}

}  // namespace
}  // namespace qv::assetgen
