#pragma once

#include <cstdint>

namespace zemlo {

// A line is read into a buffer of this many bytes: at most 1023 bytes of text and a NUL.
// A longer line reaches the classifier as several lines.
inline constexpr std::int32_t LINE_BUFFER_SIZE = 1024;
inline constexpr std::int32_t MAX_PIECE_LENGTH = LINE_BUFFER_SIZE - 1;

} // namespace zemlo
