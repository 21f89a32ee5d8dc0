#pragma once
// The core's diagnostic log: a hook the front end fills in. Off by default; the window routes it
// to Qt logging categories (tralvex.usb, tralvex.sim, tralvex.files), the command-line tool to
// standard error with --verbose. The core asks logEnabled() before it composes a line, so a log
// that nobody reads costs one atomic load.

#include <string_view>

namespace tralvex {

enum class LogArea { Usb, Simulator, Files };

// Receives lines from any thread at once: implementations serialise what needs it.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual bool enabled(LogArea area) const = 0;
    virtual void write(LogArea area, std::string_view line) = 0;
};

// The sink must outlive every thread that logs; null switches the log off.
void SetLogSink(LogSink* sink);
bool LogEnabled(LogArea area);
// Nothing happens when the area is off.
void LogLine(LogArea area, std::string_view line);

// The area's category name: "tralvex.usb", "tralvex.sim", "tralvex.files".
const char* LogAreaName(LogArea area);

} // namespace tralvex
