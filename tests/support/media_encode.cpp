/*
 * Encodes test sound and video into byte vectors through libvorbis, libtheora and libogg, and
 * writes WAV headers by hand. Samples or planes go into an encoder, which hands out packets; an
 * Ogg stream gathers the packets into pages, and append_page copies each page to the output.
 * VorbisWriter does this for sound, both on its own and as the second track of a Theora clip.
 * Headers must be flushed before any data, and at the end the pages still held back must be
 * flushed too.
 */
#include "support/media_encode.h"

#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>

namespace qv::test {
namespace {

// The page points into the stream's own buffers, which the next call on that stream may reuse, so
// its bytes are copied at once.
void append_page(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// One Vorbis track: construct, flush_headers(), write() as often as needed, then write() with zero
// frames. vd points to vi and vb to vd, so an object must stay where it was built.
struct VorbisWriter {
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state os;
    int channels;

    VorbisWriter(int ch, int rate, float quality, int serial) : channels(ch) {
        vorbis_info_init(&vi);
        vorbis_encode_init_vbr(&vi, ch, rate, quality);
        vorbis_comment_init(&vc);
        vorbis_analysis_init(&vd, &vi);
        vorbis_block_init(&vd, &vb);
        ogg_stream_init(&os, serial);
        ogg_packet h[3];
        vorbis_analysis_headerout(&vd, &vc, &h[0], &h[1], &h[2]);
        // The three headers are only queued here; the caller decides when their pages go out,
        // which lets a clip put another track's pages between them.
        for (auto& p : h) ogg_stream_packetin(&os, &p);
    }
    ~VorbisWriter() {
        ogg_stream_clear(&os);
        vorbis_block_clear(&vb);
        vorbis_dsp_clear(&vd);
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
    }
    // Flushing forces out part-filled pages, so the first sound packet starts on a fresh page, as
    // Ogg Vorbis requires.
    void flush_headers(std::vector<uint8_t>& out) {
        ogg_page page;
        while (ogg_stream_flush(&os, &page)) append_page(out, page);
    }
    // frames == 0 marks the end of the stream.
    void write(const float* interleaved, int frames, std::vector<uint8_t>& out) {
        if (frames > 0) {
            float** buf = vorbis_analysis_buffer(&vd, frames);
            for (int i = 0; i < frames; ++i)
                for (int c = 0; c < channels; ++c) buf[c][i] = interleaved[i * channels + c];
        }
        vorbis_analysis_wrote(&vd, frames);
        ogg_packet packet;
        ogg_page page;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) append_page(out, page);
            }
        }
        // pageout holds back a part-filled page, so whatever is left is forced out at the end.
        if (frames == 0)
            while (ogg_stream_flush(&os, &page)) append_page(out, page);
    }
};

}  // namespace

std::vector<uint8_t> encode_vorbis(const std::vector<float>& interleaved, int channels, int rate,
                                   float quality) {
    std::vector<uint8_t> out;
    VorbisWriter w(channels, rate, quality, 1234);
    w.flush_headers(out);
    const int frames = static_cast<int>(interleaved.size()) / channels;
    // 2500 frames go in as 1024, 1024 and 452; empty input skips the loop and goes straight to the
    // end mark.
    for (int at = 0; at < frames; at += 1024)
        w.write(interleaved.data() + static_cast<size_t>(at) * channels, std::min(1024, frames - at), out);
    w.write(nullptr, 0, out);
    return out;
}

std::vector<uint8_t> make_wav(int format_tag, int channels, int rate, int bits,
                              const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // Counts everything after this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data chunk's
    // header, then the samples, so 100 bytes of data give 136.
    u32(static_cast<uint32_t>(36 + data.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(static_cast<uint16_t>(format_tag));
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame: 48000 Hz stereo at 16 bits gives 192000 and 4.
    u32(static_cast<uint32_t>(rate * channels * bits / 8));
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(static_cast<uint16_t>(bits));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

namespace {
// Fills frame f's planes (padded frame size fw x fh; chroma fw/2 x fh/2, rows tightly packed).
using PlaneFill = std::function<void(int f, int fw, int fh, uint8_t* y, uint8_t* cb, uint8_t* cr)>;

std::vector<uint8_t> encode_theora_with(int width, int height, int fps, int frames, int audio_rate,
                                        const PlaneFill& fill) {
    std::vector<uint8_t> out;
    th_info ti;
    th_info_init(&ti);
    // Theora codes whole 16x16 blocks, so the frame is rounded up and the picture keeps the true
    // size: a width of 100 gives 112, and 64 stays 64.
    ti.frame_width = static_cast<ogg_uint32_t>((width + 15) & ~15);
    ti.frame_height = static_cast<ogg_uint32_t>((height + 15) & ~15);
    ti.pic_width = static_cast<ogg_uint32_t>(width);
    ti.pic_height = static_cast<ogg_uint32_t>(height);
    ti.pic_x = 0;
    ti.pic_y = 0;
    ti.fps_numerator = static_cast<ogg_uint32_t>(fps);
    ti.fps_denominator = 1;
    ti.aspect_numerator = 1;
    ti.aspect_denominator = 1;
    ti.colorspace = TH_CS_UNSPECIFIED;
    ti.pixel_fmt = TH_PF_420;
    ti.quality = 48;
    ti.target_bitrate = 0;
    th_enc_ctx* enc = th_encode_alloc(&ti);
    th_info_clear(&ti);
    ogg_stream_state os;
    ogg_stream_init(&os, 5678);
    th_comment tc;
    th_comment_init(&tc);
    ogg_packet packet;
    ogg_page page;
    // The Theora BOS page must come first, then the Vorbis BOS page, then the remaining headers.
    bool first = true;
    std::vector<uint8_t> rest;
    while (th_encode_flushheader(enc, &tc, &packet) > 0) {
        ogg_stream_packetin(&os, &packet);
        // Flushing after the first header puts it on a page of its own; the others wait in the
        // stream until the sound track's first page is out.
        if (first) {
            while (ogg_stream_flush(&os, &page)) append_page(out, page);
            first = false;
        }
    }
    std::unique_ptr<VorbisWriter> audio;
    if (audio_rate > 0) {
        audio = std::make_unique<VorbisWriter>(2, audio_rate, 0.3f, 9012);
        // Vorbis BOS (identification) page alone, then its other headers after the Theora ones.
        ogg_stream_flush(&audio->os, &page);
        append_page(out, page);
    }
    while (ogg_stream_flush(&os, &page)) append_page(out, page);
    if (audio) audio->flush_headers(out);

    const int fw = (width + 15) & ~15, fh = (height + 15) & ~15;
    std::vector<uint8_t> y(static_cast<size_t>(fw) * fh), cb(static_cast<size_t>(fw / 2) * (fh / 2)),
        cr(static_cast<size_t>(fw / 2) * (fh / 2));
    std::vector<float> pcm;
    // Rounded down: 48000 Hz at 25 fps gives 1920 samples a frame, and sound and picture last
    // equally long only when fps divides the rate.
    const int audio_per_frame = audio_rate > 0 ? audio_rate / fps : 0;
    long audio_done = 0;
    for (int f = 0; f < frames; ++f) {
        fill(f, fw, fh, y.data(), cb.data(), cr.data());
        th_ycbcr_buffer buf;
        buf[0] = {fw, fh, fw, y.data()};
        buf[1] = {fw / 2, fh / 2, fw / 2, cb.data()};
        buf[2] = {fw / 2, fh / 2, fw / 2, cr.data()};
        th_encode_ycbcr_in(enc, buf);
        // The last-frame flag makes the encoder mark the end of the stream in its final packet.
        while (th_encode_packetout(enc, f == frames - 1, &packet) > 0) {
            ogg_stream_packetin(&os, &packet);
            while (ogg_stream_pageout(&os, &page)) append_page(out, page);
        }
        if (audio) {
            pcm.resize(static_cast<size_t>(audio_per_frame) * 2);
            for (int i = 0; i < audio_per_frame; ++i) {
                // audio_done carries the phase across frames: with 1920 samples a frame, frame 1
                // starts at sample 1920, so the 440 Hz tone has no jump.
                const float v =
                    0.3f * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f *
                                    static_cast<float>(audio_done + i) / static_cast<float>(audio_rate));
                pcm[2 * i] = pcm[2 * i + 1] = v;
            }
            audio_done += audio_per_frame;
            audio->write(pcm.data(), audio_per_frame, out);
        }
    }
    while (ogg_stream_flush(&os, &page)) append_page(out, page);
    if (audio) audio->write(nullptr, 0, out);
    ogg_stream_clear(&os);
    th_comment_clear(&tc);
    th_encode_free(enc);
    return out;
}
}  // namespace

std::vector<uint8_t> encode_theora(int width, int height, int fps, int frames, int audio_rate) {
    return encode_theora_with(width, height, fps, frames, audio_rate,
                              [](int f, int fw, int fh, uint8_t* y, uint8_t* cb, uint8_t* cr) {
                                  // Luma runs from 16 to 232 in steps of 4 and repeats every 55
                                  // columns. Column 10 of frame 0 and column 9 of frame 1 both
                                  // hold 56, so the ramp moves left.
                                  for (int r = 0; r < fh; ++r)
                                      for (int c = 0; c < fw; ++c)
                                          y[static_cast<size_t>(r) * fw + c] =
                                              static_cast<uint8_t>(16 + ((c + f) * 4) % 220);
                                  const size_t chroma = static_cast<size_t>(fw / 2) * (fh / 2);
                                  std::memset(cb, 90, chroma);
                                  std::memset(cr, 200, chroma);
                              });
}

std::vector<uint8_t> encode_theora_solid(int width, int height, int fps, const std::vector<YCbCr>& colours) {
    // Capturing colours by reference works because fill is called only before encode_theora_with
    // returns, and f stays below colours.size().
    return encode_theora_with(width, height, fps, static_cast<int>(colours.size()), 0,
                              [&colours](int f, int fw, int fh, uint8_t* y, uint8_t* cb, uint8_t* cr) {
                                  const YCbCr c = colours[static_cast<size_t>(f)];
                                  const size_t chroma = static_cast<size_t>(fw / 2) * (fh / 2);
                                  std::memset(y, c.y, static_cast<size_t>(fw) * fh);
                                  std::memset(cb, c.cb, chroma);
                                  std::memset(cr, c.cr, chroma);
                              });
}

}  // namespace qv::test
