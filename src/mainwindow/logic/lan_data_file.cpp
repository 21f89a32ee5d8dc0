// The logic page's data files: the main diagram (bus A, and bus B when it is a second input bus)
// with the bus mode and the period button; on opening the mode and period are restored as if
// clicked, and the stored diagram is drawn as a capture just completed. In generator mode the
// pattern is neither stored nor touched.

#include "data_file.h"
#include "logic/lan_page.h"
#include "logic_capture.h"
#include "vcd_file.h"

namespace tralvex {

int LanPage::dataFileKind() const {
    return static_cast<int>(DataFileKind::Logic);
}

bool LanPage::hasData() const {
    return state.BusASampleCount > 0;
}

DataFileContent LanPage::dataFileContent() const {
    DataFileContent content;
    content.kind = DataFileKind::Logic;
    content.lanRegim = state.LanRegim;
    content.tag = state.LastLANTimeTag;
    const auto count = static_cast<std::ptrdiff_t>(state.BusASampleCount);
    content.busA.assign(state.BusASamples.begin(), state.BusASamples.begin() + count);
    if (state.LanRegim == kDataFileTwoBusMode)
        content.busB.assign(state.BusBSamples.begin(), state.BusBSamples.begin() + count);
    return content;
}

void LanPage::openData(const DataFileContent& content) {
    applyRegimSetting(content.lanRegim);
    // The period follows the Tag and the mode just restored.
    applyTagDivSetting(content.tag);
    logic::LoadLogicDiagram(state, content.busA, content.busB);
    redrawTraces(state.LanRegim == logic::kBusBGenerator);
}

QString LanPage::exportFormat() const {
    return QStringLiteral("VCD");
}

std::function<std::string()> LanPage::exportText() const {
    // The main diagram as drawn; bus B only where it is a second input bus, not the pattern.
    if (state.BusASampleCount == 0)
        return {};
    VcdCapture capture;
    capture.periodUs = state.LogicSamplePeriod;
    const auto count = static_cast<std::ptrdiff_t>(state.BusASampleCount);
    capture.busA.assign(state.BusASamples.begin(), state.BusASamples.begin() + count);
    if (state.LanRegim == logic::kBusBInput)
        capture.busB.assign(state.BusBSamples.begin(), state.BusBSamples.begin() + count);
    for (std::size_t i = 0; i < capture.names.size() && i < channels.LANChannelNames.size(); ++i)
        capture.names[i] = channels.LANChannelNames[i];
    return [capture = std::move(capture)] { return WriteVcd(capture); };
}

} // namespace tralvex
