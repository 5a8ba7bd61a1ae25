// Reading chunks on several threads: the order they are taken in, a take that throws, and
// memory that runs out before the threads start.

#include "parallel/ParallelChunks.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <new>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

namespace zemlo {
namespace {

using namespace std::chrono_literals;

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
        EXPECT_THROW(readChunksInParallel(
                         EmptySource{}, {16, SLOTS}, workers,
                         [](std::uint64_t, std::size_t, const TrackedSummary&) { return true; }),
                     std::bad_alloc);
        EXPECT_EQ(Tracked::alive, 0);
    }
}

// A file of `size` bytes, each byte the low bits of its chunk's number.
struct NumberedSource {
    std::size_t chunkSize;
    std::uint64_t size;

    std::size_t readAt(char* buffer, std::size_t wanted, std::uint64_t offset) const {
        const std::size_t taken =
            offset >= size ? 0 : std::min<std::uint64_t>(wanted, size - offset);
        std::fill_n(buffer, taken, static_cast<char>(offset / chunkSize));
        return taken;
    }
};

// Keeps what it was given of each chunk.
struct NumberingWorker {
    struct Summary {
        explicit Summary(std::size_t) {}
        std::uint64_t number = 0;
        std::string bytes;
    };
    void lookOver(std::string_view chunk, std::uint64_t number, Summary& into) {
        into.number = number;
        into.bytes = chunk;
    }
};

TEST(ReadChunksInParallel, TakesEveryChunkOnceInFileOrder) {
    constexpr std::size_t CHUNK_SIZE = 16;
    // Threads that find no slot free sleep at once, or first watch for one.
    for (const std::chrono::microseconds watch : {0us, 50us})
        for (const std::size_t threads : {1u, 2u, 5u})
            for (const std::uint64_t size : {0u, 15u, 16u, 17u, 1000u, 1024u}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(size) +
                             " bytes, watching " + std::to_string(watch.count()) + " us");
                std::vector<NumberingWorker> workers(threads);
                std::vector<std::uint64_t> taken;
                std::uint64_t bytes = 0;
                const auto take = [&](std::uint64_t number, std::size_t chunkSize,
                                      const NumberingWorker::Summary& summary) {
                    taken.push_back(number);
                    bytes += chunkSize;
                    EXPECT_EQ(summary.number, number);
                    EXPECT_EQ(summary.bytes, std::string(chunkSize, static_cast<char>(number)));
                    return true;
                };
                readChunksInParallel(NumberedSource{CHUNK_SIZE, size},
                                     {CHUNK_SIZE, threads + 1, watch}, workers, take);
                std::vector<std::uint64_t> expected(size / CHUNK_SIZE + 1);
                std::iota(expected.begin(), expected.end(), 0);
                EXPECT_EQ(taken, expected);
                EXPECT_EQ(bytes, size);
            }
}

TEST(ReadChunksInParallel, StopsWhereTakeSaysOrThrows) {
    constexpr std::size_t CHUNK_SIZE = 16;
    const NumberedSource source{CHUNK_SIZE, 100 * CHUNK_SIZE};
    for (const std::size_t threads : {1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::vector<NumberingWorker> workers(threads);
        std::uint64_t lastTaken = 0;
        readChunksInParallel(
            source, {CHUNK_SIZE, threads + 2}, workers,
            [&](std::uint64_t, std::size_t, const NumberingWorker::Summary& summary) {
                lastTaken = summary.number;
                return summary.number < 7;
            });
        EXPECT_EQ(lastTaken, 7u);
        // Whichever thread takes the chunk, what take throws reaches the caller.
        EXPECT_THROW(readChunksInParallel(
                         source, {CHUNK_SIZE, threads + 2}, workers,
                         [&](std::uint64_t, std::size_t, const NumberingWorker::Summary& summary) {
                             if (summary.number == 30)
                                 throw std::runtime_error("no room");
                             return true;
                         }),
                     std::runtime_error);
    }
}

} // namespace
} // namespace zemlo
