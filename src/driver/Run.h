#pragma once

#include "common/TextSink.h"

#include <span>
#include <string_view>

namespace zemlo {

inline constexpr int EXIT_INPUT_NOT_OPENED = -1;

// One whole run: banner, command line, the input measured, the summary and the log entry.
// arguments holds the program's name first. Returns the exit status.
int runZemlo(std::span<const std::string_view> arguments, Console& console);

} // namespace zemlo
