#include "tools/assetgen/song_assets.h"

#include "platform/io/json.h"
#include "tools/assetgen/chart_builder.h"
#include "tools/assetgen/composer.h"
#include "tools/assetgen/mixer.h"
#include "tools/assetgen/ogg_vorbis.h"
#include "tools/assetgen/onset_detector.h"
#include "tools/assetgen/song_style.h"

namespace qv::assetgen {

SongAssets make_song_assets(int index) {
    const SongStyle& style = song_styles()[static_cast<size_t>(index)];
    SongAssets out;
    out.id = style.id;
    const Score score = compose_song(style, index);
    const StereoBuffer pcm = render_score(score, style, index);
    out.seconds = static_cast<double>(pcm.size()) / SAMPLE_RATE;
    out.ogg = encode_vorbis(pcm, 0.45f, text_hash(style.id));
    const std::vector<int> melody = melody_samples(score);
    std::vector<float> mono(pcm.size());
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (pcm.l[i] + pcm.r[i]);
    const std::vector<double> onsets = detect_onsets(mono, SAMPLE_RATE);
    out.melody_json = to_json(build_melody(melody)) + "\n";
    out.chart_json = to_json(build_chart(style, index, score, melody, onsets, out.seconds), 1) + "\n";
    return out;
}

}  // namespace qv::assetgen
