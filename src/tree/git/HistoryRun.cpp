#include "tree/git/HistoryCommits.h"
#include "tree/git/RunParts.h"
#include "tree/git/TreeRules.h"

#include <unordered_map>
#include <unordered_set>

namespace zemlo::git {
namespace {

void addTotals(TreeTotals& totals, const TreeTotals& more) {
    totals.cFamily += more.cFamily;
    totals.assembler += more.assembler;
}

// The totals of trees, each worked out once for all the commits that share it: a history's
// cost is that of the trees and blobs that changed. A tree is known by its id, its path
// and the rules above it, since what the selection takes may depend on all three.
class TreeTotalsMemo {
public:
    TreeTotalsMemo(git_repository* repository, const TreeSelection& selection,
                   const BlobCounts& counts, GitNotes& notes)
        : repository_(repository), selection_(selection), rules_(repository, selection.rules),
          counts_(counts), notes_(notes) {}

    const TreeRules& rules() const { return rules_; }

    // Blobs met that the counts lack: each once, with the path it was first met at.
    std::vector<BlobKey> missing;

    // The totals of the tree id at path, below the folder above, the files named from the
    // PATH walked on, userStart in their tree paths.
    TreeTotals ofTree(const TreeFolder& above, const git_oid& id, const std::string& path,
                      std::size_t userStart) {
        userStart_ = userStart;
        if (const auto known = memo_.find(keyOf(id, path, above)); known != memo_.end())
            return known->second;
        std::vector<Frame> pending;
        push(pending, above, id, path);
        TreeTotals done;
        while (!pending.empty()) {
            Frame& top = pending.back();
            if (top.tree == nullptr || top.next == git_tree_entrycount(top.tree.get())) {
                done = top.sum;
                memo_.emplace(std::move(top.key), done);
                pending.pop_back();
                if (!pending.empty())
                    addTotals(pending.back().sum, done);
                continue;
            }
            const git_tree_entry* entry = git_tree_entry_byindex(top.tree.get(), top.next++);
            if (!isSeen(entry, selection_) || !rules_.takes(top.folder, entry, userStart_))
                continue;
            if (const std::optional<SourceMode> mode = measuredAs(entry, selection_)) {
                addBlob(top.sum, {*git_tree_entry_id(entry), *mode},
                        top.path + git_tree_entry_name(entry));
                continue;
            }
            if (!walkedInto(entry, selection_))
                continue;
            std::string childPath = entryPath(top.path, git_tree_entry_name(entry));
            const git_oid childId = *git_tree_entry_id(entry);
            if (const auto known = memo_.find(keyOf(childId, childPath, top.folder));
                known != memo_.end()) {
                addTotals(top.sum, known->second);
                continue;
            }
            const TreeFolder folder = top.folder; // push moves the frames
            push(pending, folder, childId, childPath);
        }
        return done;
    }

    void addBlob(TreeTotals& totals, const BlobKey& key, const std::string& path) {
        if (const BufferCounts* blob = counts_.find(key)) {
            totals.of(key.mode).add(FileCounts{blob->lines, blob->messages, 0});
            return;
        }
        if (missingSeen_.insert(key).second) {
            missing.push_back(key);
            missingPaths_.push_back(path);
        }
    }

    const std::string& pathOfMissing(std::size_t n) const { return missingPaths_[n]; }

private:
    struct Frame {
        TreeHandle tree; // empty when it cannot be read: it counts nothing
        TreeFolder folder;
        std::string key;
        std::string path; // with "/" at its end, unless it is the root
        std::size_t next = 0;
        TreeTotals sum;
    };

    std::string keyOf(const git_oid& id, const std::string& path, const TreeFolder& above) const {
        std::string key(reinterpret_cast<const char*>(id.id), GIT_OID_RAWSZ);
        key += std::to_string(userStart_);
        key += '/';
        key += path;
        key += '\0';
        key += above.rulesKey;
        return key;
    }

    void push(std::vector<Frame>& pending, const TreeFolder& above, const git_oid& id,
              const std::string& path) {
        git_tree* tree = nullptr;
        if (git_tree_lookup(&tree, repository_, &id) != 0) {
            notes_.problems.push_back(
                {path.empty() ? idText(id) : path,
                 "tree " + idText(id) + " cannot be read: " + lastGitError()});
            tree = nullptr;
        }
        TreeFolder folder = rules_.enter(above, tree, path);
        pending.push_back({TreeHandle(tree),
                           std::move(folder),
                           keyOf(id, path, above),
                           path.empty() ? "" : path + "/",
                           0,
                           {}});
    }

    git_repository* repository_;
    const TreeSelection& selection_;
    TreeRules rules_;
    std::size_t userStart_ = 0;
    const BlobCounts& counts_;
    GitNotes& notes_;
    std::unordered_map<std::string, TreeTotals> memo_;
    std::unordered_set<BlobKey, BlobKeyHash> missingSeen_;
    std::vector<std::string> missingPaths_;
};

// The totals of one commit under the roots; a root that the commit lacks counts nothing,
// as a folder that a history's early commits do not have yet.
std::optional<TreeTotals> commitTotals(git_repository* repository, const git_oid& id,
                                       const std::vector<SelectionRoot>& roots,
                                       const TreeSelection& selection, TreeTotalsMemo& memo,
                                       GitNotes& notes, CommitTotals* row) {
    git_commit* found = nullptr;
    if (git_commit_lookup(&found, repository, &id) != 0) {
        notes.problems.push_back({idText(id), "the commit cannot be read: " + lastGitError()});
        return std::nullopt;
    }
    const CommitHandle commit(found);
    if (row != nullptr)
        row->date = committerDate(commit.get());
    const git_oid* treeId = git_commit_tree_id(commit.get());
    TreeTotals totals;
    const TreeFolder aboveTop{std::make_shared<FolderRules>(), "", ""};
    for (const SelectionRoot& root : roots) {
        if (root.treePath.empty()) {
            addTotals(totals, memo.ofTree(aboveTop, *treeId, "", 0));
            continue;
        }
        git_tree* tree = nullptr;
        if (git_tree_lookup(&tree, repository, treeId) != 0) {
            notes.problems.push_back({idText(id), "its tree cannot be read: " + lastGitError()});
            return std::nullopt;
        }
        const TreeHandle whole(tree);
        git_tree_entry* named = nullptr;
        if (git_tree_entry_bypath(&named, whole.get(), root.treePath.c_str()) != 0)
            continue;
        const TreeEntryHandle entry(named);
        const git_filemode_t mode = git_tree_entry_filemode(entry.get());
        if (mode == GIT_FILEMODE_TREE) {
            const std::size_t slash = root.treePath.rfind('/');
            const TreeFolder above = memo.rules().descend(
                whole.get(), slash == std::string::npos ? "" : root.treePath.substr(0, slash));
            addTotals(totals, memo.ofTree(above, *git_tree_entry_id(entry.get()), root.treePath,
                                          root.treePath.size() + 1));
            continue;
        }
        const std::optional<SourceMode> syntax = selection.suffixes.modeFor(root.treePath);
        if (syntax && (mode == GIT_FILEMODE_BLOB || mode == GIT_FILEMODE_BLOB_EXECUTABLE) &&
            !userPatternsLeaveOut(selection.rules, root.shown))
            memo.addBlob(totals, {*git_tree_entry_id(entry.get()), *syntax}, root.treePath);
    }
    return totals;
}

} // namespace

std::variant<GitOutcome<HistoryReport>, GitFailure>
measureHistory(const TreeMeasureSettings& measuring, const GitSettings& git) {
    GitLibrary library;
    auto repository = repositoryHere();
    if (auto* failure = std::get_if<GitFailure>(&repository))
        return *failure;
    const Repository& opened = std::get<Repository>(repository);
    git_repository* handle = opened.handle.get();
    auto commits = historyCommits(handle, git.range);
    if (auto* reason = std::get_if<std::string>(&commits))
        return GitFailure{git.range.empty() ? "HEAD" : git.range,
                          "not a history of " + opened.gitFolder + ": " + *reason};
    auto roots = selectionRoots(measuring.paths, opened);
    if (auto* reason = std::get_if<std::string>(&roots))
        return GitFailure{git.range, *reason};
    const auto& selected = std::get<std::vector<SelectionRoot>>(roots);
    const TreeSelection selection = selectionOf(measuring);
    const auto& ids = std::get<std::vector<git_oid>>(commits);

    GitOutcome<HistoryReport> outcome;
    BlobCounts counts;
    loadCache(git, counts, outcome.notes);
    // First the blobs that no count is known of, all of them measured at once on the
    // threads; then each commit's totals, from the counts.
    GitNotes firstLook;
    TreeTotalsMemo looking(handle, selection, counts, firstLook);
    for (const git_oid& id : ids)
        commitTotals(handle, id, selected, selection, looking, firstLook, nullptr);
    for (const BlobFailure& failure :
         measureBlobs(opened.gitFolder, looking.missing, measuring.jobs, counts)) {
        for (std::size_t n = 0; n < looking.missing.size(); ++n)
            if (looking.missing[n] == failure.key)
                outcome.notes.problems.push_back(
                    {looking.pathOfMissing(n),
                     "blob " + idText(failure.key.id) + " cannot be read: " + failure.reason});
    }
    TreeTotalsMemo totalling(handle, selection, counts, outcome.notes);
    outcome.report.commits.reserve(ids.size());
    for (const git_oid& id : ids) {
        CommitTotals row{idText(id), {}, {}};
        std::optional<TreeTotals> totals =
            commitTotals(handle, id, selected, selection, totalling, outcome.notes, &row);
        if (!totals)
            continue;
        row.totals = *totals;
        outcome.report.commits.push_back(std::move(row));
    }
    outcome.notes.blobsMeasured = counts.measured();
    saveCache(git, counts, outcome.notes);
    return outcome;
}

} // namespace zemlo::git
