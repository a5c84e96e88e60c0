#pragma once

#include <cstdint>
#include <vector>

// Milliseconds on the monotonic clock; the translation never reads a clock itself.
using DriverTime = std::int64_t;

// One event for the virtual device, as the kernel's input_event names it (type EV_KEY, an
// evdev key code, 1 down or 0 up). The output device follows each one with a SYN_REPORT, so
// the order of a combination's keys survives every reader.
struct OutputEvent {
    std::uint16_t type = 0;
    std::uint16_t code = 0;
    std::int32_t value = 0;

    friend bool operator==(const OutputEvent&, const OutputEvent&) = default;
};

using OutputEvents = std::vector<OutputEvent>;
