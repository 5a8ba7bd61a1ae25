#pragma once

#include "common/LineCounters.h"
#include "common/TextSink.h"

#include <cstdint>
#include <string_view>

namespace zemlo {

// Whole dollars for programLines at rateCents a line; the cents below a dollar are dropped.
std::int64_t priceDollars(std::int32_t rateCents, std::int64_t programLines);

// Writes the totals of a run to the console and the entry for the log, line by line, each
// console line before its twin in the log. The rate and price lines come only when
// priceRequested is set.
void writeSummary(const LineCounters& counters, std::int32_t rateCents, bool priceRequested,
                  std::string_view inputFileName, TextSink& console, TextSink& log);

} // namespace zemlo
