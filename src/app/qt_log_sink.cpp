/*
 * Adapts the core's log to three Qt categories. The sink registers itself while it lives, asks
 * whether an area's category has debug enabled, and writes each line as an unquoted debug message.
 */
#include "qt_log_sink.h"

#include <QDebug>

namespace tralvex {

namespace {
// Information and above pass by default; the core logs at debug level only.
Q_LOGGING_CATEGORY(usbCategory, "tralvex.usb", QtInfoMsg)
Q_LOGGING_CATEGORY(simCategory, "tralvex.sim", QtInfoMsg)
Q_LOGGING_CATEGORY(filesCategory, "tralvex.files", QtInfoMsg)
} // namespace

const QLoggingCategory& logCategory(LogArea area) {
    switch (area) {
    case LogArea::Usb:
        return usbCategory();
    case LogArea::Simulator:
        return simCategory();
    case LogArea::Files:
        return filesCategory();
    }
    // Reached only for a value outside the enum, and it falls back to the USB category.
    return usbCategory();
}

QtLogSink::QtLogSink() {
    SetLogSink(this);
}

QtLogSink::~QtLogSink() {
    SetLogSink(nullptr);
}

bool QtLogSink::enabled(LogArea area) const {
    return logCategory(area).isDebugEnabled();
}

void QtLogSink::write(LogArea area, std::string_view line) {
    qCDebug(logCategory(area)).noquote() << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

} // namespace tralvex
