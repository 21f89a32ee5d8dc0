#pragma once
// The core's diagnostic log as Qt logging categories: tralvex.usb, tralvex.sim, tralvex.files.
// Their debug messages are off by default and switched on the usual Qt way, e.g.
//   QT_LOGGING_RULES="tralvex.*.debug=true" tralvex --simulator

#include "diagnostic_log.h"

#include <QLoggingCategory>

namespace tralvex {

const QLoggingCategory& logCategory(LogArea area);

// Routes the core's log into the categories while it lives.
class QtLogSink final : public LogSink {
public:
    QtLogSink();
    ~QtLogSink() override;
    QtLogSink(const QtLogSink&) = delete;
    QtLogSink& operator=(const QtLogSink&) = delete;

    bool enabled(LogArea area) const override;
    void write(LogArea area, std::string_view line) override;
};

} // namespace tralvex
