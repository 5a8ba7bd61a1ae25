#pragma once

#include <cstdint>

namespace zemlo::system {

// Seconds since 1970-01-01 UTC: now, or the time that SOURCE_DATE_EPOCH names, so that a
// page made twice from the same tree can be the same bytes, as reproducible builds expect.
std::int64_t currentTime();

} // namespace zemlo::system
