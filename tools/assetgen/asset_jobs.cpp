/*
 * Lists the generator's work as named jobs, each taking the output directory and returning whether
 * it succeeded. Building the list writes no files; a song is made only when its job runs, and its
 * audio, chart and melody come from that one result.
 */
#include "tools/assetgen/asset_jobs.h"

#include "tools/assetgen/file_util.h"
#include "tools/assetgen/licences.h"
#include "tools/assetgen/sfx.h"
#include "tools/assetgen/song_assets.h"
#include "tools/assetgen/song_style.h"
#include "tools/assetgen/textures.h"
#include "tools/assetgen/video.h"

namespace qv::assetgen {

std::vector<AssetJob> asset_jobs() {
    std::vector<AssetJob> jobs;
    jobs.push_back({"studio intro video", write_studio_intro});
    jobs.push_back({"fire sheets", write_fire_sheets});
    // The count is made signed so that the downward loop can end at -1; an empty style list adds
    // no song jobs.
    const int count = static_cast<int>(song_styles().size());
    // Longer songs first so the pool finishes together.
    for (int i = count - 1; i >= 0; --i) {
        // The index is captured by value because the job runs after the loop variable is gone.
        jobs.push_back({std::string("song ") + song_styles()[i].id, [i](const std::string& out) {
                            const SongAssets a = make_song_assets(i);
                            // The writes stop at the first failure, so a failed audio write leaves
                            // both JSON files unwritten.
                            return write_bytes(out + "/assets/audio/" + a.id + ".ogg", a.ogg) &&
                                   write_text(out + "/assets/chart/" + a.id + ".json", a.chart_json) &&
                                   write_text(out + "/assets/chart/_melody/" + a.id + ".json", a.melody_json);
                        }});
    }
    jobs.push_back({"sound effects", write_sound_effects});
    jobs.push_back({"icons", write_icons});
    jobs.push_back({"judgment textures", write_judgment_textures});
    jobs.push_back({"note textures", write_note_textures});
    jobs.push_back({"particles", write_particles});
    jobs.push_back({"glass and noise", write_glass_and_noise});
    jobs.push_back({"studio logo", write_studio_logo});
    jobs.push_back({"licences", write_licences});
    return jobs;
}

}  // namespace qv::assetgen
