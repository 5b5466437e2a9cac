/*
 * Splits an Ogg clip held in memory into its streams, keeping the Theora frame packets for later
 * and decoding Vorbis to stereo samples right away. open fills _packets and _granules, which run
 * in step, one entry per frame. decode_to then feeds packets in order from _next, because a frame
 * builds on the ones before it; going back means a rewind and a replay from packet 0. The planes
 * in _frame point into the decoder's own buffers, so a picture must be used or copied before the
 * next decode, rewind or open.
 */
#include "platform/video/ogg_theora_decoder.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>

#include "platform/render/image.h"

namespace qv {

// Holds the libtheora state; setup and ctx are null until the headers and th_decode_alloc supply
// them. The context is freed before the setup and info it was made from.
struct OggTheoraDecoder::Theora {
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* ctx = nullptr;
    Theora() {
        th_info_init(&info);
        th_comment_init(&comment);
    }
    ~Theora() {
        if (ctx) th_decode_free(ctx);
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
    }
};

namespace {

// The Vorbis track: headers, then every audio packet decoded straight into the PCM buffer.
struct VorbisTrack {
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd{};
    vorbis_block vb{};
    int headers = 0;
    bool ready = false;
    bool failed = false;
    VorbisTrack() {
        vorbis_info_init(&vi);
        vorbis_comment_init(&vc);
    }
    ~VorbisTrack() {
        // vd and vb hold something to clear only once the third header has built them. vi goes
        // last because vd refers to it.
        if (ready) {
            vorbis_block_clear(&vb);
            vorbis_dsp_clear(&vd);
        }
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
    }
    void packet(ogg_packet& p, std::vector<float>& out) {
        if (failed) return;
        if (headers < 3) {
            if (vorbis_synthesis_headerin(&vi, &vc, &p) != 0) {
                failed = true;
                return;
            }
            if (++headers == 3) {
                ready = vorbis_synthesis_init(&vd, &vi) == 0 && vorbis_block_init(&vd, &vb) == 0;
                failed = !ready;
            }
            return;
        }
        if (vorbis_synthesis(&vb, &p) != 0) return;  // a damaged packet is skipped
        vorbis_synthesis_blockin(&vd, &vb);
        float** pcm = nullptr;
        int n = 0;
        // pcmout offers samples without consuming them; without the read at the end of the loop it
        // would offer the same ones forever. Mono goes to both sides, so samples a, b become a, a,
        // b, b; beyond two channels only the first two are used.
        while ((n = vorbis_synthesis_pcmout(&vd, &pcm)) > 0) {
            for (int i = 0; i < n; ++i) {
                out.push_back(pcm[0][i]);
                out.push_back(vi.channels > 1 ? pcm[1][i] : pcm[0][i]);
            }
            vorbis_synthesis_read(&vd, n);
        }
    }
};

struct Stream {
    enum Kind { UNKNOWN, THEORA, VORBIS, IGNORED } kind = UNKNOWN;
    ogg_stream_state os{};
    bool theora_headers_done = false;
};

}  // namespace

OggTheoraDecoder::OggTheoraDecoder() = default;
OggTheoraDecoder::~OggTheoraDecoder() = default;

// A failed open leaves _th null, which makes decode_to return false and rewind do nothing.
bool OggTheoraDecoder::open(const std::vector<uint8_t>& bytes, bool with_audio) {
    _th = std::make_unique<Theora>();
    _packets.clear();
    _granules.clear();
    _audio.clear();
    _audio_rate = 0;
    _next = 0;
    _frame = VideoFrame{};
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buf = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    if (!bytes.empty()) std::memcpy(buf, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));

    std::map<int, Stream> streams;
    int theora_serial = -1, vorbis_serial = -1;
    VorbisTrack vorbis;
    bool theora_ok = true;
    ogg_page page;
    for (;;) {
        const int r = ogg_sync_pageout(&sync, &page);
        // All bytes went in at once, so a request for more data means the end of the clip.
        if (r == 0) break;
        if (r < 0) continue;  // skipped garbage; resynchronised
        const int serial = ogg_page_serialno(&page);
        auto [it, fresh] = streams.try_emplace(serial);
        Stream& s = it->second;
        if (fresh) ogg_stream_init(&s.os, serial);
        if (ogg_stream_pagein(&s.os, &page) != 0) continue;
        ogg_packet p;
        while (ogg_stream_packetout(&s.os, &p) > 0) {
            if (s.kind == Stream::UNKNOWN) {
                // Probe the first packet: Theora identification header, else Vorbis, else ignore.
                if (theora_serial < 0 && p.b_o_s &&
                    th_decode_headerin(&_th->info, &_th->comment, &_th->setup, &p) > 0) {
                    s.kind = Stream::THEORA;
                    theora_serial = serial;
                    continue;
                }
                // Unlike the Theora probe, this one only looks at the packet, so there is no
                // continue: the packet must still reach vorbis.packet below as the first of three
                // headers.
                if (with_audio && vorbis_serial < 0 && p.b_o_s && vorbis_synthesis_idheader(&p)) {
                    s.kind = Stream::VORBIS;
                    vorbis_serial = serial;
                } else {
                    s.kind = Stream::IGNORED;
                }
            }
            if (s.kind == Stream::THEORA) {
                if (!s.theora_headers_done) {
                    const int h = th_decode_headerin(&_th->info, &_th->comment, &_th->setup, &p);
                    if (h > 0) continue;
                    if (h < 0) {
                        theora_ok = false;
                        s.kind = Stream::IGNORED;
                        continue;
                    }
                    s.theora_headers_done = true;  // h == 0: this is the first frame's packet
                }
                // The packet lies in the stream's buffer, which later pages reuse, so it is
                // copied. An empty packet is kept too: it repeats the previous picture and still
                // counts as a frame.
                _packets.emplace_back(p.packet, p.packet + p.bytes);
                _granules.push_back(p.granulepos);
            } else if (s.kind == Stream::VORBIS) {
                vorbis.packet(p, _audio);
            }
        }
    }
    for (auto& [serial, s] : streams) ogg_stream_clear(&s.os);
    ogg_sync_clear(&sync);
    if (theora_serial < 0 || !theora_ok || !_th->setup) {
        _th.reset();
        return false;
    }
    // The decoder takes its frame buffers from the header's size: a huge claim is refused first.
    if (!Image::size_allowed(_th->info.frame_width, _th->info.frame_height)) {
        _th.reset();
        return false;
    }
    _th->ctx = th_decode_alloc(&_th->info, _th->setup);
    if (!_th->ctx || _th->info.fps_denominator == 0 || _th->info.pic_width == 0) {
        _th.reset();
        return false;
    }
    _fps = static_cast<double>(_th->info.fps_numerator) / _th->info.fps_denominator;
    // The visible picture can be smaller than the coded frame, whose sides are multiples of 16:
    // 1080 visible lines sit in 1088 coded ones.
    _width = static_cast<int>(_th->info.pic_width);
    _height = static_cast<int>(_th->info.pic_height);
    if (vorbis.ready && !_audio.empty())
        _audio_rate = static_cast<int>(vorbis.vi.rate);
    else
        _audio.clear();
    return true;
}

// A fresh context drops the reference pictures; info and setup are kept, so no header is parsed
// again. _frame is cleared because its planes pointed into the freed context.
void OggTheoraDecoder::rewind() {
    if (!_th) return;
    if (_th->ctx) th_decode_free(_th->ctx);
    _th->ctx = th_decode_alloc(&_th->info, _th->setup);
    _next = 0;
    _frame = VideoFrame{};
}

bool OggTheoraDecoder::decode_to(int64_t index) {
    if (!_th || !_th->ctx || index < 0 || index >= frame_count()) return false;
    // _next - 1 is the last frame decoded. With _next at 5, index 4 returns at once, index 7 feeds
    // packets 5 to 7, and index 2 rewinds and feeds 0 to 2.
    if (index < _next - 1) rewind();
    if (index == _next - 1) return true;
    while (_next <= index) {
        auto& bytes = _packets[_next];
        ogg_packet p{};
        p.packet = bytes.data();
        p.bytes = static_cast<long>(bytes.size());
        p.granulepos = _granules[_next];
        // Three header packets come before the frames, so frame 0 is packet 3.
        p.packetno = _next + 3;
        p.e_o_s = _next == frame_count() - 1;
        ogg_int64_t gran = 0;
        th_decode_packetin(_th->ctx, &p, &gran);  // a bad packet keeps the previous picture
        ++_next;
    }
    th_ycbcr_buffer ycbcr;
    if (th_decode_ycbcr_out(_th->ctx, ycbcr) != 0) return false;
    const th_info& info = _th->info;
    const int hdec = info.pixel_fmt == TH_PF_444 ? 0 : 1;
    const int vdec = info.pixel_fmt == TH_PF_420 ? 1 : 0;
    const int px = static_cast<int>(info.pic_x), py = static_cast<int>(info.pic_y);
    _frame.layout = info.pixel_fmt == TH_PF_444   ? VideoFrame::CHROMA_444
                    : info.pixel_fmt == TH_PF_422 ? VideoFrame::CHROMA_422
                                                  : VideoFrame::CHROMA_420;
    for (int i = 0; i < 3; ++i) {
        // The picture's offset in the frame shrinks with the chroma planes: at 4:2:0 an offset of
        // 8,8 becomes 4,4.
        const int ox = i == 0 ? px : px >> hdec;
        const int oy = i == 0 ? py : py >> vdec;
        _frame.planes[i] = ycbcr[i].data + static_cast<std::ptrdiff_t>(oy) * ycbcr[i].stride + ox;
        _frame.strides[i] = ycbcr[i].stride;
    }
    _frame.width = _width;
    _frame.height = _height;
    _frame.index = index;
    return true;
}

}  // namespace qv
