// What the chunks before one name for it: the nearest that named a hint, through those
// that named none, back to the start of the file; unknown as soon as one of them is not
// told yet, was not classified, or is no longer held. A worker that watches for the chunks
// before its own sees one told meanwhile.

#include "parallel/HintChain.h"

#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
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

// Watching answers as looking once does for every chunk that is told, was not classified or
// is no longer held, and waits for a chunk not told yet until another thread tells it.
TEST(HintChain, WatchingSeesAChunkToldMeanwhileOnAnotherThread) {
    struct Case {
        std::string name;
        std::optional<char> tellingMeanwhile; // what the chunk before names, told meanwhile
        std::optional<char> hint;
    };
    const std::vector<Case> cases = {
        {"names one", '@', '@'},
        {"names none, passing on what the chunk before it named", std::nullopt, '!'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HintChain<char> chain(4, '#');
        chain.tell(0, true, '!');
        std::thread telling([&] { chain.tell(1, true, c.tellingMeanwhile); });
        // Long enough for any thread to be started on a loaded machine.
        EXPECT_EQ(chain.hintFor(2, std::chrono::minutes(1)), c.hint);
        telling.join();
    }
    HintChain<char> chain(4, '#');
    chain.tell(0, true, '@');
    chain.tell(1, false, std::nullopt);
    EXPECT_EQ(chain.hintFor(2, std::chrono::milliseconds(1)), std::nullopt)
        << "a chunk not classified";
    chain.tell(6, true, '~');
    EXPECT_EQ(chain.hintFor(3, std::chrono::milliseconds(1)), std::nullopt)
        << "an entry held for a later chunk";
    EXPECT_EQ(chain.hintFor(7, std::chrono::milliseconds(1)), '~');
}

} // namespace
} // namespace zemlo
