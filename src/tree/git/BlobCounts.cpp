#include "tree/git/BlobCounts.h"

#include "tree/git/BlobReader.h"
#include "tree/git/ParallelWork.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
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

const BufferCounts* BlobCounts::find(const BlobKey& key) const {
    const auto found = counts_.find(key);
    return found == counts_.end() ? nullptr : &found->second;
}

const TreeTotals* BlobCounts::findTree(const TreeKey& key) const {
    const auto found = trees_.find(key);
    return found == trees_.end() ? nullptr : &found->second;
}

void BlobCounts::addAll(BlobCounts&& more) {
    if (counts_.empty())
        counts_.swap(more.counts_);
    else
        counts_.merge(more.counts_);
    if (trees_.empty())
        trees_.swap(more.trees_);
    else
        trees_.merge(more.trees_);
}

void BlobCounts::reserve(std::size_t entries) {
    counts_.reserve(entries);
    trees_.reserve(entries);
}

std::vector<BlobFailure> measureBlobs(const std::string& gitFolder, std::vector<BlobKey> blobs,
                                      std::size_t jobs, BlobCounts& counts) {
    const bool anyToMeasure = std::any_of(blobs.begin(), blobs.end(), [&](const BlobKey& key) {
        return counts.find(key) == nullptr;
    });
    const PackFiles packs = anyToMeasure ? PackFiles::open(gitFolder) : PackFiles();
    return measureBlobs(packs, gitFolder, std::move(blobs), jobs, counts);
}

std::vector<BlobFailure> measureBlobs(const PackFiles& packs, const std::string& gitFolder,
                                      std::vector<BlobKey> blobs, std::size_t jobs,
                                      BlobCounts& counts, GitLibrary* library) {
    std::unordered_set<BlobKey, BlobKeyHash> seen;
    std::erase_if(blobs, [&](const BlobKey& key) {
        return counts.find(key) != nullptr || !seen.insert(key).second;
    });
    // Each thread takes a run of blobs at a time, in the caller's order: versions of one
    // file, which the pack stores as deltas of each other, then read from a base the
    // thread's repository has just unpacked.
    std::vector<MeasuredBlob> results(blobs.size());
    const std::size_t runs = (blobs.size() + BLOBS_PER_RUN - 1) / BLOBS_PER_RUN;
    forEachOnThreads(
        runs, std::min(jobs, blobs.size() / BLOBS_PER_THREAD + 1),
        [&] { return std::make_unique<BlobReader>(packs, gitFolder, library); },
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

BlobsMeasuredBeside::BlobsMeasuredBeside(const PackFiles& packs, const std::string& gitFolder,
                                         std::vector<BlobKey> blobs, std::size_t jobs,
                                         const BlobCounts& known, GitLibrary& library)
    : packs_(packs), gitFolder_(gitFolder), blobs_(std::move(blobs)), jobs_(jobs),
      library_(library) {
    std::erase_if(blobs_, [&](const BlobKey& key) { return known.find(key) != nullptr; });
    try {
        thread_ = std::thread([this] { measure(); });
    } catch (const std::system_error&) {
        measure(); // no thread to be had: measured here and now
    } catch (const std::bad_alloc&) {
        measure(); // as above: a thread's own state is memory too
    }
}

void BlobsMeasuredBeside::measure() {
    try {
        failures_ =
            measureBlobs(packs_, gitFolder_, std::move(blobs_), jobs_, measured_, &library_);
    } catch (...) {
        failure_ = std::current_exception();
    }
}

BlobsMeasuredBeside::~BlobsMeasuredBeside() {
    if (thread_.joinable())
        thread_.join();
}

std::vector<BlobFailure> BlobsMeasuredBeside::finish(BlobCounts& counts) {
    if (thread_.joinable())
        thread_.join();
    if (failure_)
        std::rethrow_exception(failure_);
    counts.countMeasured(measured_.measured());
    counts.addAll(std::move(measured_));
    return std::move(failures_);
}

} // namespace zemlo::git
