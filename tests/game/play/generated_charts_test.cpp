// Every generated chart prepared as a play would: nothing lost or doubled, lanes and slots in range,
// and the final lane histogram of each chart held against a kept snapshot. The snapshot is rewritten
// with QV_UPDATE_FIXTURES=1 after a deliberate change to the charts or to the preparation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "game/data/chart_sanitiser.h"
#include "game/data/lane_math.h"
#include "game/data/melody_curve.h"
#include "game/play/play_chart.h"
#include "game/play/play_layout.h"
#include "platform/core/log.h"
#include "platform/io/file_access.h"
#include "play_fixture.h"

namespace qv {
namespace {

constexpr std::array<std::string_view, 3> DIFFS = {"EZ", "HD", "IN"};

const std::string CHARTS = std::string(QV_TEST_RESOURCE_DIR) + "/assets/chart/";
const std::string FIXTURE = std::string(QV_SOURCE_DIR) + "/tests/game/play/fixtures/lane_histograms.txt";

using NoteKey = std::tuple<std::string, double, double, int>;  // type, time, dur, line

std::vector<NoteKey> keys_of(const std::vector<ChartNote>& notes) {
    std::vector<NoteKey> out;
    for (const ChartNote& n : notes)
        out.emplace_back(std::string(note_kind_name(n.kind)), n.t, n.dur, n.line);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(GeneratedCharts, EveryChartPreparesCompletely) {
    const std::vector<std::string> ids = test::chart_ids(CHARTS);
    if (ids.empty()) GTEST_SKIP() << "generated charts not built";
    ASSERT_EQ(ids.size(), 25u);
    LogCapture quiet;
    std::string snapshot;
    for (const std::string& id : ids) {
        const test::ShippedSong song = test::read_shipped_song(CHARTS, id);
        const auto& chart = song.chart;
        ASSERT_TRUE(chart) << id;
        const MelodyCurve& melody = song.melody;
        for (std::string_view key : DIFFS) {
            SCOPED_TRACE(std::string(id) + " " + std::string(key));
            const DifficultyChart* diff = chart->difficulty(key);
            ASSERT_NE(diff, nullptr);
            PlayLayout layout;
            PlayChart play;
            test::prepare_desktop_play(diff, melody, key, layout, play);

            std::vector<ChartNote> prepared(play.notes().begin(), play.notes().end());
            EXPECT_EQ(keys_of(prepared), keys_of(diff->notes));  // none lost, none doubled
            double total = 0.0;
            for (size_t i = 0; i < play.notes().size(); ++i) {
                const PlayNote& n = play.notes()[i];
                EXPECT_EQ(n.lane, column_lane(lane_column(n.lane)));  // exactly one of the nine lanes
                EXPECT_TRUE(play.allowed_slots().contains(n.slot)) << n.slot;
                if (i > 0) {
                    EXPECT_LE(play.notes()[i - 1].t, n.t);
                }
                total += n.weight;
            }
            EXPECT_DOUBLE_EQ(play.total_weight(), total);
            snapshot += std::string(id) + " " + std::string(key) + " " + play.lane_histogram_text() + "\n";
        }
    }
    if (const char* update = std::getenv("QV_UPDATE_FIXTURES"); update && std::string(update) == "1") {
        ASSERT_TRUE(FileAccess::write(FIXTURE, snapshot));
        return;
    }
    const auto kept = FileAccess::read_text(FIXTURE);
    ASSERT_TRUE(kept) << FIXTURE << " missing: run once with QV_UPDATE_FIXTURES=1";
    EXPECT_EQ(snapshot, *kept);
}

}  // namespace
}  // namespace qv
