#pragma once

#include "common/SourceMode.h"
#include "common/TextSink.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace zemlo {

// The single space that inputFileName holds until a file name is given.
inline constexpr std::string_view NO_INPUT_FILE = " ";

// What the command line leaves for the run.
struct RunSettings {
    SourceMode mode = SourceMode::CFamily;
    std::int32_t rateCents = 10;
    bool priceRequested = false;
    std::string_view inputFileName = NO_INPUT_FILE;
    bool usageRequested = false;
};

// Works through the arguments (the program's name not among them), writing what the
// options and the argument errors write, then the closing checks: no input file, and the
// empty line that precedes the usage text after an error.
RunSettings readCommandLine(std::span<const std::string_view> arguments, Console& console);

void writeUsage(TextSink& output);

} // namespace zemlo
