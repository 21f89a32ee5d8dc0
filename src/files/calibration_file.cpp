/*
 * Saves and loads the calibration table through IniFile, with every key in section "main". Saving
 * loads any existing file first, so its other lines and key positions survive, then overwrites the
 * row and coefficient keys and saves through WriteFileAtomically. Loading reads at most
 * kSmallFileLimit bytes and parses them, with "count" deciding how many rows are read back.
 */
#include "calibration_file.h"

#include "atomic_write.h"
#include "ini_file.h"

#include <algorithm>

namespace tralvex {

namespace {

const std::string kSection = "main";

// The calibration table has 64 data rows; a larger count cannot come from it.
constexpr long long kMaxRows = 64;

} // namespace

void SaveCalibrationFile(const std::filesystem::path& path, const CalibrationFileData& data) {
    IniFile ini = IniFile::load(path);
    // Row keys beyond the new row count, left by an earlier and longer table, stay in the file;
    // the "count" key written below keeps a load from reading them.
    for (std::size_t r = 0; r < data.rows.size(); ++r) {
        const std::string n = std::to_string(r + 1);
        ini.write(kSection, "uiz" + n, data.rows[r].measured);
        ini.write(kSection, "ue" + n, data.rows[r].reference);
    }
    // An absent coefficient is written as an empty value rather than left out, so the next load
    // returns "" for it, not nullopt.
    ini.write(kSection, "u0", data.u0.value_or(""));
    ini.write(kSection, "u0_", data.u0_.value_or(""));
    ini.write(kSection, "k", data.k.value_or(""));
    ini.write(kSection, "k_", data.k_.value_or(""));
    ini.writeInteger(kSection, "count", static_cast<long long>(data.rows.size()));
    ini.save(path);
}

CalibrationFileData LoadCalibrationFile(const std::filesystem::path& path) {
    return ParseCalibrationFile(ReadWholeFile(path, kSmallFileLimit));
}

CalibrationFileData ParseCalibrationFile(const std::string& text) {
    const IniFile ini = IniFile::parse(text);
    CalibrationFileData data;
    // A missing or non-numeric count reads as 0 through readInteger's fallback, and a negative one
    // clamps to 0. A count above 64 clamps to 64, so count=100 loads rows 1..64 only.
    const long long count = std::clamp(ini.readInteger(kSection, "count", 0), 0LL, kMaxRows);
    for (long long r = 1; r <= count; ++r) {
        const std::string n = std::to_string(r);
        data.rows.push_back({ini.readString(kSection, "uiz" + n, ""), ini.readString(kSection, "ue" + n, "")});
    }
    data.u0 = ini.value(kSection, "u0");
    data.u0_ = ini.value(kSection, "u0_");
    data.k = ini.value(kSection, "k");
    data.k_ = ini.value(kSection, "k_");
    return data;
}

} // namespace tralvex
