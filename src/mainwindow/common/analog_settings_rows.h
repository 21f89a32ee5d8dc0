#pragma once
// The settings rows every analogue page stores under its prefix (Osc, FFT, Rec): the range of
// each channel, the channel set and the Tag of the time/div or frequency button.

#include "shell/settings_table.h"

#include <string>

namespace tralvex {

template <class Page>
void addAnalogPageRows(SettingsTable& table, const std::string& prefix, long long tagDefault, Page* page) {
    for (int channel : {1, 2}) {
        table.add(integerRow(
            prefix + "VoltDivCh" + std::to_string(channel), 200,
            [page, channel](long long v) { page->applyVoltDivSetting(channel, static_cast<int>(v)); },
            [page, channel] { return static_cast<long long>(page->voltDivSetting(channel)); }));
    }
    table.add(integerRow(
        prefix + "OnCh", 3, [page](long long v) { page->applyOnChSetting(channelBitsFromSetting(v)); },
        [page] { return static_cast<long long>(page->onChSetting()); }));
    table.add(integerRow(
        prefix + "TagDiv", tagDefault, [page](long long tag) { page->applyTagDivSetting(static_cast<int>(tag)); },
        [page] { return static_cast<long long>(page->tagDivSetting()); }));
}

} // namespace tralvex
