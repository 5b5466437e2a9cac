#include "tools/assetgen/song_assets.h"

#include <cmath>

#include "platform/io/json.h"
#include "tools/assetgen/chart_builder.h"
#include "tools/assetgen/composer.h"
#include "tools/assetgen/loudness_meter.h"
#include "tools/assetgen/mixer.h"
#include "tools/assetgen/ogg_vorbis.h"
#include "tools/assetgen/onset_detector.h"
#include "tools/assetgen/song_style.h"

namespace qv::assetgen {

namespace {

constexpr double TRUE_PEAK_LIMIT_DB = -1.2;
constexpr double TRUE_PEAK_TARGET_DB = -1.5;

}  // namespace

SongAssets make_song_assets(int index) {
    const SongStyle& style = song_styles()[static_cast<size_t>(index)];
    SongAssets out;
    out.id = style.id;
    const Score score = compose_song(style, index);
    AttackMap attacks;
    StereoBuffer pcm = render_score(score, style, index, &attacks);
    out.seconds = static_cast<double>(pcm.size()) / SAMPLE_RATE;
    out.ogg = encode_vorbis(pcm, 0.45f, text_hash(style.id));
    // Notes go where the attacks are in what the player hears: the encoded file, whose coding
    // smears some attacks, not the mix before it.
    DecodedAudio heard = decode_vorbis(out.ogg);
    // The coder overshoots on sharp attacks, past the limiter's ceiling: bring the decoded file's
    // true peak under the ceiling a player's converter needs.
    for (int pass = 0; pass < 3; ++pass) {
        const double peak = LoudnessMeter::true_peak_db(heard.left, heard.right);
        if (peak <= TRUE_PEAK_LIMIT_DB) break;
        const float gain = static_cast<float>(std::pow(10.0, (TRUE_PEAK_TARGET_DB - peak) / 20.0));
        for (size_t i = 0; i < pcm.size(); ++i) pcm.l[i] *= gain, pcm.r[i] *= gain;
        out.ogg = encode_vorbis(pcm, 0.45f, text_hash(style.id));
        heard = decode_vorbis(out.ogg);
    }
    const std::vector<double> onsets = detect_onsets(heard.mono, SAMPLE_RATE);
    const ChartFiles files = build_chart(style, index, score, attacks, onsets, out.seconds);
    out.melody_json = to_json(build_melody(files.melody)) + "\n";
    out.chart_json = to_json(files.chart, 1) + "\n";
    return out;
}

}  // namespace qv::assetgen
