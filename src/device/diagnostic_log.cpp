/*
 * Keeps the one current sink in an atomic pointer. The query and the writer each load it once and
 * use it only if it is non-null and the sink enables that area.
 */
#include "diagnostic_log.h"

#include <atomic>

namespace tralvex {

namespace {
std::atomic<LogSink*> currentSink{nullptr};
} // namespace

void SetLogSink(LogSink* sink) {
    currentSink.store(sink);
}

bool LogEnabled(LogArea area) {
    LogSink* sink = currentSink.load(std::memory_order_relaxed);
    return sink != nullptr && sink->enabled(area);
}

void LogLine(LogArea area, std::string_view line) {
    LogSink* sink = currentSink.load();
    if (sink != nullptr && sink->enabled(area))
        sink->write(area, line);
}

const char* LogAreaName(LogArea area) {
    switch (area) {
    case LogArea::Usb:
        return "tralvex.usb";
    case LogArea::Simulator:
        return "tralvex.sim";
    case LogArea::Files:
        return "tralvex.files";
    }
    // Reached only for a value outside the three areas.
    return "tralvex";
}

} // namespace tralvex
