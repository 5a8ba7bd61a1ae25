#include "platform/Files.h"
#include "platform/System.h"
#include "tree/git/BlobReader.h"
#include "tree/git/ChangeCounts.h"
#include "tree/git/ParallelWork.h"
#include "tree/git/Renames.h"
#include "tree/git/RunParts.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>

namespace zemlo::git {
namespace {

constexpr std::size_t READ_BLOCK = 256 * 1024;
constexpr std::string_view NEITHER = "neither a revision nor a folder";
constexpr std::string_view NO_REPOSITORY = "no git repository here";

// A file of one version: a blob of a commit, or a file in a folder.
struct VersionFile {
    std::string path; // as the version names it, the same in both versions
    SourceMode mode = SourceMode::CFamily;
    std::optional<git_oid> blob;
    std::string onDisk;   // the file's own path, when it is not a blob
    std::string treePath; // the blob's path in its commit's tree
};

struct Version {
    std::vector<VersionFile> files; // sorted by path
    TreeHandle tree;                // a revision's
};

// Collects what a walk of a folder finds, named from inside the folder.
class FolderFiles final : public WalkVisitor {
public:
    FolderFiles(std::string folder, Version& version, GitNotes& notes)
        : folder_(std::move(folder)), version_(version), notes_(notes) {}

    void file(std::string path, SourceMode mode) override {
        std::string inside = path.substr(std::min(folder_.size(), path.size()));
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
    if (measuring.paths.empty())
        walkPath(folder, walking, found);
    for (const std::string& path : measuring.paths)
        walkPath(entryPath(folder, path), walking, found);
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
    Version version;
    for (RevisionFile& file : found.files)
        version.files.push_back(
            {std::move(file.path), file.mode, file.id, {}, std::move(file.treePath)});
    version.tree = std::move(std::get<TreeHandle>(tree));
    return version;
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
        if (const auto* found = std::get_if<CommitHandle>(&commit))
            return revisionVersion(*repository, found->get(), name, measuring, notes);
    }
    std::error_code error;
    if (std::filesystem::is_directory(name, error))
        return folderVersion(name, measuring, notes);
    return GitFailure{name, std::string(NEITHER) + (repository ? " in " + repository->gitFolder
                                                               : " (and no git repository here)")};
}

// The bytes of one version's file, read whole.
std::optional<std::string> bytesOf(const VersionFile& file, BlobReader* reader,
                                   std::string& failure) {
    if (file.blob) {
        std::variant<std::string_view, std::string> read =
            reader != nullptr ? reader->read(*file.blob) : std::string(NO_REPOSITORY);
        if (auto* reason = std::get_if<std::string>(&read)) {
            failure = "blob " + idText(*file.blob) + " cannot be read: " + *reason;
            return std::nullopt;
        }
        return std::string(std::get<std::string_view>(read));
    }
    std::optional<InputFile> input = InputFile::open(file.onDisk);
    if (!input) {
        failure = reasonFor(system::lastError());
        return std::nullopt;
    }
    std::string bytes;
    std::vector<char> block(READ_BLOCK);
    while (const std::size_t got = input->read(block.data(), block.size()))
        bytes.append(block.data(), got);
    return bytes;
}

// A path that either version holds, and the file each has there.
struct Pair {
    const VersionFile* before;
    const VersionFile* after;
};

using Renamed = std::vector<std::pair<std::string, std::string>>;

// The files of the two versions paired by path, and a renamed file with its old self.
std::vector<Pair> paired(const Version& before, const Version& after, const Renamed& renamed) {
    std::vector<Pair> pairs;
    std::vector<bool> oldPaired(before.files.size());
    std::vector<bool> newPaired(after.files.size());
    if (!renamed.empty()) {
        std::unordered_map<std::string_view, std::size_t> oldAt;
        std::unordered_map<std::string_view, std::size_t> newAt;
        for (std::size_t n = 0; n < before.files.size(); ++n)
            oldAt.emplace(before.files[n].treePath, n);
        for (std::size_t n = 0; n < after.files.size(); ++n)
            newAt.emplace(after.files[n].treePath, n);
        for (const auto& [from, to] : renamed) {
            const auto old = oldAt.find(from);
            const auto now = newAt.find(to);
            if (old == oldAt.end() || now == newAt.end() ||
                before.files[old->second].mode != after.files[now->second].mode)
                continue; // outside the selection, or measured in another syntax now
            pairs.push_back({&before.files[old->second], &after.files[now->second]});
            oldPaired[old->second] = newPaired[now->second] = true;
        }
    }
    std::size_t old = 0;
    std::size_t now = 0;
    const auto skipPaired = [&] {
        while (old < before.files.size() && oldPaired[old])
            ++old;
        while (now < after.files.size() && newPaired[now])
            ++now;
    };
    for (skipPaired(); old < before.files.size() || now < after.files.size(); skipPaired()) {
        const VersionFile* oldFile = old < before.files.size() ? &before.files[old] : nullptr;
        const VersionFile* newFile = now < after.files.size() ? &after.files[now] : nullptr;
        if (newFile == nullptr || (oldFile != nullptr && oldFile->path < newFile->path)) {
            pairs.push_back({oldFile, nullptr});
            ++old;
        } else if (oldFile == nullptr || newFile->path < oldFile->path) {
            pairs.push_back({nullptr, newFile});
            ++now;
        } else {
            pairs.push_back({oldFile, newFile});
            ++old;
            ++now;
        }
    }
    return pairs;
}

// The path a pair is reported by: the new one of a renamed file.
const VersionFile& named(const Pair& pair) {
    return pair.after != nullptr ? *pair.after : *pair.before;
}

struct Measured {
    std::optional<ChangedFile> file;
    std::string path;
    std::string failure;
};

bool sameBlob(const Pair& pair) {
    return pair.before != nullptr && pair.after != nullptr && pair.before->blob &&
           pair.after->blob && git_oid_equal(&*pair.before->blob, &*pair.after->blob) != 0;
}

Measured measurePair(const Pair& pair, BlobReader* reader) {
    const VersionFile& any = named(pair);
    Measured measured{std::nullopt, any.path, {}};
    ChangedFile changed{any.path, any.mode, FileChange::Unchanged, {}};
    std::optional<std::string> before;
    std::optional<std::string> after;
    if (pair.before != nullptr && !(before = bytesOf(*pair.before, reader, measured.failure)))
        return measured;
    // A blob that both versions hold is the same bytes: read once.
    if (sameBlob(pair)) {
        changed.lines = unchangedFile(measureBytes(*before, any.mode));
        measured.file = std::move(changed);
        return measured;
    }
    if (pair.after != nullptr && !(after = bytesOf(*pair.after, reader, measured.failure)))
        return measured;
    if (!before) {
        changed.change = FileChange::Added;
        changed.lines = addedFile(measureBytes(*after, any.mode));
    } else if (!after) {
        changed.change = FileChange::Removed;
        changed.lines = removedFile(measureBytes(*before, any.mode));
    } else if (*before == *after) {
        changed.lines = unchangedFile(measureBytes(*before, any.mode));
    } else {
        std::optional<LineChange> lines = lineChange(*before, *after, any.mode, measured.failure);
        if (!lines)
            return measured;
        changed.change = FileChange::Modified;
        changed.lines = *lines;
    }
    measured.file = std::move(changed);
    return measured;
}

} // namespace

std::variant<GitOutcome<ChangeReport>, GitFailure>
measureChange(const TreeMeasureSettings& measuring, const GitSettings& git) {
    GitLibrary library;
    std::optional<Repository> repository;
    if (auto opened = openRepository(); auto* found = std::get_if<Repository>(&opened))
        repository = std::move(*found);
    GitOutcome<ChangeReport> outcome;
    auto before = versionNamed(git.sides[0], repository, measuring, outcome.notes);
    if (auto* failure = std::get_if<GitFailure>(&before))
        return *failure;
    auto after = versionNamed(git.sides[1], repository, measuring, outcome.notes);
    if (auto* failure = std::get_if<GitFailure>(&after))
        return *failure;

    const Version& oldVersion = std::get<Version>(before);
    const Version& newVersion = std::get<Version>(after);
    Renamed renamed;
    if (git.findRenames && (!oldVersion.tree || !newVersion.tree))
        outcome.notes.notes.push_back(
            {"--find-renames", "renames are found between two revisions only"});
    if (git.findRenames && oldVersion.tree && newVersion.tree) {
        auto found =
            renamedFiles(repository->handle.get(), oldVersion.tree.get(), newVersion.tree.get());
        if (auto* reason = std::get_if<std::string>(&found))
            return GitFailure{git.sides[1], "renames cannot be found: " + *reason};
        renamed = std::move(std::get<Renamed>(found));
    }
    std::vector<Pair> pairs = paired(oldVersion, newVersion, renamed);
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& a, const Pair& b) { return named(a).path < named(b).path; });
    std::vector<Measured> results(pairs.size());
    const std::string gitFolder = repository ? repository->gitFolder : std::string();
    const PackFiles packs = gitFolder.empty() ? PackFiles() : PackFiles::open(gitFolder);
    forEachOnThreads(
        pairs.size(), measuring.jobs,
        [&] {
            return gitFolder.empty() ? std::unique_ptr<BlobReader>()
                                     : std::make_unique<BlobReader>(packs, gitFolder);
        },
        [&](std::size_t n, const std::unique_ptr<BlobReader>& reader) {
            results[n] = measurePair(pairs[n], reader.get());
        });
    for (Measured& result : results) {
        if (!result.file) {
            outcome.notes.problems.push_back({std::move(result.path), std::move(result.failure)});
            continue;
        }
        outcome.report.of(result.file->mode).add(*result.file);
        if (measuring.listFiles)
            outcome.report.files.push_back(std::move(*result.file));
    }
    return outcome;
}

} // namespace zemlo::git
