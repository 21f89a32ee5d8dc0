#include "edge_summary.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace tralvex::logic {
namespace {

// The plain walk the summary must agree with.
SampleSpan walk(const std::vector<std::uint8_t>& v, std::size_t a, std::size_t b) {
    SampleSpan s;
    for (std::size_t i = a; i < b && i < v.size(); ++i)
        s.add(v[i]);
    return s;
}

TEST(EdgeSummary, SpansAgreeWithAPlainWalk) {
    std::mt19937 rng(7);
    std::vector<std::uint8_t> v(102400);
    // Mostly quiet channels with rare edges, so block levels really decide.
    std::uint8_t level = 0;
    for (auto& x : v) {
        if (rng() % 997 == 0)
            level = static_cast<std::uint8_t>(level ^ (1u << (rng() % 8)));
        x = level;
    }
    EdgeSummary summary;
    summary.rebuild(v.data(), v.size());
    std::uniform_int_distribution<std::size_t> pos(0, v.size());
    for (int k = 0; k < 2000; ++k) {
        std::size_t a = pos(rng), b = pos(rng);
        if (a > b)
            std::swap(a, b);
        SampleSpan want = walk(v, a, b);
        SampleSpan got = summary.span(a, b);
        ASSERT_EQ(got.orBits, want.orBits) << a << ".." << b;
        ASSERT_EQ(got.andBits, want.andBits) << a << ".." << b;
    }
}

TEST(EdgeSummary, RefreshOfAChangedRunMatchesARebuild) {
    std::vector<std::uint8_t> v(8192, 0x0F);
    EdgeSummary summary;
    summary.rebuild(v.data(), v.size());
    std::fill(v.begin() + 5000, v.begin() + 5003, 0xF0); // inside one small and one large block
    summary.refresh(5000, 5002);
    const SampleSpan whole = summary.span(0, v.size());
    EXPECT_EQ(whole.orBits, 0xFF);
    EXPECT_EQ(whole.andBits, 0x00);
    const SampleSpan block = summary.span(4096, 8192); // read from the large block
    EXPECT_EQ(block.orBits, 0xFF);
    EXPECT_EQ(summary.span(0, 4096).andBits, 0x0F);
}

TEST(EdgeSummary, ColumnsShowEdgesAndLevels) {
    std::vector<std::uint8_t> v(1000, 0);
    for (std::size_t i = 500; i < 1000; ++i)
        v[i] = 0x01;
    v[900] = 0x03; // one-sample pulse on channel 1
    EdgeSummary summary;
    summary.rebuild(v.data(), v.size());

    auto cols = summary.columns(0, 1000, 10);
    for (std::size_t k = 0; k < 10; ++k) {
        EXPECT_EQ(cols[k].hasEdge(0), k == 5) << k;
        EXPECT_EQ(cols[k].high(0), k > 5) << k;
        EXPECT_EQ(cols[k].hasEdge(1), k == 9) << "a pulse narrower than a column still shows, column " << k;
    }
    // Zoomed in: 4 samples over 8 columns, each column on the sample it lies on.
    cols = summary.columns(498, 4, 8);
    EXPECT_FALSE(cols[0].hasEdge(0));
    EXPECT_TRUE(cols[4].hasEdge(0)) << "the first column of sample 500 holds the edge";
    EXPECT_TRUE(cols[7].high(0));
}

} // namespace
} // namespace tralvex::logic
