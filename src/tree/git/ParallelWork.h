#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace zemlo::git {

// Calls work(n, context) for every n below count, on up to threads threads (the caller's
// among them), each taking the next n as it gets done; each thread makes its context
// first, such as a repository of its own, since the library's objects belong to one
// thread. A failure thrown in any (out of memory) stops them all and is thrown again here,
// for the run's edge to say.
template <class MakeContext, class Work>
void forEachOnThreads(std::size_t count, std::size_t threads, MakeContext makeContext, Work work) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    const auto run = [&] {
        try {
            auto context = makeContext();
            for (std::size_t n; (n = next++) < count;)
                work(n, context);
        } catch (...) {
            next = count;
            const std::lock_guard lock(failureMutex);
            failure = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    const std::size_t wanted = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1));
    workers.reserve(wanted - 1); // before any thread starts: none is left joinable by a throw
    for (std::size_t n = 1; n < wanted; ++n) {
        try {
            workers.emplace_back(run);
        } catch (const std::system_error&) {
            break; // the threads started, this one among them, do the rest
        } catch (const std::bad_alloc&) {
            break; // as above: a thread's own state is memory too
        }
    }
    run();
    for (std::thread& worker : workers)
        worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace zemlo::git
