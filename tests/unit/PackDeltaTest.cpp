// Objects made from a base by a delta of git's packs, and deltas that do not fit their base.

#include "tree/git/PackDelta.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zemlo::git {
namespace {

using namespace std::string_literals; // deltas hold NUL bytes

// A made that holds an empty string is a success with no bytes, as in "nothing made of nothing";
// only std::nullopt stands for a refusal.
struct DeltaCase {
    std::string name;
    std::string base;
    std::string delta;
    std::optional<std::string> made; // empty: the delta does not fit the base
};

// The sizes of a delta's header, 7 bits a byte, least first.
std::string sizeBytes(std::uint64_t size) {
    std::string bytes;
    // The body runs once even for size 0, which so gives one zero byte rather than none.
    do {
        const auto low = static_cast<char>(size & 0x7F);
        size >>= 7;
        // The top bit says that another byte follows. Size 0x10005 gives 0x85, 0x80, 0x04: the low
        // seven bits 5, then 0, then 4, the last without the top bit.
        bytes += static_cast<char>(low | (size != 0 ? 0x80 : 0));
    } while (size != 0);
    return bytes;
}

std::string header(std::size_t base, std::size_t made) {
    return sizeBytes(base) + sizeBytes(made);
}

TEST(PackDelta, MakesTheObjectOrRefusesTheDelta) {
    // Five bytes over 0x10000, so that a copy of 0x10000 bytes from offset 5 ends exactly at the
    // base's end.
    const std::string big(0x10000 + 5, 'b');
    // In a copy such as 0x91 0x03 0x04, the top bit marks the copy, bit 0 announces one offset
    // byte and bit 4 one size byte: four bytes from offset 3. An instruction below 0x80 inserts
    // that many bytes that follow it. "\x03" stands apart from "abc" because a hex escape would
    // take those letters as further digits, and the s suffix keeps the NULs within a literal.
    const std::vector<DeltaCase> cases = {
        {"an insert", "",
         header(0, 3) + "\x03"
                        "abc",
         "abc"},
        {"a copy of the base's middle", "0123456789", header(10, 4) + "\x91\x03\x04", "3456"},
        {"a copy from offset 0 names no offset byte", "0123", header(4, 2) + "\x90\x02", "01"},
        {"copies and inserts in turn", "hello world",
         header(11, 12) + "\x90\x05"
                          "\x02"
                          ", "
                          "\x91\x06\x05",
         "hello, world"},
        {"a copy of size 0 is one of 0x10000 bytes", big, header(big.size(), 0x10000) + "\x81\x05",
         big.substr(5)},
        {"an offset and size of several bytes", big,
         header(big.size(), 3) + "\xB3\x01\x00\x03\x00"s, big.substr(1, 3)},
        {"nothing made of nothing", "", header(0, 0), ""},
        {"a base of another size", "0123", header(5, 1) + "\x90\x01", std::nullopt},
        {"a copy beyond the base's end", "0123", header(4, 2) + "\x91\x03\x02", std::nullopt},
        {"an insert cut short", "",
         header(0, 3) + "\x03"
                        "ab",
         std::nullopt},
        {"a copy's bytes cut short", "0123", header(4, 2) + "\x91\x01", std::nullopt},
        {"the reserved instruction 0", "", header(0, 1) + std::string(1, '\0') + "a", std::nullopt},
        {"less made than the header says", "",
         header(0, 4) + "\x03"
                        "abc",
         std::nullopt},
        {"more made than the header says", "",
         header(0, 2) + "\x03"
                        "abc",
         std::nullopt},
    };
    for (const DeltaCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The header must read well in every row, the refused ones too, so that a refusal can come
        // only from applyDelta.
        const std::optional<DeltaHeader> sizes = readDeltaHeader(row.delta);
        ASSERT_TRUE(sizes.has_value());
        std::string made(static_cast<std::size_t>(sizes->resultSize), '\0');
        const bool fits = applyDelta(row.base, row.delta, *sizes, made.data());
        // Stops the test on a mismatch, so that row.made is read below only where it holds a
        // value.
        ASSERT_EQ(fits, row.made.has_value());
        if (fits) {
            EXPECT_EQ(made, *row.made);
        }
    }
}

TEST(PackDelta, AHeaderCutShortOrTooLargeIsNone) {
    // Ten bytes of 0xFF carry 70 bits before the size even ends, and in "\x05\x85" the second size
    // announces a byte that never comes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"the result's size missing", sizeBytes(5)},
        {"a size that goes on", "\x05\x85"},
        {"a size beyond 64 bits", std::string(10, '\xFF') + "\x01\x00"s},
    };
    for (const auto& [name, delta] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(readDeltaHeader(delta).has_value());
    }
    const std::optional<DeltaHeader> largest =
        readDeltaHeader(std::string(9, '\xFF') + "\x01\x00"s);
    ASSERT_TRUE(largest.has_value());
    // Nine bytes of seven bits fill 63 bits and the 0x01 sets the last one. With the single byte
    // of the result's size that makes 11 bytes, where the instructions start.
    EXPECT_EQ(largest->baseSize, UINT64_MAX);
    EXPECT_EQ(largest->instructions, 11U);
}

} // namespace
} // namespace zemlo::git
