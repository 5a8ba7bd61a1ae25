#pragma once

#include "tree/git/BlobCounts.h"
#include "tree/git/PackFiles.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zemlo::git {

// Measures blobs on threads of its own while the caller is still finding them, as a history
// does while it walks its trees. Each blob goes to the thread of its path, so that the
// versions of a file are read one after another by one reader, which keeps each version
// for the delta of the next.
class BlobPipeline {
public:
    // On up to threads threads, reading the packs first; where library is given, its
    // readers wait for it before they read with it.
    BlobPipeline(const std::string& gitFolder, const PackFiles& packs, std::size_t threads,
                 GitLibrary* library = nullptr);
    ~BlobPipeline();
    BlobPipeline(const BlobPipeline&) = delete;
    BlobPipeline& operator=(const BlobPipeline&) = delete;

    // A blob to measure, first met at path; each is handed over once.
    void add(const BlobKey& key, std::string_view path);
    // Waits for every blob handed over, adds their counts and returns the blobs that could
    // not be read. A failure of a thread (out of memory) is thrown again here.
    std::vector<BlobFailure> finish(BlobCounts& counts);

private:
    struct Result {
        BlobKey key;
        std::optional<BufferCounts> counts;
        std::string reason;
    };
    struct Worker {
        std::mutex mutex;
        std::condition_variable wake;
        std::vector<BlobKey> inbox; // under mutex
        bool closed = false;        // under mutex
        bool waits = false;         // under mutex: the thread waits to be woken
        std::vector<BlobKey> batch; // the caller's, handed over some at a time
        std::vector<Result> results;
        std::exception_ptr failure;
        std::thread thread;
    };

    void start();
    void run(Worker& worker);
    void handOver(Worker& worker);
    void stop();

    std::string gitFolder_;
    const PackFiles& packs_;
    std::size_t threads_;
    GitLibrary* library_;
    bool started_ = false;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<Result> inline_; // measured on the caller's thread where no thread started
    std::unique_ptr<class BlobReader> inlineReader_;
};

} // namespace zemlo::git
