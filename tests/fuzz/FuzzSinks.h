#pragma once

#include "common/TextSink.h"

#include <string>

namespace zemlo::fuzz {

// Keeps what was written, so that a target can compare two runs.
class StringSink final : public TextSink {
public:
    void write(std::string_view text) override { text_ += text; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Stops the fuzzer with the input that broke a property, as a crash would.
inline void require(bool property) {
    if (!property)
        __builtin_trap();
}

} // namespace zemlo::fuzz
