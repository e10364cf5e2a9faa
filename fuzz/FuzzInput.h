#pragma once
// What every fuzz target does with its input: the bytes as a stream positioned at their
// start, and steps of the program for which a failure of the program's own is a valid
// outcome (anything else, a crash or a sanitizer report, is a finding).
#include "base/Failures.h"
#include "persist/stream/TMemoryStream.h"

#include <cstddef>
#include <cstdint>

class TFuzzInput : public TMemoryStream {
public:
    TFuzzInput(const std::uint8_t* data, std::size_t size) {
        Write(data, static_cast<std::int64_t>(size));
        SetPosition(0);
    }
};

// Runs step; false when it ended with a failure of the program.
template <typename TStep> bool Completes(const TStep& step) {
    try {
        step();
        return true;
    } catch (const Exception&) {
        return false;
    }
}
