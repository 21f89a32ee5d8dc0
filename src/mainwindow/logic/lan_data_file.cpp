// The logic page's data files: the main diagram (bus A, and bus B when it is a second input bus)
// with the bus mode and the period button; on opening the mode and period are restored as if
// clicked, and the stored diagram is drawn as a capture just completed. In generator mode the
// pattern is neither stored nor touched.

#include "common/analog_data_file.h"
#include "logic/lan_page.h"
#include "logic_capture.h"

namespace tralvex {

int LanPage::dataFileKind() const {
    return static_cast<int>(DataFileKind::Logic);
}

bool LanPage::hasData() const {
    return state.BusASampleCount > 0;
}

void LanPage::saveData(const std::filesystem::path& file) {
    DataFileContent content;
    content.kind = DataFileKind::Logic;
    content.lanRegim = state.LanRegim;
    content.tag = state.LastLANTimeTag;
    const auto count = static_cast<std::ptrdiff_t>(state.BusASampleCount);
    content.busA.assign(state.BusASamples.begin(), state.BusASamples.begin() + count);
    if (state.LanRegim == kDataFileTwoBusMode)
        content.busB.assign(state.BusBSamples.begin(), state.BusBSamples.begin() + count);
    SaveDataFile(file, content);
}

void LanPage::openData(const std::filesystem::path& file) {
    const DataFileContent content = LoadPageDataFile(file, DataFileKind::Logic);
    applyRegimSetting(content.lanRegim);
    // The period follows the Tag and the mode just restored.
    applyTagDivSetting(content.tag);
    logic::LoadLogicDiagram(state, content.busA, content.busB);
    redrawTraces(state.LanRegim == logic::kBusBGenerator);
}

} // namespace tralvex
