#pragma once
// What `tralvex-cli decode` reads and how: the capture (a logic data file, or raw bus A bytes at a
// given period), the marker times the decoders start from, the protocol and its channels.

#include "one_wire.h"
#include "spi.h"
#include "uart.h"

#include <string>

namespace tralvex::cli {

enum class DecodeProtocol { Uart, Spi, I2c, OneWire };

constexpr int kNoChannel = -1;

struct DecodeOptions {
    DecodeProtocol protocol = DecodeProtocol::Uart;
    std::string inputPath; // a logic data file
    std::string rawPath;   // one byte per sample of bus A, bit n = channel An
    double rawPeriod = 0;  // µs, the period of the raw samples
    double marker1 = 0;    // µs
    double marker2 = 0;    // µs, where the TxD line of a UART is decoded from

    // Channels 0..15 (A0..A7, B0..B7), kNoChannel when not given.
    int rx = kNoChannel;
    int tx = kNoChannel;
    int baud = 9600;
    UartOptions uart;

    int sck = kNoChannel;
    int miso = kNoChannel;
    int mosi = kNoChannel;
    SpiOptions spi;

    int scl = kNoChannel;
    int sda = kNoChannel;

    int dq = kNoChannel;
    OneWireDevice device = OneWireDevice::Unknown;
};

} // namespace tralvex::cli
