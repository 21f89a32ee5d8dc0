#pragma once
// 1-Wire: reset pulses, presence pulses and bytes on the DQ line, with the commands of the
// DS18x20/DS1822 thermometer family named and the bytes that follow them numbered.

#include "logic_trace.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tralvex {

// One command of a device family: how many bytes follow it and which way they go
// (direction 1 labels them "WR byte № ", 0 "RD byte № ").
struct TDeviceInfo {
    std::uint8_t code;
    std::uint8_t following;
    std::uint8_t direction;
    std::string_view description;
};

// The thermometer family's commands, searched in this order.
extern const std::array<TDeviceInfo, 11> kThermometerCommands;

enum class OneWireDevice { Unknown, Thermometer };

enum class OneWireKind { Reset, Presence, Byte };

struct OneWireRow {
    OneWireKind kind = OneWireKind::Byte;
    std::uint8_t value = 0;
    std::string description; // column 2 of the table
    std::size_t sample = 0;  // first sample of the low pulse that starts the element
    double time = 0.0;       // µs
};

// Column 1 of the table: "Rst", "Prn" or the byte as two upper-case hexadecimal digits.
std::string OneWireCodeText(const OneWireRow& row);

// Decodes from startSample (marker 1, which should stand on a reset pulse). Throws UserError when
// the period exceeds 5 µs or when no reset pulse is found. A byte cut by the end of the trace or
// by a reset is dropped.
std::vector<OneWireRow> OneWireDecode(const LogicTrace& dq, std::size_t startSample, OneWireDevice device,
                                      std::size_t rowLimit = kNoRowLimit);

} // namespace tralvex
