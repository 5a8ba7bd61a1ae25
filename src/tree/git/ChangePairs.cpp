/*
 * Matches the files of two versions into pairs and measures what changed in each pair. Renames are
 * matched first by their tree paths, and the files left over by a merge over their paths. The
 * pairs only point into the two versions, so both must outlive them with their file lists
 * unaltered. Measuring then reads both sides, from a blob or from disk, and compares them; a pair
 * that cannot be read or diffed carries the reason in its own result.
 */
#include "tree/git/ChangePairs.h"

#include "platform/Files.h"
#include "platform/System.h"
#include "tree/git/BlobReader.h"
#include "tree/git/ChangeCounts.h"
#include "tree/git/ParallelWork.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace zemlo::git {
namespace {

constexpr std::size_t READ_BLOCK = 256 * 1024;
constexpr std::string_view NO_REPOSITORY = "no git repository here";

// The bytes of one version's file: a blob's where the reader holds them, up to its next
// read, and a file's read whole into held.
std::optional<std::string_view> bytesOf(const VersionFile& file, BlobReader* reader,
                                        std::string& held, std::string& failure) {
    if (file.blob) {
        // Without a reader, a blob gives a failure with its id instead of a null access.
        std::variant<std::string_view, std::string> read =
            reader != nullptr ? reader->read(*file.blob) : std::string(NO_REPOSITORY);
        if (auto* reason = std::get_if<std::string>(&read)) {
            failure = "blob " + idText(*file.blob) + " cannot be read: " + *reason;
            return std::nullopt;
        }
        return std::get<std::string_view>(read);
    }
    std::optional<InputFile> input = InputFile::open(file.onDisk);
    if (!input) {
        failure = reasonFor(system::lastError());
        return std::nullopt;
    }
    held.clear();
    std::vector<char> block(READ_BLOCK);
    while (const std::size_t got = input->read(block.data(), block.size()))
        held.append(block.data(), got);
    return std::string_view(held);
}

// The path a pair is reported by: the new one of a renamed file.
const VersionFile& named(const Pair& pair) {
    // Relies on a pair having at least one side.
    return pair.after != nullptr ? *pair.after : *pair.before;
}

// False when a side is missing or lies on disk; such pairs are settled by their bytes.
bool sameBlob(const Pair& pair) {
    return pair.before != nullptr && pair.after != nullptr && pair.before->blob &&
           pair.after->blob && git_oid_equal(&*pair.before->blob, &*pair.after->blob) != 0;
}

// On every early return after a failure, file stays empty and failure holds the reason; file is
// filled in only once the counts are complete.
Measured measurePair(const Pair& pair, BlobReader* reader) {
    // Where there is a new version, its mode decides the syntax for both sides.
    const VersionFile& any = named(pair);
    Measured measured{std::nullopt, any.path, {}};
    ChangedFile changed{any.path, any.mode, FileChange::Unchanged, {}};
    std::string oldHeld;
    std::string newHeld;
    std::optional<std::string_view> before;
    std::optional<std::string_view> after;
    if (pair.before != nullptr &&
        !(before = bytesOf(*pair.before, reader, oldHeld, measured.failure)))
        return measured;
    // A blob that both versions hold is the same bytes: read once.
    if (sameBlob(pair)) {
        changed.lines = unchangedFile(measureBytes(*before, any.mode));
        measured.file = std::move(changed);
        return measured;
    }
    // The old blob is kept apart from where the reader reads the new one.
    if (before && pair.before->blob && pair.after != nullptr) {
        oldHeld.assign(*before);
        before = oldHeld;
    }
    if (pair.after != nullptr && !(after = bytesOf(*pair.after, reader, newHeld, measured.failure)))
        return measured;
    if (!before) {
        changed.change = FileChange::Added;
        changed.lines = addedFile(measureBytes(*after, any.mode));
    } else if (!after) {
        changed.change = FileChange::Removed;
        changed.lines = removedFile(measureBytes(*before, any.mode));
    } else if (*before == *after) {
        // Equal bytes from different sources, such as a blob and the same content on disk, need no
        // diff.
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

// Each file keeps its blob id and gets no path on disk, so its bytes come from the repository.
Version revisionVersion(RevisionFiles found, TreeHandle tree) {
    Version version;
    version.files.reserve(found.files.size());
    for (RevisionFile& file : found.files)
        version.files.push_back(
            {std::move(file.path), file.mode, file.id, {}, std::move(file.treePath)});
    version.tree = std::move(tree);
    return version;
}

// The merge needs both file lists sorted by path. With a, b, d before and b, c after, it gives a
// removed, b paired, c added and d removed.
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
            // A rename passed over here leaves both files unmarked, so the merge below still takes
            // them, usually as one removed and one added.
            if (old == oldAt.end() || now == newAt.end() ||
                before.files[old->second].mode != after.files[now->second].mode)
                continue; // outside the selection, or measured in another syntax now
            pairs.push_back({&before.files[old->second], &after.files[now->second]});
            oldPaired[old->second] = newPaired[now->second] = true;
        }
    }
    std::size_t old = 0;
    std::size_t now = 0;
    // Runs before each test of the loop's condition, so both positions stand at an unmatched file
    // or at the end, and no renamed file is paired twice.
    const auto skipPaired = [&] {
        while (old < before.files.size() && oldPaired[old])
            ++old;
        while (now < after.files.size() && newPaired[now])
            ++now;
    };
    for (skipPaired(); old < before.files.size() || now < after.files.size(); skipPaired()) {
        const VersionFile* oldFile = old < before.files.size() ? &before.files[old] : nullptr;
        const VersionFile* newFile = now < after.files.size() ? &after.files[now] : nullptr;
        // The null tests come first: once a list is used up, the rest of the other is taken
        // without comparing paths, and the last branch has both files.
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
    // Renames were pushed ahead of the merged pairs and must be moved to their place. Being
    // stable, the sort keeps a rename first among equal paths: when b replaces a removed a, the
    // pair of b and a precedes the removal of a.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& a, const Pair& b) { return named(a).path < named(b).path; });
    return pairs;
}

std::vector<Measured> measurePairs(const std::vector<Pair>& pairs, std::size_t jobs,
                                   const PackFiles& packs, const std::string& gitFolder,
                                   GitLibrary* library) {
    // Sized beforehand, so that each result lands at its pair's index and the order does not
    // depend on which thread finishes first.
    std::vector<Measured> results(pairs.size());
    forEachOnThreads(
        pairs.size(), jobs,
        [&] {
            // An empty folder name means there is no repository: the reader is null and only files
            // on disk can be measured.
            return gitFolder.empty() ? std::unique_ptr<BlobReader>()
                                     : std::make_unique<BlobReader>(packs, gitFolder, library);
        },
        [&](std::size_t n, const std::unique_ptr<BlobReader>& reader) {
            results[n] = measurePair(pairs[n], reader.get());
        });
    return results;
}

} // namespace zemlo::git
