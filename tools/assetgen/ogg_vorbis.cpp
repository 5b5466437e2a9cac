/*
 * Turns sample buffers into Ogg Vorbis bytes in memory, and turns such bytes or files back into
 * float samples. Encoding pushes PCM through libvorbis into packets and through libogg into pages,
 * which are appended to one vector. The two decoding entry points differ only in how they open the
 * stream: both hand the open handle to one shared reading loop, which also closes it. Failing to
 * set up the encoder or to open a stream gives an empty result.
 */
#include "tools/assetgen/ogg_vorbis.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv::assetgen {

uint32_t text_hash(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

std::vector<uint8_t> encode_vorbis(const StereoBuffer& pcm, float quality, uint32_t serial, bool mono) {
    std::vector<uint8_t> out;
    const int channels = mono ? 1 : 2;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, SAMPLE_RATE, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "quorvale assetgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // Drops the top bit so the serial stays non-negative as an int; 0x80000001 and 1 therefore
    // give the same stream serial.
    ogg_stream_init(&os, static_cast<int>(serial & 0x7fffffff));
    auto append = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, header_comm, header_code;
    vorbis_analysis_headerout(&vd, &vc, &header, &header_comm, &header_code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &header_comm);
    ogg_stream_packetin(&os, &header_code);
    // Flushing puts the headers on pages of their own, since Vorbis in Ogg requires audio to begin
    // on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) append(page);
    const size_t n = pcm.size();
    const size_t chunk = 4096;
    size_t pos = 0;
    ogg_packet packet;
    bool eos = false;
    while (!eos) {
        // The input ends with a zero-length step: 10000 samples go in as 4096, 4096, 1808 and then
        // 0, which tells the encoder that no more will come, so it releases its last blocks.
        const size_t count = std::min(chunk, n - pos);
        if (count == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i) {
                if (mono) {
                    buffer[0][i] = 0.5f * (pcm.l[pos + i] + pcm.r[pos + i]);
                } else {
                    buffer[0][i] = pcm.l[pos + i];
                    buffer[1][i] = pcm.r[pos + i];
                }
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(count));
            pos += count;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (!eos && ogg_stream_pageout(&os, &page) != 0) {
                    append(page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (count == 0) break;
    }
    while (ogg_stream_flush(&os, &page) != 0) append(page);
    // The block and the analysis state refer to the info, so the info is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

namespace {

DecodedAudio read_all(OggVorbis_File& vf) {
    DecodedAudio result;
    vorbis_info* info = ov_info(&vf, -1);
    result.rate = static_cast<int>(info->rate);
    result.channels = info->channels;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        long got = ov_read_float(&vf, &pcm, 4096, &section);
        if (got <= 0) break;
        for (long i = 0; i < got; ++i) {
            float s = 0.0f;
            for (int c = 0; c < result.channels; ++c) {
                s += pcm[c][i];
                // Taken per channel before averaging: 0.8 left and -0.8 right average to 0 but
                // still give a peak of 0.8.
                result.peak = std::max(result.peak, std::fabs(pcm[c][i]));
            }
            result.mono.push_back(s / static_cast<float>(result.channels));
            result.left.push_back(pcm[0][i]);
            result.right.push_back(pcm[result.channels > 1 ? 1 : 0][i]);
        }
    }
    ov_clear(&vf);
    return result;
}

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t pos = 0;
};

// Follows fread: with 100 bytes left, a request for 8192 single bytes copies 100 and returns 100,
// and the next one returns 0, which the decoder takes as the end.
size_t memory_read(void* out, size_t size, size_t count, void* source) {
    auto* r = static_cast<MemoryReader*>(source);
    const size_t want = size * count, left = r->bytes->size() - r->pos, n = std::min(want, left);
    std::memcpy(out, r->bytes->data() + r->pos, n);
    r->pos += n;
    return size ? n / size : 0;
}

}  // namespace

DecodedAudio decode_vorbis_file(const std::string& path) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) return {};
    return read_all(vf);
}

DecodedAudio decode_vorbis(const std::vector<uint8_t>& bytes) {
    // The handle keeps a pointer to this local, which is sound because read_all clears the handle
    // before this function returns.
    MemoryReader reader{&bytes};
    ov_callbacks calls{memory_read, nullptr, nullptr, nullptr};  // read straight through, no seeking
    OggVorbis_File vf;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, calls) != 0) return {};
    return read_all(vf);
}

}  // namespace qv::assetgen
