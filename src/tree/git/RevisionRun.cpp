/*
 * Measures the files of one revision and adds up their counts. Two routes lead there: files found
 * in the packs, whose blobs a pipeline takes while the walk goes on, or the library's walk
 * followed by measureBlobs. Both fill the same counts, which may already hold those of the cache.
 * If the packed walk gives up, or what it read is not the repository and commit that the library
 * finds, its pipeline and packs are dropped and the second route is taken.
 */
#include "tree/git/BlobPipeline.h"
#include "tree/git/GitHandles.h"
#include "tree/git/PackedRevision.h"
#include "tree/git/RunParts.h"

#include <unordered_set>

namespace zemlo::git {
namespace {

std::string blobProblem(const BlobFailure& failure) {
    return "blob " + idText(failure.key.id) + " cannot be read: " + failure.reason;
}

// One key for each file, equal ones included where files share content and syntax.
std::vector<BlobKey> blobsOf(const RevisionFiles& found) {
    std::vector<BlobKey> keys;
    keys.reserve(found.files.size());
    for (const RevisionFile& file : found.files)
        keys.push_back({file.id, file.mode});
    return keys;
}

} // namespace

std::variant<GitOutcome<TreeReport>, GitFailure>
measureRevision(const TreeMeasureSettings& measuring, const GitSettings& git) {
    // While the library starts, the files are most often found without it, and their blobs
    // measured: the library then only confirms the repository and the commit they were read
    // from.
    GitLibrary library(GitLibrary::Start::Beside);
    const TreeSelection selection = selectionOf(measuring);
    GitNotes notes;
    BlobCounts counts;
    const bool cacheRead = loadCache(git, counts, notes);
    std::optional<PackedRevision> packed = findPackedRevision(git.revision, measuring.paths);
    // Declared after packed, so that an early return also destroys the pipeline before the packs.
    std::optional<BlobPipeline> early;
    if (packed) {
        // Each blob goes to a thread as soon as a tree names it, once, unless the cache
        // knows its counts.
        early.emplace(packed->repository.gitFolder, packed->packs, measuring.jobs, &library);
        std::unordered_set<BlobKey, BlobKeyHash> handedOver;
        const bool walked = walkPackedRevision(*packed, selection, [&](const RevisionFile& file) {
            const BlobKey key{file.id, file.mode};
            // The key holds the mode too, so one blob under two suffixes of different modes is
            // handed over twice.
            if (counts.find(key) == nullptr && handedOver.insert(key).second)
                early->add(key, file.treePath);
        });
        if (!walked) {
            early.reset(); // before the packs it reads
            packed.reset();
        }
    }
    library.ready();
    auto repository = repositoryHere();
    if (auto* failure = std::get_if<GitFailure>(&repository))
        return *failure;
    const Repository& opened = std::get<Repository>(repository);
    auto commit = commitOf(opened, git.revision);
    if (auto* failure = std::get_if<GitFailure>(&commit))
        return *failure;
    const git_commit* named = std::get<CommitHandle>(commit).get();
    if (packed && !packed->isOf(opened, *git_commit_id(named))) {
        early.reset(); // before the packs it reads
        packed.reset();
    }
    auto tree = treeOf(named, git.revision);
    if (auto* failure = std::get_if<GitFailure>(&tree))
        return *failure;
    // Worked out on both routes: a path outside the work tree ends the run here even when the
    // packs gave the files.
    auto roots = selectionRoots(measuring.paths, opened);
    if (auto* reason = std::get_if<std::string>(&roots))
        return GitFailure{git.revision, *reason};

    GitOutcome<TreeReport> outcome{{}, std::move(notes)};
    RevisionFiles found =
        packed
            ? std::move(packed->found)
            : revisionFiles(opened.handle.get(), std::get<TreeHandle>(tree).get(),
                            std::get<std::vector<SelectionRoot>>(roots), selection, git.revision);
    for (auto& [path, reason] : found.problems)
        outcome.notes.problems.push_back({std::move(path), std::move(reason)});
    std::vector<BlobFailure> failures =
        early ? early->finish(counts)
              : measureBlobs(opened.gitFolder, blobsOf(found), measuring.jobs, counts);
    // Counts are kept by blob but added by file: two files with the same blob and mode share one
    // entry, and both go into the totals.
    for (const RevisionFile& file : found.files) {
        const BufferCounts* blob = counts.find({file.id, file.mode});
        if (blob == nullptr) {
            // A blob that failed has no counts, so each path that names it gets a problem of its
            // own and stays out of the totals.
            for (const BlobFailure& failure : failures)
                if (failure.key == BlobKey{file.id, file.mode})
                    outcome.notes.problems.push_back({file.path, blobProblem(failure)});
            continue;
        }
        const FileCounts fileCounts{blob->lines, blob->messages, 0};
        outcome.report.totals.of(file.mode).add(fileCounts);
        if (measuring.listFiles)
            outcome.report.files.push_back({file.path, file.mode, fileCounts});
    }
    outcome.notes.blobsMeasured = counts.measured();
    // Comes after the measuring, so that the new counts are written too.
    saveCache(git, counts, cacheRead, outcome.notes);
    return outcome;
}

} // namespace zemlo::git
