#pragma once

#include "common/LineCounters.h"
#include "common/SourceMode.h"
#include "common/TextSink.h"
#include "platform/Files.h"

namespace zemlo {

// Reads the input to its end, or to a 0x1A byte, and classifies its lines in mode, writing
// the classifiers' traces and messages to the console. A read error ends the reading like
// the end of the file: the lines so far count.
void measure(InputFile& input, SourceMode mode, LineCounters& counters, Console& console);

} // namespace zemlo
