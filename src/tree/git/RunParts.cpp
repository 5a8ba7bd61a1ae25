/*
 * Opens the repository and finds a commit and its tree, turning a failure of any step into a
 * GitFailure with a subject and a reason; it also loads and saves the counts cache. WorkBeside
 * runs one piece of work on a second thread, stores an exception thrown there, and lets wait()
 * throw it on the caller's thread. The result of loadCache goes on to saveCache, which uses it to
 * tell whether writing can be skipped.
 */
#include "tree/git/RunParts.h"

#include "tree/git/CountsCache.h"

#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

namespace zemlo::git {
namespace {

constexpr std::string_view SHALLOW_CLONE =
    " (a shallow clone, which lacks the commits beyond its depth)";

} // namespace

std::string shallowNote(const Repository& repository) {
    // Only 1 means shallow; a negative error code gives no note either.
    if (git_repository_is_shallow(repository.handle.get()) != 1)
        return {};
    return std::string(SHALLOW_CLONE);
}

std::variant<Repository, GitFailure> repositoryHere() {
    std::variant<Repository, std::string> opened = openRepository();
    if (auto* reason = std::get_if<std::string>(&opened)) {
        std::error_code error;
        const std::string here = std::filesystem::current_path(error).string();
        return GitFailure{error ? std::string(".") : here, "not a git repository: " + *reason};
    }
    return std::move(std::get<Repository>(opened));
}

std::variant<CommitHandle, GitFailure> commitOf(const Repository& repository,
                                                const std::string& revision) {
    std::variant<CommitHandle, std::string> commit = commitNamed(repository.handle.get(), revision);
    if (auto* reason = std::get_if<std::string>(&commit))
        return GitFailure{revision, "not a revision of " + repository.gitFolder + ": " + *reason +
                                        shallowNote(repository)};
    return std::move(std::get<CommitHandle>(commit));
}

std::variant<TreeHandle, GitFailure> treeOf(const git_commit* commit, const std::string& name) {
    git_tree* tree = nullptr;
    if (git_commit_tree(&tree, commit) != 0)
        return GitFailure{name, "its tree cannot be read: " + lastGitError()};
    return TreeHandle(tree);
}

// The selection refers to the suffixes and rules of measuring without copying them, so measuring
// has to outlive it.
TreeSelection selectionOf(const TreeMeasureSettings& measuring) {
    return {measuring.suffixes, measuring.hidden, measuring.selection};
}

WorkBeside::WorkBeside(std::function<void()> work) : work_(std::move(work)) {
    try {
        thread_ = std::thread([this] { run(); });
        return;
    } catch (const std::system_error&) {
        // No thread to be had: the work is done here and now.
    } catch (const std::bad_alloc&) {
        // As above: a thread's own state is memory too.
    }
    run();
}

// Destroying a thread that is still joinable would end the program. A failure that wait() did not
// fetch is dropped here.
WorkBeside::~WorkBeside() {
    if (thread_.joinable())
        thread_.join();
}

void WorkBeside::run() {
    // An exception that left a thread's function would end the program. On the caller's own thread
    // it is stored as well, so wait() acts alike in both cases.
    try {
        work_();
    } catch (...) {
        failure_ = std::current_exception();
    }
}

void WorkBeside::wait() {
    // The thread writes failure_, so it is read only after the join. The exchange below empties
    // it, and a second wait() throws nothing.
    if (thread_.joinable())
        thread_.join();
    if (failure_)
        std::rethrow_exception(std::exchange(failure_, nullptr));
}

bool loadCache(const GitSettings& git, BlobCounts& counts, GitNotes& notes) {
    if (git.cacheFile.empty())
        return false;
    const CacheReading reading = readCountsCache(git.cacheFile, counts);
    if (reading.refusal)
        notes.notes.push_back({git.cacheFile, *reading.refusal});
    return reading.read;
}

void saveCache(const GitSettings& git, const BlobCounts& counts, bool readWhole, GitNotes& notes) {
    if (git.cacheFile.empty() || (readWhole && !counts.addedAny()))
        return;
    if (const std::optional<std::string> failure = writeCountsCache(git.cacheFile, counts))
        notes.problems.push_back({git.cacheFile, "the cache cannot be written: " + *failure});
}

} // namespace zemlo::git
