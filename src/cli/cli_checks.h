#pragma once
// Checks of command-line values, as CLI11 validators, and the sub-command helper both option
// files use. A refused value comes back from the parser
// as a ValidationError "--name: «value»", which the caller turns into its Russian message; the
// validators' descriptions are what --help shows as the allowed values.

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace tralvex::cli {

// A frame is waited for a day at most, s; a longer wait would overflow the clock's nanoseconds.
constexpr double kLongestWait = 86400.0;

// Whole-text readings; a number must be finite.
bool ReadInteger(const std::string& text, long long& n);
bool ReadNumber(const std::string& text, double& v);

CLI::Validator IntegerOneOf(std::vector<int> allowed);
CLI::Validator IntegerIn(long long low, long long high);
// A finite number in [low, high], or (low, high] when the low end is excluded.
CLI::Validator NumberIn(double low, double high, bool lowIncluded = true);
CLI::Validator WordOf(std::vector<std::string> words);
// A logic channel by name (A0..A7, B0..B7, either case) or number 0..15; the value becomes the
// number.
CLI::Validator LogicChannel();

// A sub-command listed under "Команды", its --help under "Параметры".
CLI::App* AddCommand(CLI::App& parent, const char* name, const char* help);

// The logic channel of a name or number, or -1.
int ChannelNumber(const std::string& text);

} // namespace tralvex::cli
