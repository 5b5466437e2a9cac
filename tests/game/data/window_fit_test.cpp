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

}  // namespace
}  // namespace qv
