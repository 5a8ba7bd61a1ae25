/*
 * Instantiates the measuring templates for InputFile, so that callers of measure compile without
 * including them.
 */
#include "driver/Measure.h"

#include "driver/MeasureInput.h"

namespace zemlo {

void measure(InputFile& input, SourceMode mode, LineCounters& counters, Console& console,
             std::size_t mostThreads) {
    measureInput(input, mode, counters, console, mostThreads);
}

} // namespace zemlo
