// Work beside the caller's: done once wait() returns, its failure thrown again there, and
// waited for by the destructor when nobody waits.

#include "tree/git/RunParts.h"

#include <atomic>
#include <gtest/gtest.h>
#include <new>

namespace zemlo::git {
namespace {

TEST(WorkBeside, IsDoneWhenWaitedForAndItsFailureThrownThere) {
    int done = 0;
    {
        WorkBeside work([&] { done = 7; });
        work.wait();
        EXPECT_EQ(done, 7);
        work.wait(); // a second wait finds it done
    }
    WorkBeside failing([] { throw std::bad_alloc(); });
    EXPECT_THROW(failing.wait(), std::bad_alloc);
    EXPECT_NO_THROW(failing.wait()); // said once
}

TEST(WorkBeside, IsWaitedForWhenNobodyWaits) {
    std::atomic<bool> done = false;
    {
        const WorkBeside work([&] { done = true; });
    }
    EXPECT_TRUE(done);
    {
        const WorkBeside failing([] { throw std::bad_alloc(); });
    } // its failure is dropped
}

} // namespace
} // namespace zemlo::git
