// The logic page as the protocol analyser windows see it, and the windows' menu items.

#include "logic/lan_page.h"

#include "error_reporter.h"
#include "lan_1wire.h"
#include "lan_i2c.h"
#include "lan_spi.h"
#include "lan_uart.h"
#include "marker_overlay.h"
#include "speed_button.h"

#include <QAction>

namespace tralvex {

// Both spans end at the sample counts rather than at the arrays' sizes, so readers see only
// captured samples; bus B is flagged as the generator only in the kBusBGenerator regime.
LogicBuffers LanPage::buffers() const {
    LogicBuffers b;
    b.busA = std::span<const std::uint8_t>(state.BusASamples.data(), state.BusASampleCount);
    b.busB = std::span<const std::uint8_t>(state.BusBSamples.data(), state.BusBSampleCount);
    b.logicPeriod = state.LogicSamplePeriod;
    b.generatorPeriod = state.GeneratorSamplePeriod;
    b.busBIsGenerator = state.LanRegim == logic::kBusBGenerator;
    return b;
}

// Marker 1 reads overlay index 0 and any other number reads index 1, so every value but 1 means
// marker 2.
double LanPage::markerTime(int marker) const {
    // The markers keep axis units; the axis shows ms at slow periods.
    return markerOverlay->value(marker == 1 ? 0 : 1) * state.axis.divisor();
}

QStringList LanPage::LANChannelNames() const {
    QStringList names;
    for (const std::string& name : channels.LANChannelNames)
        names << QString::fromStdString(name);
    return names;
}

int LanPage::channelCount() const {
    // Only 8 channels while bus B is unused; bus B as a second input or as the generator adds its
    // 8.
    return state.LanRegim == logic::kBusBUnused ? 8 : 16;
}

std::span<std::uint8_t> LanPage::generatorPattern() {
    // The span always covers kPatternSteps samples of bus B, whatever BusBSampleCount holds, and
    // writes through it change the page's own buffer.
    return std::span<std::uint8_t>(state.BusBSamples.data(), logic::kPatternSteps);
}

void LanPage::RefreshGeneratorRange(std::size_t first, std::size_t last) {
    // The table and the chart follow only the steps an encoder wrote.
    RefreshGeneratorRange(static_cast<int>(first), static_cast<int>(last));
}

void LanPage::createProtocolWindows() {
    fmLAN_UART = new TfmLAN_UART(*this, this);
    fmLAN_SPI = new TfmLAN_SPI(*this, this);
    fmLAN_I2C = new TfmLAN_I2C(*this, this);
    fmLAN_1Wire = new TfmLAN_1Wire(*this, this);
    // Each window follows later name changes through the signal and fills its channel lists once
    // now, before any change arrives.
    for (AnalyzerWindow* w : std::initializer_list<AnalyzerWindow*>{fmLAN_UART, fmLAN_SPI, fmLAN_I2C, fmLAN_1Wire}) {
        connect(this, &LanPage::channelListsChanged, w, &AnalyzerWindow::UpdateChannelLists);
        w->UpdateChannelLists();
    }
}

void LanPage::connectProtocolMenu() {
    struct Item {
        const char* name;
        const char* hint;
        QWidget* window;
    };
    const Item items[] = {
        {"miLAN_UART", "Открытие окна анализа интерфейса UART", fmLAN_UART},
        {"miLAN_SPI", "Открытие окна анализа интерфейса SPI", fmLAN_SPI},
        {"miLAN_I2C", "Открытие окна анализа интерфейса I2C", fmLAN_I2C},
        {"miLAN_1Wire", "Открытие окна анализа интерфейса 1-Wire", fmLAN_1Wire},
    };
    for (const Item& item : items) {
        QAction* action = ctx.shell.menuAction(QString::fromLatin1(item.name));
        // A menu item that the shell lacks, or a window that was not created, is skipped and its
        // action stays as it was.
        if (action == nullptr || item.window == nullptr)
            continue;
        action->setEnabled(true);
        setHint(action, QString::fromUtf8(item.hint));
        QWidget* window = item.window;
        // Show and then raise, so choosing the item again brings an already open window to the
        // front.
        connectGuarded(action, &QAction::triggered, window, [window] {
            window->show();
            window->raise();
        });
    }
}

} // namespace tralvex
