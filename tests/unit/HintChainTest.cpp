// What the chunks before one name for it: the nearest that named a hint, through those
// that named none, back to the start of the file; unknown as soon as one of them is not
// told yet, was not classified, or is no longer held.

#include "parallel/HintChain.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zemlo {
namespace {

TEST(HintChain, TheNearestChunkThatNamedOneNamesItForTheChunksAfterIt) {
    struct Told {
        std::uint64_t chunk;
        bool known;
        std::optional<char> named;
    };
    struct Case {
        std::string name;
        std::vector<Told> told;
        std::uint64_t chunk;
        std::optional<char> hint;
    };
    const std::vector<Case> cases = {
        {"the first chunk begins with the first hint", {}, 0, '#'},
        {"nothing told before it", {}, 1, std::nullopt},
        {"the chunk before named one", {{0, true, '@'}}, 1, '@'},
        {"the chunk before named none", {{0, true, std::nullopt}}, 1, '#'},
        {"passed on through chunks that name none",
         {{0, true, '@'}, {1, true, std::nullopt}, {2, true, std::nullopt}},
         3,
         '@'},
        {"the nearest one counts", {{0, true, '@'}, {1, true, '!'}}, 2, '!'},
        {"a chunk between not told yet",
         {{0, true, '@'}, {2, true, std::nullopt}},
         3,
         std::nullopt},
        {"a chunk between not classified",
         {{0, true, '@'}, {1, false, std::nullopt}},
         2,
         std::nullopt},
        {"an unclassified chunk further back does not count",
         {{0, false, std::nullopt}, {1, true, '~'}},
         2,
         '~'},
        {"what the chunk itself names is for those after it", {{1, true, '@'}}, 1, std::nullopt},
        // Four held: a chunk looks back over three at most.
        {"further back than held",
         {{4, true, '@'},
          {5, true, std::nullopt},
          {6, true, std::nullopt},
          {7, true, std::nullopt}},
         8,
         std::nullopt},
        {"as far back as held",
         {{5, true, '@'}, {6, true, std::nullopt}, {7, true, std::nullopt}},
         8,
         '@'},
        {"an entry held for a later chunk", {{4, true, '@'}}, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HintChain<char> chain(4, '#');
        for (const Told& told : c.told)
            chain.tell(told.chunk, told.known, told.named);
        EXPECT_EQ(chain.hintFor(c.chunk), c.hint);
    }
}

} // namespace
} // namespace zemlo
