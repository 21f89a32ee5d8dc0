#pragma once
// Calibration table files: INI text with one section "main" holding the rows of the calibration
// window's table and the texts of its four coefficient edits. Every value is the text as the
// user typed it (or as the window wrote it), so numbers keep whatever decimal separator they
// were written with; this file never converts them.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tralvex {

struct CalibrationFileRow {
    std::string measured;  // column Uиз
    std::string reference; // column Uэ
};

struct CalibrationFileData {
    std::vector<CalibrationFileRow> rows;
    // The edits' texts; a key missing from a file reads as nullopt (the edit keeps its text).
    std::optional<std::string> u0;  // old Uo
    std::optional<std::string> u0_; // new Uo
    std::optional<std::string> k;   // old K
    std::optional<std::string> k_;  // new K
};

// Keys "uiz<n>" and "ue<n>" row by row, then "u0", "u0_", "k", "k_" and "count". An existing file
// keeps its other lines and its keys' places. Throws UserError when the file cannot be written.
void SaveCalibrationFile(const std::filesystem::path& path, const CalibrationFileData& data);

// "count" rows (0 when missing; a row key that is missing reads as empty text). Throws UserError
// when the file cannot be read.
CalibrationFileData LoadCalibrationFile(const std::filesystem::path& path);
// The same from the file's text.
CalibrationFileData ParseCalibrationFile(const std::string& text);

} // namespace tralvex
