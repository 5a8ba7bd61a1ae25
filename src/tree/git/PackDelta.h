#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zemlo::git {

// A delta of git's packs makes an object from a base: after the sizes of the base and of
// the result, each 7 bits a byte, least first, come instructions that copy a stretch of
// the base (an instruction byte with its top bit set, then the bytes of the offset and of
// the size that its low bits name) or insert the next 1 to 127 bytes of the delta itself.
struct DeltaHeader {
    std::uint64_t baseSize = 0;
    std::uint64_t resultSize = 0;
    std::size_t instructions = 0; // where they start in the delta
};

// The sizes at the delta's start; empty when they run past its end or do not fit 64 bits.
std::optional<DeltaHeader> readDeltaHeader(std::string_view delta);

// Writes the object that the delta makes of base into result, which holds exactly its
// size. False when the delta is not one for this base: a copy beyond the base's end, an
// instruction cut short, a reserved instruction, or a result of another size.
bool applyDelta(std::string_view base, std::string_view delta, const DeltaHeader& header,
                char* result);

} // namespace zemlo::git
