/*
 * Reads the system clock in whole seconds unless the environment holds a usable override, which is
 * looked up anew on each call.
 */
#include "platform/Clock.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <string_view>

namespace zemlo::system {

std::int64_t currentTime() {
    if (const char* fixed = std::getenv("SOURCE_DATE_EPOCH")) {
        const std::string_view text(fixed);
        std::int64_t seconds = 0;
        const auto [end, failure] =
            std::from_chars(text.data(), text.data() + text.size(), seconds);
        // The whole value must be a non-negative decimal that fits 64 bits: "12x" stops at the x,
        // and it, "-1" and an empty value fall through to the clock without an error.
        if (failure == std::errc() && end == text.data() + text.size() && seconds >= 0)
            return seconds;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

} // namespace zemlo::system
