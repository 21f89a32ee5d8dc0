#pragma once
// INI text as the application's settings and data files use it: "[section]" and "key=value"
// lines, UTF-8. Values are read by section and key (case-insensitive, as the files are
// hand-edited on other systems too). Writing a key replaces its value in place, or appends it
// at the end of its section, so a writer that writes keys in a fixed order produces them in
// that order in a new file and keeps every other line of an existing one.
//
// Lines starting with ";" or "#" are comments. Hand-written files (the simulated instrument's
// scenarios) may also end a line with a comment: a ";" or "#" after a space or tab. The
// application's own files do not allow that, as their values (folders, channel names) may hold
// those characters.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tralvex {

enum class IniComments { WholeLine, Trailing };

class IniFile {
public:
    IniFile() = default;
    static IniFile parse(const std::string& text, IniComments comments = IniComments::WholeLine);
    // A file that does not exist reads as empty; one that cannot be read throws UserError.
    static IniFile load(const std::filesystem::path& path, IniComments comments = IniComments::WholeLine);

    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    std::string readString(const std::string& section, const std::string& key, const std::string& fallback) const;
    // Whole decimal numbers only; anything else gives the fallback.
    long long readInteger(const std::string& section, const std::string& key, long long fallback) const;
    bool readBool(const std::string& section, const std::string& key, bool fallback) const; // "1"/"0"
    bool hasSection(const std::string& section) const;
    // Section names as written, in file order, each once; the lines before the first section
    // count as the section "" when they hold keys.
    std::vector<std::string> sections() const;
    // The key=value lines of a section in file order, keys as written.
    std::vector<std::pair<std::string, std::string>> entries(const std::string& section) const;

    void write(const std::string& section, const std::string& key, const std::string& value);
    void writeInteger(const std::string& section, const std::string& key, long long value);
    void writeBool(const std::string& section, const std::string& key, bool value);

    std::string text() const;
    void save(const std::filesystem::path& path) const; // atomically; throws UserError

private:
    struct Line {
        std::string raw;     // the line as it stands (comments, blank lines, sections)
        std::string section; // section the line belongs to
        std::string key;     // empty unless a key=value line
        std::string value;
        bool header = false; // a "[section]" line
    };
    std::vector<Line> lines_;
};

} // namespace tralvex
