/*
 * Holds an INI text as a list of lines, each keeping its raw text, its section and, for key lines,
 * the trimmed key and value. parse builds the list; the readers scan it in order, matching section
 * and key names without regard to case; write edits the first matching line or inserts a new one.
 * text() joins the raw lines with '\n', so lines no write touched come back as they were read,
 * apart from dropped carriage returns and a leading byte-order mark.
 */
#include "ini_file.h"

#include "atomic_write.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace tralvex {

namespace {
// Strips spaces, tabs, CR and LF at both ends; "  a = 1 \r" becomes "a = 1", and all-blank text
// becomes "".
std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A ";" or "#" after white space ends the line's text.
std::string withoutTrailingComment(const std::string& t) {
    // Starts at index 1 because a comment sign at the very start marks the whole line as a
    // comment, which parse handles on its own. "x=5 ; note" becomes "x=5", while "x=a;b" is kept
    // whole because no blank precedes the ';'.
    for (std::size_t i = 1; i < t.size(); ++i)
        if ((t[i] == ';' || t[i] == '#') && (t[i - 1] == ' ' || t[i - 1] == '\t'))
            return trim(t.substr(0, i));
    return t;
}

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}
} // namespace

IniFile IniFile::parse(const std::string& text, IniComments comments) {
    IniFile ini;
    std::string section;
    std::istringstream in(text);
    std::string raw;
    bool first = true;
    while (std::getline(in, raw)) {
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        // A byte-order mark from another editor; all of them, as the text written back has none
        // and a second one would otherwise become part of a key there.
        while (first && raw.rfind("\xEF\xBB\xBF", 0) == 0)
            raw.erase(0, 3);
        first = false;
        // Lines before the first header belong to section "". Every line, blank or comment, is
        // kept so that text() can reproduce it.
        Line line{raw, section, {}, {}};
        std::string t = trim(raw);
        if (comments == IniComments::Trailing)
            t = withoutTrailingComment(t);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            section = trim(t.substr(1, t.size() - 2));
            line.section = section;
            line.header = true;
        } else if (!t.empty() && t[0] != ';' && t[0] != '#') {
            auto eq = t.find('=');
            // The eq > 0 test means a line such as "=5" gets no key; it stays as raw text only and
            // is never read.
            if (eq != std::string::npos && eq > 0) {
                line.key = trim(t.substr(0, eq));
                line.value = trim(t.substr(eq + 1));
            }
        }
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

IniFile IniFile::load(const std::filesystem::path& path, IniComments comments) {
    std::error_code ec;
    // A file that is absent, or whose existence cannot be checked, gives an empty IniFile, so a
    // later save creates it from scratch.
    if (!std::filesystem::exists(path, ec))
        return {};
    return parse(ReadWholeFile(path, kSmallFileLimit), comments);
}

std::optional<std::string> IniFile::value(const std::string& section, const std::string& key) const {
    // With duplicate keys the first one wins, and write updates only that same first line.
    for (const Line& l : lines_)
        if (!l.key.empty() && sameName(l.section, section) && sameName(l.key, key))
            return l.value;
    return std::nullopt;
}

std::string IniFile::readString(const std::string& section, const std::string& key, const std::string& fallback) const {
    return value(section, key).value_or(fallback);
}

long long IniFile::readInteger(const std::string& section, const std::string& key, long long fallback) const {
    auto v = value(section, key);
    if (!v || v->empty())
        return fallback;
    long long n = 0;
    auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    // The whole value must be an integer: "12abc", "1.5" and "+5" all give the fallback, since
    // from_chars takes no leading '+'.
    return (ec == std::errc() && end == v->data() + v->size()) ? n : fallback;
}

bool IniFile::readBool(const std::string& section, const std::string& key, bool fallback) const {
    // Any nonzero integer is true, "2" included; a value that is not an integer gives the
    // fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

bool IniFile::hasSection(const std::string& section) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& l) { return l.header && sameName(l.section, section); });
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> names;
    for (const Line& l : lines_) {
        // Blank and comment lines are skipped, so comments ahead of the first header do not list
        // section "". Names come in order of first appearance, each once.
        if (!l.header && l.key.empty())
            continue;
        if (std::none_of(names.begin(), names.end(), [&](const std::string& n) { return sameName(n, l.section); }))
            names.push_back(l.section);
    }
    return names;
}

std::vector<std::pair<std::string, std::string>> IniFile::entries(const std::string& section) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Line& l : lines_)
        if (!l.key.empty() && sameName(l.section, section))
            out.emplace_back(l.key, l.value);
    return out;
}

void IniFile::write(const std::string& section, const std::string& key, const std::string& value) {
    // Records the last non-blank line of the section, so a new key goes directly after the
    // section's last entry, ahead of the blank lines that come before the next header.
    std::ptrdiff_t lastOfSection = -1;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& l = lines_[i];
        if (!sameName(l.section, section))
            continue;
        std::string t = trim(l.raw);
        bool header = t.size() >= 2 && t.front() == '[';
        if (header || !t.empty())
            lastOfSection = static_cast<std::ptrdiff_t>(i);
        if (!l.key.empty() && sameName(l.key, key)) {
            l.value = value;
            // The line is rebuilt as key=value, so spaces around '=' and any trailing comment on
            // that line are lost.
            l.raw = l.key + "=" + value;
            return;
        }
    }
    Line line{key + "=" + value, section, key, value};
    if (lastOfSection < 0) {
        // Adds a blank separator line when the text does not already end with a blank line, then
        // appends the new section at the very end.
        if (!lines_.empty() && !trim(lines_.back().raw).empty())
            lines_.push_back({"", lines_.back().section, {}, {}});
        lines_.push_back({"[" + section + "]", section, {}, {}, true});
        lines_.push_back(std::move(line));
    } else {
        lines_.insert(lines_.begin() + lastOfSection + 1, std::move(line));
    }
}

void IniFile::writeInteger(const std::string& section, const std::string& key, long long value) {
    write(section, key, std::to_string(value));
}

void IniFile::writeBool(const std::string& section, const std::string& key, bool value) {
    write(section, key, value ? "1" : "0");
}

std::string IniFile::text() const {
    std::string out;
    for (const Line& l : lines_) {
        out += l.raw;
        out += '\n';
    }
    return out;
}

void IniFile::save(const std::filesystem::path& path) const {
    // Writes through WriteFileAtomically, so a failed save leaves an existing file as it was.
    WriteFileAtomically(path, text());
}

} // namespace tralvex
