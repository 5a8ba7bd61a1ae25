#include "tree/git/BlobCounts.h"

#include "tree/git/BlobReader.h"
#include "tree/git/ParallelWork.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>

namespace zemlo::git {
namespace {

// A thread pays for itself only with some blobs to measure.
constexpr std::size_t BLOBS_PER_THREAD = 16;
constexpr std::size_t BLOBS_PER_RUN = 8;

} // namespace

MeasuredBlob measureBlob(BlobReader& reader, const BlobKey& key) {
    std::variant<std::string_view, std::string> bytes = reader.read(key.id);
    if (auto* reason = std::get_if<std::string>(&bytes))
        return {std::nullopt, std::move(*reason)};
    return {measureBytes(std::get<std::string_view>(bytes), key.mode), {}};
}

void BlobCounts::addAll(BlobCounts&& more) {
    if (counts_.empty())
        counts_.swap(more.counts_);
    else
        counts_.addMissing(more.counts_);
    if (trees_.empty())
        trees_.swap(more.trees_);
    else
        trees_.addMissing(more.trees_);
}

void BlobCounts::reserve(std::size_t blobs, std::size_t trees) {
    counts_.reserve(blobs);
    trees_.reserve(trees);
}

std::vector<BlobFailure> measureBlobs(const std::string& gitFolder, std::vector<BlobKey> blobs,
                                      std::size_t jobs, BlobCounts& counts) {
    std::unordered_set<BlobKey, BlobKeyHash> seen;
    std::erase_if(blobs, [&](const BlobKey& key) {
        return counts.find(key) != nullptr || !seen.insert(key).second;
    });
    // Each thread takes a run of blobs at a time, in the caller's order: versions of one
    // file, which the pack stores as deltas of each other, then read from a base the
    // thread's repository has just unpacked.
    std::vector<MeasuredBlob> results(blobs.size());
    const std::size_t runs = (blobs.size() + BLOBS_PER_RUN - 1) / BLOBS_PER_RUN;
    const PackFiles packs = blobs.empty() ? PackFiles() : PackFiles::open(gitFolder);
    forEachOnThreads(
        runs, std::min(jobs, blobs.size() / BLOBS_PER_THREAD + 1),
        [&] { return std::make_unique<BlobReader>(packs, gitFolder); },
        [&](std::size_t run, const std::unique_ptr<BlobReader>& reader) {
            const std::size_t end = std::min(blobs.size(), (run + 1) * BLOBS_PER_RUN);
            for (std::size_t n = run * BLOBS_PER_RUN; n < end; ++n)
                results[n] = measureBlob(*reader, blobs[n]);
        });
    std::vector<BlobFailure> failures;
    std::int64_t measured = 0;
    for (std::size_t n = 0; n < blobs.size(); ++n) {
        MeasuredBlob& result = results[n];
        if (!result.counts) {
            failures.push_back({blobs[n], std::move(result.reason)});
            continue;
        }
        counts.add(blobs[n], *result.counts);
        ++measured;
    }
    counts.countMeasured(measured);
    return failures;
}

} // namespace zemlo::git
