#include "game/data/window_fit.h"

#include <gtest/gtest.h>

#include <optional>

namespace qv {
namespace {

struct FitCase {
    WindowSize window;
    WindowSize screen;
    std::optional<WindowSize> expect;  // nothing: the window is left alone
};

TEST(WindowFit, ShrinksToTheScreenKeepingTheAspect) {
    const FitCase cases[] = {
        // Fits already, or on the bound exactly.
        {{1280, 720}, {1920, 1080}, std::nullopt},
        {{1904, 1032}, {1920, 1080}, std::nullopt},
        // The limiting side lands on its bound exactly, the other is truncated.
        {{2400, 1080}, {1920, 1080}, WindowSize{1904, 856}},
        {{2400, 1080}, {1280, 720}, WindowSize{1264, 568}},
        {{2560, 1440}, {1920, 1080}, WindowSize{1834, 1032}},
        {{1116, 600}, {640, 1080}, WindowSize{624, 335}},
        {{1905, 1000}, {1920, 1080}, WindowSize{1904, 999}},
        // Never below 320 x 240.
        {{10000, 100}, {640, 480}, WindowSize{624, 240}},
        {{100, 5000}, {200, 200}, WindowSize{320, 240}},
        // A side that reads as 0 or less: left alone.
        {{0, 720}, {1920, 1080}, std::nullopt},
        {{2400, 1080}, {1920, 0}, std::nullopt},
        {{2400, -5}, {1920, 1080}, std::nullopt},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height << " on "
                                        << c.screen.width << "x" << c.screen.height);
        const std::optional<WindowSize> got = WindowFit::fitted(c.window, c.screen);
        ASSERT_EQ(got.has_value(), c.expect.has_value());
        if (got) {
            EXPECT_EQ(got->width, c.expect->width);
            EXPECT_EQ(got->height, c.expect->height);
        }
    }
}

struct PlaceCase {
    WindowPlace at;
    WindowSize window;
    WindowPlace screen_at;
    WindowSize screen;
    std::optional<WindowPlace> expect;  // nothing: the window stays where it is
};

TEST(WindowFit, MovesAWindowThatReachesPastItsScreenBackOntoIt) {
    const PlaceCase cases[] = {
        // On the screen already, or on its edges exactly.
        {{640, 360}, {1280, 720}, {0, 0}, {2560, 1440}, std::nullopt},
        {{1280, 720}, {1280, 720}, {0, 0}, {2560, 1440}, std::nullopt},
        // Opened centred for 1280 x 720, then grown to a simulated 2400 x 1080: back by the overhang only.
        {{640, 360}, {2400, 1080}, {0, 0}, {2560, 1440}, WindowPlace{160, 360}},
        {{320, 180}, {1904, 856}, {0, 0}, {1920, 1080}, WindowPlace{16, 180}},
        // Past the left and top edges.
        {{-50, -20}, {800, 600}, {0, 0}, {1920, 1080}, WindowPlace{0, 0}},
        // A second screen to the right of the first: its own edges count.
        {{3000, 100}, {1600, 720}, {1920, 0}, {1920, 1080}, WindowPlace{2240, 100}},
        {{2100, 100}, {1600, 720}, {1920, 0}, {1920, 1080}, std::nullopt},
        {{1800, 100}, {1600, 720}, {1920, 0}, {1920, 1080}, WindowPlace{1920, 100}},
        // Larger than the screen: its top-left corner stays on it.
        {{300, 300}, {3000, 2000}, {0, 0}, {1920, 1080}, WindowPlace{0, 0}},
        // A side that reads as 0 or less: left alone.
        {{640, 360}, {0, 720}, {0, 0}, {1920, 1080}, std::nullopt},
        {{640, 360}, {2400, 1080}, {0, 0}, {0, 1080}, std::nullopt},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.window.width << "x" << c.window.height << " at " << c.at.x << "," << c.at.y);
        const std::optional<WindowPlace> got = WindowFit::on_screen(c.at, c.window, c.screen_at, c.screen);
        ASSERT_EQ(got.has_value(), c.expect.has_value());
        if (got) {
            EXPECT_EQ(got->x, c.expect->x);
            EXPECT_EQ(got->y, c.expect->y);
        }
    }
}

}  // namespace
}  // namespace qv
