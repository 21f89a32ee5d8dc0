#pragma once
// Reading of the scenario file: INI text, "[section]" lines and "key=value" lines; ";" and "#"
// start comments. Keys and section names are case-sensitive and trimmed.

#include <map>
#include <string>

namespace tralvex::sim {

using IniSection = std::map<std::string, std::string>;
using IniText = std::map<std::string, IniSection>;

IniText parseIniText(const std::string& text);

} // namespace tralvex::sim
