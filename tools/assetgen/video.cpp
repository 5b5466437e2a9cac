/*
 * Builds a short studio intro clip in memory and writes it out as an Ogg file with a Theora
 * picture and a Vorbis sound track. Helpers paint each frame and synthesize the sound from
 * formulas, and make_studio_intro feeds both to the encoders. Both encoders hand back Ogg pages,
 * which are copied with a time and a stream index, sorted by time and joined behind the headers.
 * Picture and sound share the frame constants, so changing the length there changes both.
 */
#include "tools/assetgen/video.h"

#include <theora/theoraenc.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/text/font_file.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/text_shaper.h"
#include "tools/assetgen/dsp.h"
#include "tools/assetgen/file_util.h"
#include "tools/assetgen/image.h"
#include "tools/assetgen/textures.h"

namespace qv::assetgen {
namespace {

// Theora needs a coded frame whose sides are multiples of 16; 1120 = 70 * 16 and 640 = 40 * 16.
// Another size would need a padded frame with a smaller picture area inside it.
constexpr int W = 1120, H = 640, FPS = 30, FRAMES = 120;  // 1.75:1, 4 s
constexpr double SECONDS = static_cast<double>(FRAMES) / FPS;

// A finished Ogg page waiting to be interleaved. Stream is 0 for video and 1 for audio and also
// indexes last_time in make_studio_intro. Time is in seconds and can be negative until that
// function fills it in.
struct Page {
    double time;
    int stream;
    std::vector<uint8_t> bytes;
};

// Copies header and body because an ogg_page only points into buffers owned by its stream state,
// which later calls on that stream may reuse.
Page to_page(const ogg_page& p, double time, int stream) {
    Page out{time, stream, {}};
    out.bytes.insert(out.bytes.end(), p.header, p.header + p.header_len);
    out.bytes.insert(out.bytes.end(), p.body, p.body + p.body_len);
    return out;
}

// The 512 px size is also built into render_frame, as 512.0, 256.0 and 511; change them together.
Image studio_mark() {
    Image img(512, 512);
    draw_studio_mark(img);
    return img;
}

constexpr const char* STUDIO_NAME = "Tessarine Studio";

// The studio's name set in the display face, as coverage over the whole frame, centred at 70 %
// of the height. Empty (all zero) when the font cannot be read.
std::vector<float> wordmark(const std::string& font_path) {
    std::vector<float> cover(static_cast<size_t>(W) * H, 0.0f);
    auto font = FontFile::load(std::make_shared<FontLibrary>(), font_path);
    if (!font) return cover;
    constexpr float SIZE = 40.0f, TRACKING = 9.0f;
    ShapedText line;
    TextShaper shaper;
    shaper.shape(*font, STUDIO_NAME, SIZE, line);
    // Tracking goes between glyphs, so n glyphs get n - 1 gaps: 16 glyphs add 15 * 9 = 135 px to
    // the shaped width.
    const float width = line.width + TRACKING * (line.glyphs.size() - 1);
    GlyphAtlas atlas(1024);
    FontSettings settings;
    settings.oversampling = 2.0f;
    // The baseline sits at 448 + 14 = 462 px, lowered by 0.35 of the size so that the letters, not
    // their baseline, centre on the 70 % line.
    const float x0 = (W - width) * 0.5f, baseline = H * 0.70f + SIZE * 0.35f;
    for (size_t i = 0; i < line.glyphs.size(); ++i) {
        const ShapedGlyph& g = line.glyphs[i];
        if (!g.face) continue;
        const GlyphSlot& slot = atlas.glyph(*g.face, g.glyph, SIZE, settings);
        // A glyph with no atlas page is skipped but still takes up its tracking, because the
        // offset is computed from i.
        if (slot.page < 0) continue;
        const AtlasPage& page = atlas.pages()[slot.page];
        const float gx = x0 + g.x + g.x_offset + TRACKING * i + slot.offset.x,
                    gy = baseline + g.y_offset + slot.offset.y;
        // Atlas texels per frame pixel, about 2 with the oversampling above. The max keeps an
        // empty slot from dividing by zero.
        const float sx = slot.source.size.x / std::max(slot.size.x, 1.0f),
                    sy = slot.source.size.y / std::max(slot.size.y, 1.0f);
        for (int y = static_cast<int>(gy); y < static_cast<int>(gy + slot.size.y) + 1 && y < H; ++y)
            for (int x = static_cast<int>(gx); x < static_cast<int>(gx + slot.size.x) + 1 && x < W; ++x) {
                if (x < 0 || y < 0) continue;
                // Box-filter the oversampled glyph down to one frame pixel.
                float sum = 0.0f;
                int count = 0;
                // Both offsets take the values 0.25 and 0.75, giving four samples per frame pixel.
                for (float v = 0.25f; v < 1.0f; v += 0.5f)
                    for (float u = 0.25f; u < 1.0f; u += 0.5f) {
                        const int px = static_cast<int>(slot.source.position.x + (x + u - gx) * sx);
                        const int py = static_cast<int>(slot.source.position.y + (y + v - gy) * sy);
                        // Counted before the bounds test, so samples outside the glyph weigh in as
                        // zero and soften its edge: two fully covered samples out of four give
                        // 0.5.
                        ++count;
                        if (px < slot.source.position.x || py < slot.source.position.y ||
                            px >= slot.source.position.x + slot.source.size.x ||
                            py >= slot.source.position.y + slot.source.size.y)
                            continue;
                        sum += page.coverage(px, py) / 255.0f;
                    }
                float& c = cover[static_cast<size_t>(y) * W + x];
                // Taking the maximum rather than the sum keeps coverage at or below 1 where
                // neighbouring glyph boxes overlap.
                c = std::max(c, sum / count);
            }
    }
    return cover;
}

// One frame as RGB floats: a dark gradient, a soft halo, the mark easing from below into place and
// the studio's name fading in under it; the halo keeps breathing until the last frame, and the
// whole picture dims with the sound over the last 0.3 s.
void render_frame(int frame, const Image& mark, const std::vector<float>& name, std::vector<float>& rgb) {
    const double t = static_cast<double>(frame) / FPS;
    const double u = std::clamp(t / 2.6, 0.0, 1.0);
    // Cubic ease-out, fast at first and at rest by 2.6 s: at 1.3 s u is 0.5 and ease is already
    // 0.875.
    const double ease = 1.0 - std::pow(1.0 - u, 3.0);
    const double fade_out = std::clamp((SECONDS - t) / 0.3, 0.0, 1.0);
    // Fades in over the first second. The closing fade takes the mark and halo towards a quarter
    // of their strength, while the name heads for zero; the background gradient is not scaled.
    const double alpha = std::clamp(t / 1.0, 0.0, 1.0) * (0.25 + 0.75 * fade_out);
    const double name_alpha = std::clamp((t - 1.5) / 0.8, 0.0, 1.0) * fade_out;
    // The max holds the sine at zero until 2 s, so the breathing starts from exactly 1.0 without a
    // jump and then swings between 0.75 and 1.25.
    const double breath = 1.0 + 0.25 * std::sin(TAU * std::max(0.0, t - 2.0) / 2.4);
    const double cy = H * (0.52 - 0.16 * ease);  // settles at 36 % of the height, above the name
    const double cx = W * 0.5;
    // Shrinks from 230.4 px to 192 px as the mark settles; the breathing alters that by at most
    // 0.3 %.
    const double size = H * (0.30 + 0.06 * (1.0 - ease)) * (1.0 + 0.012 * (breath - 1.0));
    const double scale = 512.0 / size;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double g = 0.02 + 0.03 * (1.0 - static_cast<double>(y) / H);
            double r = g * 0.6, gg = g * 0.8, b = g * 1.4;
            const double dh = std::hypot(x - cx, y - cy) / (H * 0.5);
            const double halo = alpha * 0.22 * breath * std::exp(-dh * dh * 3.0);
            r += halo * 0.0, gg += halo * 0.9, b += halo * 0.8;
            // Maps the frame pixel back onto the mark's canvas, so each output pixel is sampled
            // once and no holes appear at any scale.
            const double mx = (x - cx) * scale + 256.0, my = (y - cy) * scale + 256.0;
            // The 511 limit keeps ix + 1 and iy + 1 inside the canvas for the bilinear lookup.
            if (mx >= 0 && my >= 0 && mx < 511 && my < 511) {
                const int ix = static_cast<int>(mx), iy = static_cast<int>(my);
                const float fx = static_cast<float>(mx - ix), fy = static_cast<float>(my - iy);
                // Only reads may go through m: the caller's image is declared const, so writing to
                // it would be undefined behaviour.
                Image& m = const_cast<Image&>(mark);
                auto lerp = [&](auto get) {
                    return (get(m.at(ix, iy)) * (1 - fx) + get(m.at(ix + 1, iy)) * fx) * (1 - fy) +
                           (get(m.at(ix, iy + 1)) * (1 - fx) + get(m.at(ix + 1, iy + 1)) * fx) * fy;
                };
                const float a = lerp([](const Rgba& p) { return p.a; }) * static_cast<float>(alpha);
                // Colour is multiplied by alpha before interpolating, so the colour of transparent
                // pixels doesn't bleed into the edges. That is why the blend below adds pr, pg and
                // pb without multiplying by a again.
                const float pr = lerp([](const Rgba& p) { return p.r * p.a; }) * static_cast<float>(alpha);
                const float pg = lerp([](const Rgba& p) { return p.g * p.a; }) * static_cast<float>(alpha);
                const float pb = lerp([](const Rgba& p) { return p.b * p.a; }) * static_cast<float>(alpha);
                r = r * (1 - a) + pr, gg = gg * (1 - a) + pg, b = b * (1 - a) + pb;
            }
            const double n = name[static_cast<size_t>(y) * W + x] * name_alpha * 0.92;
            r = r * (1 - n) + n * 0.93, gg = gg * (1 - n) + n * 0.97, b = b * (1 - n) + n;
            float* p = &rgb[(static_cast<size_t>(y) * W + x) * 3];
            p[0] = static_cast<float>(r), p[1] = static_cast<float>(gg), p[2] = static_cast<float>(b);
        }
}

// Mono sound: a swell of filtered noise, then three decaying sine tones from 1.35 s.
std::vector<float> intro_sound() {
    std::vector<float> s(static_cast<size_t>(SECONDS * SAMPLE_RATE));
    Noise noise(99);
    Svf f;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / SAMPLE_RATE;
        // The filter is retuned every 32 samples instead of at each one; sample 0 qualifies, so it
        // is set before its first use.
        if (i % 32 == 0) f.set(300 + 2500 * std::clamp(t / 1.2, 0.0, 1.0), 0.8);
        f.process(noise.next());
        // The half sine rises from zero and is back at zero by 1.4 s, where the clamp holds it, so
        // the noise ends without a cut.
        double whoosh = f.band * 0.25 * std::sin(PI * std::clamp(t / 1.4, 0.0, 1.0));
        double chime = 0.0;
        const double tc = t - 1.35;
        if (tc > 0) {
            // Higher tones are quieter and die sooner: levels 0.5, 0.38 and 0.26, with decay times
            // 0.9, 0.7 and 0.5 s. Each starts at phase zero, which avoids a click.
            const double notes[] = {659.25, 987.77, 1318.5};
            for (int k = 0; k < 3; ++k)
                chime += std::sin(TAU * notes[k] * tc) * std::exp(-tc / (0.9 - 0.2 * k)) * (0.5 - 0.12 * k);
        }
        const double fade = std::clamp((SECONDS - t) / 0.3, 0.0, 1.0);
        s[i] = static_cast<float>((whoosh + chime * 0.6) * fade * 0.7);
    }
    return s;
}

}  // namespace

// Returns the whole file as bytes, or an empty vector if the Theora encoder can't be created. An
// unreadable font isn't a failure here: the clip is just made without the name.
std::vector<uint8_t> make_studio_intro(const std::string& font_path) {
    // Theora stream.
    th_info ti;
    th_info_init(&ti);
    ti.frame_width = W;
    ti.frame_height = H;
    ti.pic_width = W;
    ti.pic_height = H;
    ti.pic_x = 0;
    ti.pic_y = 0;
    ti.fps_numerator = FPS;
    ti.fps_denominator = 1;
    ti.aspect_numerator = 1;
    ti.aspect_denominator = 1;
    ti.colorspace = TH_CS_UNSPECIFIED;
    ti.pixel_fmt = TH_PF_420;
    // A zero bitrate makes Theora encode at the constant quality below, on its scale of 0 to 63.
    ti.target_bitrate = 0;
    ti.quality = 48;
    th_enc_ctx* enc = th_encode_alloc(&ti);
    th_info_clear(&ti);
    if (!enc) return {};
    th_comment tc;
    th_comment_init(&tc);
    ogg_stream_state vs, as;
    // The two serial numbers must differ, since a demuxer tells the streams apart by them.
    ogg_stream_init(&vs, 0x51564931);
    ogg_stream_init(&as, 0x51564132);
    std::vector<Page> headers_bos, headers_rest, data;
    ogg_packet op;
    ogg_page og;
    bool first = true;
    while (th_encode_flushheader(enc, &tc, &op) > 0) {
        ogg_stream_packetin(&vs, &op);
        // Theora's first header packet must be alone on its page, and the first pages of all
        // streams must come before any other page; hence the immediate flush into headers_bos.
        if (first) {
            while (ogg_stream_flush(&vs, &og)) headers_bos.push_back(to_page(og, 0, 0));
            first = false;
        }
    }
    // Vorbis stream.
    vorbis_info vi;
    vorbis_info_init(&vi);
    vorbis_encode_init_vbr(&vi, 1, SAMPLE_RATE, 0.4f);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_packet h0, h1, h2;
    vorbis_analysis_headerout(&vd, &vc, &h0, &h1, &h2);
    ogg_stream_packetin(&as, &h0);
    while (ogg_stream_flush(&as, &og)) headers_bos.push_back(to_page(og, 0, 1));
    // The two remaining Vorbis headers are flushed before any audio goes in, so that audio data
    // starts on a fresh page as the format requires.
    ogg_stream_packetin(&as, &h1);
    ogg_stream_packetin(&as, &h2);
    while (ogg_stream_flush(&vs, &og)) headers_rest.push_back(to_page(og, 0, 0));
    while (ogg_stream_flush(&as, &og)) headers_rest.push_back(to_page(og, 0, 1));

    // Video frames.
    const Image mark = studio_mark();
    const std::vector<float> name = wordmark(font_path);
    std::vector<float> rgb(static_cast<size_t>(W) * H * 3);
    std::vector<uint8_t> yp(static_cast<size_t>(W) * H), up(static_cast<size_t>(W / 2) * (H / 2)),
        vp(up.size());
    for (int f = 0; f < FRAMES; ++f) {
        render_frame(f, mark, name, rgb);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const float* p = &rgb[(static_cast<size_t>(y) * W + x) * 3];
                // Converts to video-range luma: black gives 16 and white 16 + 65.481 + 128.553 +
                // 24.966 = 235. The 0.5 rounds, and even 255.5 still truncates to 255.
                yp[static_cast<size_t>(y) * W + x] = static_cast<uint8_t>(
                    std::clamp(16.0 + 65.481 * p[0] + 128.553 * p[1] + 24.966 * p[2], 0.0, 255.0) + 0.5);
            }
        for (int y = 0; y < H / 2; ++y)
            for (int x = 0; x < W / 2; ++x) {
                double r = 0, g = 0, b = 0;
                for (int k = 0; k < 4; ++k) {
                    // k walks the 2 x 2 block that shares one chroma sample: k / 2 picks the row
                    // and k % 2 the column.
                    const float* p = &rgb[(static_cast<size_t>(2 * y + k / 2) * W + 2 * x + k % 2) * 3];
                    r += p[0] / 4, g += p[1] / 4, b += p[2] / 4;
                }
                up[static_cast<size_t>(y) * (W / 2) + x] = static_cast<uint8_t>(
                    std::clamp(128 - 37.797 * r - 74.203 * g + 112.0 * b, 0.0, 255.0) + 0.5);
                vp[static_cast<size_t>(y) * (W / 2) + x] = static_cast<uint8_t>(
                    std::clamp(128 + 112.0 * r - 93.786 * g - 18.214 * b, 0.0, 255.0) + 0.5);
            }
        th_ycbcr_buffer buf;
        buf[0] = {W, H, W, yp.data()};
        buf[1] = {W / 2, H / 2, W / 2, up.data()};
        buf[2] = {W / 2, H / 2, W / 2, vp.data()};
        th_encode_ycbcr_in(enc, buf);
        // Tells the encoder which frame is the final one, so that its last packet carries the
        // end-of-stream mark.
        const int last = f == FRAMES - 1;
        while (th_encode_packetout(enc, last, &op) > 0) ogg_stream_packetin(&vs, &op);
        // This yields only pages that are full enough; the remainder stays in the stream until the
        // flush after the loop.
        while (ogg_stream_pageout(&vs, &og))
            data.push_back(to_page(og, th_granule_time(enc, ogg_page_granulepos(&og)), 0));
    }
    while (ogg_stream_flush(&vs, &og))
        data.push_back(to_page(og, th_granule_time(enc, ogg_page_granulepos(&og)), 0));

    // Audio.
    const std::vector<float> sound = intro_sound();
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        const size_t count = std::min<size_t>(4096, sound.size() - pos);
        // Writing zero samples tells Vorbis the input has ended, and the loop below then drains
        // its last blocks.
        if (count == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** b = vorbis_analysis_buffer(&vd, static_cast<int>(count));
            std::memcpy(b[0], sound.data() + pos, count * sizeof(float));
            vorbis_analysis_wrote(&vd, static_cast<int>(count));
            pos += count;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&as, &op);
                while (ogg_stream_pageout(&as, &og)) {
                    data.push_back(to_page(og, vorbis_granule_time(&vd, ogg_page_granulepos(&og)), 1));
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        // Ends the loop even if the closing page hasn't come out yet; the flush below collects it.
        if (count == 0) break;
    }
    while (ogg_stream_flush(&as, &og))
        data.push_back(to_page(og, vorbis_granule_time(&vd, ogg_page_granulepos(&og)), 1));

    // Freed only now because the page times above are computed from enc and vd. The Vorbis block
    // goes before its dsp state, and the info last.
    th_encode_free(enc);
    th_comment_clear(&tc);
    ogg_stream_clear(&vs);
    ogg_stream_clear(&as);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);

    // Pages that end no packet carry no time: they take the time of the page before them in their stream.
    double last_time[2] = {0.0, 0.0};
    for (Page& p : data) {
        // Must run before the sort, or a negative time would move its page to the front. A page at
        // -1 after one at 1.0 becomes 1.0, and the stable sort keeps it behind.
        if (p.time < 0.0) p.time = last_time[p.stream];
        last_time[p.stream] = p.time;
    }
    // Interleave the data pages by time (ties keep stream order), after all headers.
    std::stable_sort(data.begin(), data.end(), [](const Page& a, const Page& b) { return a.time < b.time; });
    std::vector<uint8_t> out;
    for (const auto* list : {&headers_bos, &headers_rest, &data})
        for (const Page& p : *list) out.insert(out.end(), p.bytes.begin(), p.bytes.end());
    return out;
}

// Reads the font from below out_dir, so it has to be there beforehand for the name to appear.
// Nothing is written when encoding returns no bytes.
bool write_studio_intro(const std::string& out_dir) {
    const std::vector<uint8_t> bytes = make_studio_intro(out_dir + "/assets/fonts/Michroma-Regular.ttf");
    return !bytes.empty() && write_bytes(out_dir + "/assets/video/studio_intro", bytes);
}

}  // namespace qv::assetgen
