#pragma once
// Numbers in scenario text, read and shown the same way by every section.

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace tralvex::sim {

// True when the whole text is one finite number: "nan" and "inf" read as numbers but describe
// no signal.
inline bool ReadScenarioNumber(std::string_view text, double& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// A bound as a message shows it, in its shortest form ("1e+09", "0.5").
inline std::string ScenarioNumberText(double value) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end);
}

} // namespace tralvex::sim
