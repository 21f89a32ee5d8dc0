#include "logic_periods.h"

#include "usb_cmd.h"

namespace tralvex::logic {

namespace {

// Anything but the three known roles counts as "bus B unused", as the mode buttons do.
std::uint8_t knownRegim(std::uint8_t lanRegim) {
    return lanRegim == 0 || lanRegim == 2 ? lanRegim : 1;
}

} // namespace

double FastestLogicPeriod(std::uint8_t lanRegim) {
    return kLogicFastestPeriodUs[knownRegim(lanRegim)];
}

double LogicPeriodForTag(int tag, std::uint8_t lanRegim) {
    return tag == 0 ? FastestLogicPeriod(lanRegim) : static_cast<double>(tag);
}

std::pair<std::uint8_t, std::uint8_t> LogicPeriodCodeFor(double periodUs, std::uint8_t lanRegim) {
    return LogicPeriodCode(periodUs, knownRegim(lanRegim));
}

bool LogicAxisInMs(double periodUs) {
    return periodUs >= 100.0;
}

std::string LogicTimeDivButtonName(int tag) {
    return tag == 0 ? "spbtLANTimeDiv05us" : "spbtLANTimeDiv" + std::to_string(tag) + "us";
}

FastestPeriodTexts FastestPeriodButtonTexts(std::uint8_t lanRegim) {
    // The last letter of the captions is a Latin "c", as the instrument's software always wrote it.
    static constexpr FastestPeriodTexts kTexts[] = {
        {"0,5мкc", "Задание периода дискретизации Tд =0,5833333 мкс (Fд = 1,71428 МГц)"},
        {"0,3мкc", "Задание периода дискретизации Tд =0,375 мкс (Fд = 2,66666 МГц)"},
        {"0,6мкc", "Задание периода дискретизации Tд =0,625 мкс (Fд = 1,6 МГц)"},
    };
    return kTexts[knownRegim(lanRegim)];
}

} // namespace tralvex::logic
