/*
 * Turns streamed samples into chart points, keeping a running sum and count between add calls so a
 * mean can span frames.
 */
#include "recorder_points.h"

namespace tralvex {

void RecorderAveraging::reset(int tag) {
    // A Tag of zero or below becomes 1.
    tag_ = tag > 0 ? tag : 1;
    sum_ = 0.0;
    count_ = 0;
}

void RecorderAveraging::add(std::span<const double> samples, std::vector<double>& points) {
    if (tag_ == 1) { // every sample is a point, exactly as taken
        points.insert(points.end(), samples.begin(), samples.end());
        return;
    }
    for (double v : samples) {
        sum_ += v;
        ++count_;
        if (count_ >= tag_) {
            points.push_back(sum_ / count_);
            sum_ = 0.0;
            count_ = 0;
        }
    }
}

} // namespace tralvex
