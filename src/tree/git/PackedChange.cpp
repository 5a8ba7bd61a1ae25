/*
 * Reads both revisions' files from the packs, pairs them and sets the measuring going on threads,
 * so that the caller can open the library meanwhile. Starting gives null unless both walks succeed
 * in one repository. What was read is then compared with what the library names, and finishing
 * waits for the threads and hands the results over once.
 */
#include "tree/git/PackedChange.h"

namespace zemlo::git {
namespace {

// The files of a revision read from the packs; empty where that needs the library.
std::optional<PackedRevision> packedFiles(const std::string& revision,
                                          const TreeMeasureSettings& measuring,
                                          const TreeSelection& selection) {
    std::optional<PackedRevision> packed = findPackedRevision(revision, measuring.paths);
    if (!packed || !walkPackedRevision(*packed, selection, {}))
        return std::nullopt;
    return packed;
}

} // namespace

std::unique_ptr<PackedChange> PackedChange::start(const GitSettings& git,
                                                  const TreeMeasureSettings& measuring,
                                                  GitLibrary& library) {
    // The two trees are walked at once, the old one on a thread of its own.
    const TreeSelection selection = selectionOf(measuring);
    // Both outlive the block below, since the thread writes into before by reference; it is read
    // only after the wait.
    std::optional<PackedRevision> before;
    std::optional<PackedRevision> after;
    {
        WorkBeside oldWalk([&] { before = packedFiles(git.sides[0], measuring, selection); });
        after = packedFiles(git.sides[1], measuring, selection);
        oldWalk.wait();
    }
    if (!before || !after || !sameRepository(before->repository, after->repository))
        return nullptr;
    std::unique_ptr<PackedChange> change(new PackedChange(std::move(*before), std::move(*after)));
    // Only the files are moved out: the packs and the repository stay behind for the measuring and
    // isConfirmedBy.
    change->oldVersion_ = revisionVersion(std::move(change->before_.found), {});
    change->newVersion_ = revisionVersion(std::move(change->after_.found), {});
    change->pairs_ = paired(change->oldVersion_, change->newVersion_, {});
    PackedChange* measured = change.get();
    const std::size_t jobs = measuring.jobs;
    change->measuring_ = std::make_unique<WorkBeside>([measured, jobs, &library] {
        // One side's packs and git folder serve both versions, as sameRepository held above.
        measured->results_ = measurePairs(measured->pairs_, jobs, measured->before_.packs,
                                          measured->before_.repository.gitFolder, &library);
    });
    return change;
}

// Looks the names up again, so a HEAD that moved after it was read gives another id and thus
// false, as does a name without a commit.
bool PackedChange::isConfirmedBy(const Repository& opened, const GitSettings& git) const {
    const auto names = [&](const PackedRevision& packed, const std::string& revision) {
        const std::variant<CommitHandle, std::string> commit =
            commitNamed(opened.handle.get(), revision);
        const auto* found = std::get_if<CommitHandle>(&commit);
        return found != nullptr && packed.isOf(opened, *git_commit_id(found->get()));
    };
    return names(before_, git.sides[0]) && names(after_, git.sides[1]);
}

std::vector<Measured> PackedChange::finish() {
    // The thread writes results_, so they are moved out only after the wait.
    measuring_->wait();
    return std::move(results_);
}

} // namespace zemlo::git
