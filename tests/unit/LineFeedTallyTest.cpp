// The line feeds counted chunk by chunk, in any order, are summed in file order, and a
// chunk knows its sum only once every chunk before it has been counted.

#include "parallel/LineFeedTally.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace zemlo {
namespace {

TEST(LineFeedTally, SumsInFileOrderWhateverTheOrderOfCounting) {
    LineFeedTally tally(4);
    tally.count(1, 10);
    EXPECT_EQ(tally.lineFeedsBefore(1), std::nullopt); // chunk 0 is not counted yet
    tally.count(2, 20);
    tally.count(0, 5);
    EXPECT_EQ(tally.lineFeedsBefore(0), 0u);
    EXPECT_EQ(tally.lineFeedsBefore(1), 5u);
    EXPECT_EQ(tally.lineFeedsBefore(2), 15u);
    EXPECT_EQ(tally.lineFeedsBefore(3), std::nullopt); // not counted at all
    tally.count(3, 0);
    EXPECT_EQ(tally.lineFeedsBefore(3), 35u);
}

// The chunks that a ring of four slots holds at once are counted in every order, and the
// sums go on past the point where the tally's own entries are reused.
TEST(LineFeedTally, KeepsSummingAcrossItsEntries) {
    constexpr std::size_t HELD = 4;
    LineFeedTally tally(HELD);
    std::uint64_t expected = 0;
    for (std::uint64_t first = 0; first < 40; first += HELD) {
        const std::vector<std::uint64_t> order = {first + 2, first + 3, first + 1, first};
        for (const std::uint64_t chunk : order)
            tally.count(chunk, chunk * 3 + 1);
        for (std::uint64_t chunk = first; chunk < first + HELD; ++chunk) {
            EXPECT_EQ(tally.lineFeedsBefore(chunk), expected) << "chunk " << chunk;
            expected += chunk * 3 + 1;
        }
    }
}

} // namespace
} // namespace zemlo
