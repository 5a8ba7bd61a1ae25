/*
 * Rebuilds an object from its base and a delta in two steps. The header is read first and tells
 * the caller how many bytes the result needs and where the instructions start. The same delta and
 * header then go to the second step, which runs through the instructions once and appends to the
 * result. Malformed input ends in false, perhaps with part of the result already written.
 */
#include "tree/git/PackDelta.h"

#include <cstring>

namespace zemlo::git {
namespace {

constexpr unsigned char COPY = 0x80;
// A copy's size of 0 stands for this one, the most that a copy of three size bytes lacks.
constexpr std::uint64_t WHOLE_COPY = 0x10000;
constexpr int OFFSET_BYTES = 4;
constexpr int SIZE_BYTES = 3;

// Bytes 0x90 0x01 give 16 + (1 << 7) = 144. At shift 63 just the lowest bit still fits, so a tenth
// byte with any higher one is refused.
bool readSize(std::string_view delta, std::size_t& at, std::uint64_t& size) {
    size = 0;
    for (int shift = 0; at < delta.size(); shift += 7) {
        const auto byte = static_cast<unsigned char>(delta[at++]);
        if (shift > 63 || (shift == 63 && (byte & 0x7E) != 0))
            return false;
        size |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

// The little-endian bytes that the instruction's bits from first on name, the rest 0.
bool readFlagged(std::string_view delta, std::size_t& at, unsigned char instruction, int first,
                 int count, std::uint64_t& value) {
    value = 0;
    for (int n = 0; n < count; ++n) {
        // A byte left out takes no room in the delta but keeps its place in the value: 0x92 0x01
        // 0x05 copies 5 bytes from offset 0x100.
        if ((instruction & (1U << (first + n))) == 0)
            continue;
        if (at == delta.size())
            return false;
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(delta[at++])) << (8 * n);
    }
    return true;
}

} // namespace

std::optional<DeltaHeader> readDeltaHeader(std::string_view delta) {
    DeltaHeader header;
    std::size_t at = 0;
    if (!readSize(delta, at, header.baseSize) || !readSize(delta, at, header.resultSize))
        return std::nullopt;
    header.instructions = at;
    return header;
}

bool applyDelta(std::string_view base, std::string_view delta, const DeltaHeader& header,
                char* result) {
    if (header.baseSize != base.size())
        return false;
    std::uint64_t written = 0;
    for (std::size_t at = header.instructions; at < delta.size();) {
        const auto instruction = static_cast<unsigned char>(delta[at++]);
        if ((instruction & COPY) != 0) {
            std::uint64_t offset = 0;
            std::uint64_t size = 0;
            if (!readFlagged(delta, at, instruction, 0, OFFSET_BYTES, offset) ||
                !readFlagged(delta, at, instruction, OFFSET_BYTES, SIZE_BYTES, size))
                return false;
            if (size == 0)
                size = WHOLE_COPY;
            // Written never exceeds resultSize, so these subtractions cannot wrap, whereas offset
            // + size is never formed.
            if (offset > base.size() || size > base.size() - offset ||
                size > header.resultSize - written)
                return false;
            std::memcpy(result + written, base.data() + offset, static_cast<std::size_t>(size));
            written += size;
            continue;
        }
        if (instruction == 0) // reserved
            return false;
        if (instruction > delta.size() - at || instruction > header.resultSize - written)
            return false;
        std::memcpy(result + written, delta.data() + at, instruction);
        at += instruction;
        written += instruction;
    }
    // Instructions that run out early leave the result short.
    return written == header.resultSize;
}

} // namespace zemlo::git
