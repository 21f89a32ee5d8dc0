#pragma once
// The chart recorder's points: the instrument streams one sample per channel every 10 ms; a
// point is every sample (Tag 1) or the mean of Tag samples, a partial mean carrying over into
// the next frame. Point k of a recording lies at k x Tag x 10 ms.

#include <span>
#include <vector>

namespace tralvex {

inline constexpr double kRecorderSampleSeconds = 0.01;

class RecorderAveraging {
public:
    explicit RecorderAveraging(int tag = 1) { reset(tag); }
    void reset(int tag);
    // Appends the points completed by `samples` to `points`.
    void add(std::span<const double> samples, std::vector<double>& points);
    int tag() const { return tag_; }
    double pointPeriod() const { return tag_ * kRecorderSampleSeconds; }

private:
    int tag_ = 1;
    double sum_ = 0.0;
    int count_ = 0;
};

} // namespace tralvex
