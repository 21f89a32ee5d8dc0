#include "recorder_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace tralvex {
namespace {

TEST(RecorderRecord, ValueAtInterpolatesInsideTheRecordOnly) {
    RecorderRecord r(0.5);
    EXPECT_EQ(r.valueAt(0.0), kRecorderNoValue);
    const double v[] = {1.0, 3.0, 2.0};
    r.append(v);
    EXPECT_DOUBLE_EQ(r.lastTime(), 1.0);
    EXPECT_DOUBLE_EQ(r.valueAt(0.0), 1.0);
    EXPECT_DOUBLE_EQ(r.valueAt(0.25), 2.0);
    EXPECT_DOUBLE_EQ(r.valueAt(0.75), 2.5);
    EXPECT_DOUBLE_EQ(r.valueAt(1.0), 2.0);
    EXPECT_EQ(r.valueAt(1.0001), kRecorderNoValue);
    EXPECT_EQ(r.valueAt(-0.1), kRecorderNoValue);
}

// Each column of the decimated view carries exactly the lowest and highest value of its points,
// whatever zoom level and alignment the summary is read at.
TEST(RecorderRecord, DecimatedViewKeepsEveryColumnsExtremes) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    RecorderRecord r(0.01);
    std::vector<double> all;
    for (int frame = 0; frame < 300; ++frame) { // appended frame by frame, as recorded
        std::vector<double> f(256);
        for (double& v : f)
            v = noise(random) + (random() % 5000 == 0 ? 50.0 : 0.0); // rare spikes must survive
        all.insert(all.end(), f.begin(), f.end());
        r.append(f);
    }
    ASSERT_EQ(r.count(), all.size());
    struct View {
        double t0, t1;
        int columns;
    };
    const View views[] = {{0, r.lastTime(), 700}, {3.3, 97.1, 513}, {100.0, 100.5, 800}, {200, 767.99, 1000}};
    for (const View& view : views) {
        std::vector<double> xs, ys;
        r.visiblePoints(view.t0, view.t1, view.columns, xs, ys);
        ASSERT_EQ(xs.size(), ys.size());
        ASSERT_FALSE(xs.empty());
        std::size_t first = static_cast<std::size_t>(std::max(0.0, std::floor(view.t0 / 0.01) - 1));
        std::size_t last = std::min(all.size() - 1, static_cast<std::size_t>(std::ceil(view.t1 / 0.01) + 1));
        if (last - first + 1 <= 2u * view.columns) {
            ASSERT_EQ(xs.size(), last - first + 1);
            continue;
        }
        EXPECT_LE(xs.size(), 2u * view.columns);
        // Over the whole view, the extremes are those of the raw points.
        auto [lo, hi] = std::minmax_element(all.begin() + first, all.begin() + last + 1);
        EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), *lo);
        EXPECT_EQ(*std::max_element(ys.begin(), ys.end()), *hi);
        // Column by column: pairs at one x hold that column's extremes.
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            ASSERT_EQ(xs[k], xs[k + 1]);
            auto b = static_cast<std::size_t>(std::llround(xs[k] / 0.01));
            std::size_t e = k + 2 < xs.size() ? static_cast<std::size_t>(std::llround(xs[k + 2] / 0.01)) : last + 1;
            auto [clo, chi] = std::minmax_element(all.begin() + b, all.begin() + e);
            EXPECT_EQ(std::min(ys[k], ys[k + 1]), *clo) << "column at " << xs[k];
            EXPECT_EQ(std::max(ys[k], ys[k + 1]), *chi) << "column at " << xs[k];
        }
    }
}

TEST(RecorderRecord, MemoryStaysUnderTwelveBytesPerPoint) {
    RecorderRecord r(0.01);
    std::vector<double> frame(256, 1.0);
    for (int i = 0; i < 4000; ++i) // about a million points
        r.append(frame);
    EXPECT_LE(static_cast<double>(r.memoryBytes()) / static_cast<double>(r.count()), 12.0);
    r.clear(0.02);
    EXPECT_EQ(r.count(), 0u);
    EXPECT_DOUBLE_EQ(r.period(), 0.02);
}

} // namespace
} // namespace tralvex
