// Reading chunks on several threads when memory runs out before the threads start.

#include "parallel/ParallelChunks.h"

#include <gtest/gtest.h>
#include <new>
#include <string>

namespace zemlo {
namespace {

// Counts the objects alive; the construction numbered failingConstruction throws, as one
// whose allocation fails does.
struct Tracked {
    static inline int made = 0;
    static inline int alive = 0;
    static inline int failingConstruction = 0;

    Tracked() {
        if (++made == failingConstruction)
            throw std::bad_alloc();
        ++alive;
    }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    ~Tracked() { --alive; }
};

// As the tool's chunk summaries are: made from the chunk size, an outcome with a default
// member initialiser and a member after it, as the trace text comes after the outcomes.
struct TrackedOutcome {
    int lines = 0;
    Tracked log;
};

struct TrackedSummary {
    explicit TrackedSummary(std::size_t) {}

    TrackedOutcome outcome;
    Tracked text;
};

struct TrackedWorker {
    using Summary = TrackedSummary;
    void lookOver(std::string_view, std::uint64_t, TrackedSummary&) {}
};

struct EmptySource {
    std::size_t readAt(char*, std::size_t, std::uint64_t) const { return 0; }
};

TEST(ReadChunksInParallel, SummariesMadeBeforeAFailureAreDestroyedOnce) {
    constexpr std::size_t SLOTS = 3;
    for (int failing = 1; failing <= static_cast<int>(2 * SLOTS); ++failing) {
        SCOPED_TRACE("construction " + std::to_string(failing) + " fails");
        Tracked::made = 0;
        Tracked::alive = 0;
        Tracked::failingConstruction = failing;
        std::vector<TrackedWorker> workers(2);
        EXPECT_THROW(
            readChunksInParallel(EmptySource{}, {16, SLOTS}, workers,
                                 [](std::string_view, const TrackedSummary&) { return true; }),
            std::bad_alloc);
        EXPECT_EQ(Tracked::alive, 0);
    }
}

} // namespace
} // namespace zemlo
