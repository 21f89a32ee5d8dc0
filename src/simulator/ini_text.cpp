/*
 * Turns scenario text into a map of sections, each a map of keys to values, reading line by line.
 * Keys that come before any header go under the empty section name, and a repeated key keeps its
 * last value.
 */
#include "ini_text.h"

#include <sstream>

namespace tralvex::sim {

namespace {
std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
} // namespace

IniText parseIniText(const std::string& text) {
    IniText ini;
    std::string section;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = trim(line.substr(1, line.size() - 2));
            // Indexing the map creates the section, so a header with no keys under it still
            // appears in the result.
            ini[section];
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // Lines with no '=' were skipped above; a line like "[x" that lacks its closing bracket is
        // read here as a key line.
        ini[section][trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return ini;
}

} // namespace tralvex::sim
