/*
 * Measures what changed between two versions, each a revision or a folder, and gathers the files'
 * results into one report. Two paths lead there: an early one reads two revisions while the
 * library is still starting, and its results count only once the opened repository confirms them.
 * Otherwise each side is resolved by name, its files are paired by path and the pairs are
 * measured. A side that cannot be read ends the run with a failure, while a single unreadable file
 * becomes a problem in the notes and the rest goes on.
 */
#include "tree/git/ChangePairs.h"
#include "tree/git/PackedChange.h"
#include "tree/git/Renames.h"
#include "tree/git/RunParts.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

namespace zemlo::git {
namespace {

constexpr std::string_view NEITHER = "neither a revision nor a folder";

// Collects what a walk of a folder finds, named from inside the folder.
class FolderFiles final : public WalkVisitor {
public:
    // Version and notes are held by reference, so both must outlive the walk.
    FolderFiles(std::string folder, Version& version, GitNotes& notes)
        : folder_(std::move(folder)), version_(version), notes_(notes) {}

    void file(std::string path, SourceMode mode) override {
        // With folder_ "old/", the path "old/a/b.c" becomes "a/b.c", the name by which it can be
        // paired with the other version's file. The min keeps substr from throwing on a path
        // shorter than the folder.
        std::string inside = path.substr(std::min(folder_.size(), path.size()));
        // The inside name was copied out above, before path itself is moved into onDisk here.
        version_.files.push_back({std::move(inside), mode, std::nullopt, std::move(path), {}});
    }
    void problem(std::string path, std::string reason) override {
        notes_.problems.push_back({std::move(path), std::move(reason)});
    }

private:
    std::string folder_; // with its separator at the end
    Version& version_;
    GitNotes& notes_;
};

Version folderVersion(const std::string& folder, const TreeMeasureSettings& measuring,
                      GitNotes& notes) {
    Version version;
    const std::string named = entryPath(folder, "");
    FolderFiles found(named, version, notes);
    const WalkSettings walking{measuring.suffixes, measuring.hidden, measuring.selection};
    // No paths selected means the whole folder. Selected paths are taken from inside the folder,
    // so one selection fits both sides of a change.
    if (measuring.paths.empty())
        walkPath(folder, walking, found);
    for (const std::string& path : measuring.paths)
        walkPath(entryPath(folder, path), walking, found);
    // Version requires its files sorted by path, and walks of several selected paths append their
    // finds one after another.
    std::sort(version.files.begin(), version.files.end(),
              [](const VersionFile& a, const VersionFile& b) { return a.path < b.path; });
    return version;
}

std::variant<Version, GitFailure>
revisionVersion(const Repository& repository, const git_commit* commit, const std::string& revision,
                const TreeMeasureSettings& measuring, GitNotes& notes) {
    auto tree = treeOf(commit, revision);
    if (auto* failure = std::get_if<GitFailure>(&tree))
        return *failure;
    auto roots = selectionRoots(measuring.paths, repository);
    if (auto* reason = std::get_if<std::string>(&roots))
        return GitFailure{revision, *reason};
    RevisionFiles found = revisionFiles(repository.handle.get(), std::get<TreeHandle>(tree).get(),
                                        std::get<std::vector<SelectionRoot>>(roots),
                                        selectionOf(measuring), revision);
    for (auto& [path, reason] : found.problems)
        notes.problems.push_back({std::move(path), std::move(reason)});
    // The tree was only lent to revisionFiles above; the version now takes ownership of it. The
    // qualified name picks the function declared in ChangePairs.h, not this one.
    return git::revisionVersion(std::move(found), std::move(std::get<TreeHandle>(tree)));
}

// One side of the change: a revision when the repository knows it as one, else a folder;
// "./NAME" names a folder that has a revision's name.
std::variant<Version, GitFailure> versionNamed(const std::string& name,
                                               const std::optional<Repository>& repository,
                                               const TreeMeasureSettings& measuring,
                                               GitNotes& notes) {
    if (repository) {
        std::variant<CommitHandle, std::string> commit =
            commitNamed(repository->handle.get(), name);
        // A name that is no commit is not yet a failure: it falls through to the folder test.
        if (const auto* found = std::get_if<CommitHandle>(&commit))
            return revisionVersion(*repository, found->get(), name, measuring, notes);
    }
    std::error_code error;
    // With an error code, a path that cannot be examined gives false instead of throwing, and ends
    // in the failure below.
    if (std::filesystem::is_directory(name, error))
        return folderVersion(name, measuring, notes);
    return GitFailure{name, std::string(NEITHER) + (repository ? " in " + repository->gitFolder
                                                               : " (and no git repository here)")};
}

// Both versions read with the library, or as folders, and their pairs measured.
std::variant<std::vector<Measured>, GitFailure>
measuredByLibrary(const std::optional<Repository>& repository, const TreeMeasureSettings& measuring,
                  const GitSettings& git, GitNotes& notes) {
    auto before = versionNamed(git.sides[0], repository, measuring, notes);
    if (auto* failure = std::get_if<GitFailure>(&before))
        return *failure;
    auto after = versionNamed(git.sides[1], repository, measuring, notes);
    if (auto* failure = std::get_if<GitFailure>(&after))
        return *failure;

    // References, not copies: the pairs point at the files inside before and after, which must
    // stay unchanged until measurePairs returns.
    const Version& oldVersion = std::get<Version>(before);
    const Version& newVersion = std::get<Version>(after);
    Renamed renamed;
    // A folder's version has no tree, so a side without one leaves a note and the comparison goes
    // on without renames.
    if (git.findRenames && (!oldVersion.tree || !newVersion.tree))
        notes.notes.push_back({"--find-renames", "renames are found between two revisions only"});
    // Only a version read from a repository has a tree, so repository holds a value here.
    if (git.findRenames && oldVersion.tree && newVersion.tree) {
        auto found =
            renamedFiles(repository->handle.get(), oldVersion.tree.get(), newVersion.tree.get());
        if (auto* reason = std::get_if<std::string>(&found))
            return GitFailure{git.sides[1], "renames cannot be found: " + *reason};
        renamed = std::move(std::get<Renamed>(found));
    }
    const std::vector<Pair> pairs = paired(oldVersion, newVersion, renamed);
    // Two folders can be compared without a repository: the empty name then tells measurePairs
    // that there is none.
    const std::string gitFolder = repository ? repository->gitFolder : std::string();
    const PackFiles packs = gitFolder.empty() ? PackFiles() : PackFiles::open(gitFolder);
    return measurePairs(pairs, measuring.jobs, packs, gitFolder);
}

} // namespace

std::variant<GitOutcome<ChangeReport>, GitFailure>
measureChange(const TreeMeasureSettings& measuring, const GitSettings& git) {
    // Two revisions are most often read without the library while it starts, and their
    // pairs measured: the library then only confirms the repository and the commits. Renames
    // are the library's to find.
    GitLibrary library(GitLibrary::Start::Beside);
    // Declared after library, so it is destroyed before it on every way out. It stays null when
    // renames are asked for.
    std::unique_ptr<PackedChange> early =
        git.findRenames ? nullptr : PackedChange::start(git, measuring, library);
    // Opening the repository calls the library on this thread, so its set-up must have finished
    // first.
    library.ready();
    std::optional<Repository> repository;
    // A repository that does not open is no failure here: the sides may still be folders.
    if (auto opened = openRepository(); auto* found = std::get_if<Repository>(&opened))
        repository = std::move(*found);
    GitOutcome<ChangeReport> outcome;
    std::vector<Measured> results;
    if (early && repository && early->isConfirmedBy(*repository, git)) {
        results = early->finish();
    } else {
        early.reset(); // its threads done, before the library reads all of it again
        auto measured = measuredByLibrary(repository, measuring, git, outcome.notes);
        if (auto* failure = std::get_if<GitFailure>(&measured))
            return *failure;
        results = std::move(std::get<std::vector<Measured>>(measured));
    }
    for (Measured& result : results) {
        if (!result.file) {
            outcome.notes.problems.push_back({std::move(result.path), std::move(result.failure)});
            continue;
        }
        // Added to the totals of its syntax first, since listing the file moves it away.
        outcome.report.of(result.file->mode).add(*result.file);
        if (measuring.listFiles)
            outcome.report.files.push_back(std::move(*result.file));
    }
    return outcome;
}

} // namespace zemlo::git
