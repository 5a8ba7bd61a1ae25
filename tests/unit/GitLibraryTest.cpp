// The library set up before any call into it: started on this thread or beside it, it is
// ready, with the run's limits, for every thread that waits for it.

#include "tree/git/GitHandles.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace zemlo::git {
namespace {

// The limit of the library's object cache, which only its set-up gives.
ssize_t objectCacheLimit() {
    ssize_t used = 0;
    ssize_t allowed = 0;
    if (git_libgit2_opts(GIT_OPT_GET_CACHED_MEMORY, &used, &allowed) != 0)
        return -1;
    return allowed;
}

constexpr ssize_t RUN_CACHE_LIMIT = 4L * 1024 * 1024;
constexpr std::size_t WAITING_THREADS = 8;

TEST(GitLibrary, IsSetUpForEveryThreadThatWaitsForIt) {
    for (const GitLibrary::Start start : {GitLibrary::Start::Now, GitLibrary::Start::Beside}) {
        SCOPED_TRACE(start == GitLibrary::Start::Now ? "now" : "beside");
        GitLibrary library(start);
        std::vector<ssize_t> seen(WAITING_THREADS, 0);
        std::vector<std::thread> threads;
        for (std::size_t n = 0; n < WAITING_THREADS; ++n)
            threads.emplace_back([&, n] {
                library.ready();
                seen[n] = objectCacheLimit();
            });
        library.ready();
        EXPECT_EQ(objectCacheLimit(), RUN_CACHE_LIMIT);
        for (std::thread& thread : threads)
            thread.join();
        for (const ssize_t limit : seen)
            EXPECT_EQ(limit, RUN_CACHE_LIMIT);
    }
}

TEST(GitLibrary, StartedBesideAndNeverWaitedForIsStillShutDown) {
    // The destructor waits for the start-up before it shuts the library down.
    { const GitLibrary library(GitLibrary::Start::Beside); }
    GitLibrary again(GitLibrary::Start::Beside);
    again.ready();
    EXPECT_EQ(objectCacheLimit(), RUN_CACHE_LIMIT);
}

} // namespace
} // namespace zemlo::git
