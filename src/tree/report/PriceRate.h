#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zemlo {

inline constexpr std::int32_t DEFAULT_RATE_CENTS = 10;

// The cents per program line that a --price value names, read as zemlo reads the rate of
// its -p option: up to four characters, decimal, or binary, octal or hexadecimal closed by
// b, q or h in either case (101b, 17q, 3E7h). An empty value is the default rate. Unlike
// zemlo, which reads what it can and keeps the default otherwise, anything else is refused
// (empty result): trailing text, a longer value, and a rate outside 1 to 999.
std::optional<std::int32_t> readRate(std::string_view text);

} // namespace zemlo
