#pragma once

#include <qcustomplot.h>

namespace tralvex {

// The QCustomPlot inside a Chart, with its layout pass reachable so that the chart can compute the
// plot rectangle without drawing. Internal to the chart's sources.
class ChartPlot : public QCustomPlot {
public:
    using QCustomPlot::QCustomPlot;
    void layoutNow() { updateLayout(); }
};

} // namespace tralvex
