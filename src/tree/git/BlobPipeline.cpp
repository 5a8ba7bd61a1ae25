#include "tree/git/BlobPipeline.h"

#include "tree/git/BlobReader.h"

#include <functional>
#include <system_error>

namespace zemlo::git {
namespace {

// Blobs are handed to a thread some at a time, so that its lock is seldom taken.
constexpr std::size_t BATCH = 32;

} // namespace

BlobPipeline::BlobPipeline(const std::string& gitFolder, const PackFiles& packs,
                           std::size_t threads, GitLibrary* library)
    : gitFolder_(gitFolder), packs_(packs), threads_(threads), library_(library) {}

// The threads start with the first blob: a history whose blobs are all known needs none.
void BlobPipeline::start() {
    started_ = true;
    workers_.reserve(threads_);
    // The caller's thread, which finds the blobs, is one of the threads: the others
    // measure them.
    for (std::size_t n = 1; n < threads_; ++n) {
        auto worker = std::make_unique<Worker>();
        try {
            worker->thread = std::thread([this, raw = worker.get()] { run(*raw); });
        } catch (const std::system_error&) {
            break; // the threads started do all of it, or the caller's thread when none did
        }
        workers_.push_back(std::move(worker));
    }
}

BlobPipeline::~BlobPipeline() {
    stop();
}

void BlobPipeline::add(const BlobKey& key, std::string_view path) {
    if (!started_)
        start();
    if (workers_.empty()) {
        if (!inlineReader_)
            inlineReader_ = std::make_unique<BlobReader>(packs_, gitFolder_, library_);
        MeasuredBlob measured = measureBlob(*inlineReader_, key);
        inline_.push_back({key, std::move(measured.counts), std::move(measured.reason)});
        return;
    }
    Worker& worker = *workers_[std::hash<std::string_view>()(path) % workers_.size()];
    worker.batch.push_back(key);
    if (worker.batch.size() == BATCH)
        handOver(worker);
}

void BlobPipeline::handOver(Worker& worker) {
    bool waits = false;
    {
        const std::lock_guard lock(worker.mutex);
        worker.inbox.insert(worker.inbox.end(), worker.batch.begin(), worker.batch.end());
        waits = worker.waits;
    }
    worker.batch.clear();
    // A thread still busy with the blobs before takes these when it is done, unwoken: a
    // wake is a call to the system on the caller's thread, which walks the trees.
    if (waits)
        worker.wake.notify_one();
}

void BlobPipeline::run(Worker& worker) {
    try {
        BlobReader reader(packs_, gitFolder_, library_);
        std::vector<BlobKey> work;
        for (;;) {
            {
                std::unique_lock lock(worker.mutex);
                worker.waits = true;
                worker.wake.wait(lock, [&] { return !worker.inbox.empty() || worker.closed; });
                worker.waits = false;
                if (worker.inbox.empty())
                    return;
                work.swap(worker.inbox);
            }
            for (const BlobKey& key : work) {
                MeasuredBlob measured = measureBlob(reader, key);
                worker.results.push_back(
                    {key, std::move(measured.counts), std::move(measured.reason)});
            }
            work.clear();
        }
    } catch (...) {
        worker.failure = std::current_exception();
    }
}

void BlobPipeline::stop() {
    for (const std::unique_ptr<Worker>& worker : workers_) {
        {
            const std::lock_guard lock(worker->mutex);
            worker->closed = true;
        }
        worker->wake.notify_one();
    }
    for (const std::unique_ptr<Worker>& worker : workers_) {
        if (worker->thread.joinable())
            worker->thread.join();
    }
}

std::vector<BlobFailure> BlobPipeline::finish(BlobCounts& counts) {
    for (const std::unique_ptr<Worker>& worker : workers_)
        handOver(*worker);
    stop();
    std::vector<BlobFailure> failures;
    std::int64_t measured = 0;
    const auto take = [&](std::vector<Result>& results) {
        for (Result& result : results) {
            if (!result.counts) {
                failures.push_back({result.key, std::move(result.reason)});
                continue;
            }
            counts.add(result.key, *result.counts);
            ++measured;
        }
    };
    for (const std::unique_ptr<Worker>& worker : workers_) {
        if (worker->failure)
            std::rethrow_exception(worker->failure);
        take(worker->results);
    }
    take(inline_);
    counts.countMeasured(measured);
    return failures;
}

} // namespace zemlo::git
