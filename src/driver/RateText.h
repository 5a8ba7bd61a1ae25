#pragma once

#include "common/TextSink.h"

#include <cstdint>
#include <string_view>

namespace zemlo {

// The value of c as a digit: 0 to 9, and 10 to 15 for the letters A to F and a to f when
// hexLettersAllowed is set; -1 for anything else.
std::int32_t digitValue(char c, bool hexLettersAllowed);

// Reads text[start, end) as an assembler number literal: digits closed by B or b (binary),
// Q or q (octal), H or h (hexadecimal) or any other non-digit but "$" (decimal). The
// position text.size() reads as a NUL byte; end is at most text.size() + 1. Returns 0 when
// nothing closes a number that fits its radix. A binary number writes "result=" and its
// value to output.
std::int32_t textToNumber(std::string_view text, std::int32_t end, std::int32_t start,
                          TextSink& output);

} // namespace zemlo
