#pragma once

#include "common/LineCounters.h"
#include "common/SourceMode.h"
#include "common/TextSink.h"
#include "platform/Files.h"

#include <cstddef>
#include <limits>

namespace zemlo {

// Reads the input to its end, or to a 0x1A byte, and classifies its lines in mode, writing
// the classifiers' traces and messages to the console. A read error ends the reading like
// the end of the file: the lines so far count. A large file is read on as many threads as
// pay, or at most mostThreads: a caller that measures several files at once keeps its
// memory and its threads bounded so. 1 reads line by line.
void measure(InputFile& input, SourceMode mode, LineCounters& counters, Console& console,
             std::size_t mostThreads = std::numeric_limits<std::size_t>::max());

} // namespace zemlo
