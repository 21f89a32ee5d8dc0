#pragma once
// A command frame written before a frame wait, and the pause the instrument needs after it (the
// generator pattern goes out in blocks the instrument stores one at a time).

#include "usb_cmd.h"

#include <chrono>

namespace tralvex {

struct TimedWrite {
    CommandBytes frame;
    std::chrono::milliseconds pauseAfter{0};
};

} // namespace tralvex
