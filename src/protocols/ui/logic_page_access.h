#pragma once
// What the protocol analyser windows need from the logic page: its buffers and periods, the
// marker times, the channel names, moving marker 1 onto a decoded element, and the generator
// pattern with its redraw. The windows see the page only through this interface, so they run
// against any page (or a test double) and the page is free to change its widgets.

#include "logic_trace.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <span>

class QWidget;

namespace tralvex {

class LogicPageAccess {
public:
    virtual ~LogicPageAccess() = default;

    // The captured buses (each as long as its trace), their periods and the bus B role.
    virtual LogicBuffers buffers() const = 0;
    // Marker 1 or 2, in µs from the start of the capture.
    virtual double markerTime(int marker) const = 0;
    // The names of all sixteen channels, A0..B7.
    virtual QStringList LANChannelNames() const = 0;
    // 16 while bus B is in use (generator or second input), 8 otherwise.
    virtual int channelCount() const = 0;
    // The 1024 steps of the generator pattern; only the channel bits an encoder drives change.
    virtual std::span<std::uint8_t> generatorPattern() = 0;
    // Redraws the generator display over steps first..last after the pattern changed.
    virtual void RefreshGeneratorRange(std::size_t first, std::size_t last) = 0;
    // Puts marker 1 or 2 on a time (µs) of a channel's trace and scrolls it into view.
    virtual void MoveLANMarkerToTime(int channel, int marker, double timeUs) = 0;
    // The window the analysers are centred on the first time they show.
    virtual QWidget* mainWindow() const = 0;
};

} // namespace tralvex
