/*
 * Finds the files to measure in a commit's tree through the library. revisionFiles resolves the
 * roots in turn: a tree goes to the one TreeWalk they share, a file is checked and added directly.
 * The walk puts an entry to isSeen and the ignore rules first, then to measuredAs, then to
 * walkedInto, and stacks the subtrees it is to enter. Files and problems of all roots gather in
 * one result, whose files are sorted at the end.
 */
#include "tree/git/RevisionFiles.h"

#include "tree/git/TreeRules.h"

#include <algorithm>

namespace zemlo::git {
namespace {

constexpr std::string_view NOT_IN_REVISION = "no such file or folder in ";

bool isHidden(std::string_view name) {
    return name.starts_with('.');
}

// A tree waiting to be walked: its files named below shown, by the rules of folder.
struct PendingTree {
    // Owned here, so that the entries borrowed from it stay valid until walkOne is done.
    TreeHandle tree;
    std::string shown;
    TreeFolder folder;
};

class TreeWalk {
public:
    TreeWalk(git_repository* repository, const TreeSelection& selection, RevisionFiles& found)
        : repository_(repository), selection_(selection), rules_(repository, selection.rules),
          found_(found) {}

    const TreeRules& rules() const { return rules_; }

    // Trees wait on a stack rather than in recursion: a deep tree needs no deep stack.
    void walk(TreeHandle top, std::string shown, TreeFolder folder) {
        // Where the part below the root starts in a tree path: for the root "src/lib" it is 8, the
        // index of "a" in "src/lib/a.cpp".
        userStart_ = folder.treePath.empty() ? 0 : folder.treePath.size() + 1;
        pending_.push_back({std::move(top), std::move(shown), std::move(folder)});
        while (!pending_.empty()) {
            // Taken off the stack before it is walked: walkOne pushes to the same vector, which
            // may then move its elements.
            PendingTree next = std::move(pending_.back());
            pending_.pop_back();
            walkOne(next);
        }
    }

private:
    void walkOne(const PendingTree& pending) {
        const git_tree* tree = pending.tree.get();
        const std::size_t count = git_tree_entrycount(tree);
        for (std::size_t n = 0; n < count; ++n) {
            const git_tree_entry* entry = git_tree_entry_byindex(tree, n);
            if (!isSeen(entry, selection_) || !rules_.takes(pending.folder, entry, userStart_))
                continue;
            // An entry has two names: with the root "src" shown as "../src", "a.cpp" is
            // "../src/a.cpp" in path and "src/a.cpp" in treePath.
            std::string path = entryPath(pending.shown, git_tree_entry_name(entry));
            if (const std::optional<SourceMode> mode = measuredAs(entry, selection_)) {
                found_.files.push_back(
                    {std::move(path), *mode, *git_tree_entry_id(entry),
                     entryPath(pending.folder.treePath, git_tree_entry_name(entry))});
                continue;
            }
            if (!walkedInto(entry, selection_))
                continue;
            git_tree* subtree = nullptr;
            if (git_tree_lookup(&subtree, repository_, git_tree_entry_id(entry)) != 0) {
                found_.problems.emplace_back(std::move(path), lastGitError());
                continue;
            }
            TreeFolder folder =
                rules_.enter(pending.folder, subtree,
                             entryPath(pending.folder.treePath, git_tree_entry_name(entry)));
            pending_.push_back({TreeHandle(subtree), std::move(path), std::move(folder)});
        }
    }

    git_repository* repository_;
    // Held by reference, as found_ is: both must outlive the walk.
    const TreeSelection& selection_;
    TreeRules rules_;
    RevisionFiles& found_;
    std::size_t userStart_ = 0;
    std::vector<PendingTree> pending_;
};

} // namespace

std::optional<SourceMode> measuredAs(const git_tree_entry* entry, const TreeSelection& selection) {
    const git_filemode_t mode = git_tree_entry_filemode(entry);
    if (mode != GIT_FILEMODE_BLOB && mode != GIT_FILEMODE_BLOB_EXECUTABLE)
        return std::nullopt;
    return selection.suffixes.modeFor(git_tree_entry_name(entry));
}

bool walkedInto(const git_tree_entry* entry, const TreeSelection&) {
    return git_tree_entry_filemode(entry) == GIT_FILEMODE_TREE;
}

bool isSeen(const git_tree_entry* entry, const TreeSelection& selection) {
    return selection.hidden == HiddenEntries::Walked || !isHidden(git_tree_entry_name(entry));
}

std::string entryPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // "src" and "src/" both give "src/a.cpp", and "" gives "a.cpp" with no slash before it.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

RevisionFiles revisionFiles(git_repository* repository, const git_tree* tree,
                            const std::vector<SelectionRoot>& roots, const TreeSelection& selection,
                            const std::string& revision) {
    RevisionFiles found;
    TreeWalk walk(repository, selection, found);
    // Roots are not put to isSeen, so ".github" named as a path is walked even when hidden entries
    // are skipped.
    for (const SelectionRoot& root : roots) {
        if (root.treePath.empty()) {
            git_tree* whole = nullptr;
            // The walk frees the tree it is given, so it gets a reference of its own and the
            // caller keeps the tree.
            if (git_tree_dup(&whole, const_cast<git_tree*>(tree)) == 0)
                walk.walk(TreeHandle(whole), root.shown, walk.rules().top(tree));
            continue;
        }
        git_tree_entry* named = nullptr;
        if (git_tree_entry_bypath(&named, tree, root.treePath.c_str()) != 0) {
            found.problems.emplace_back(root.shown, std::string(NOT_IN_REVISION) + revision);
            continue;
        }
        // Unlike the entries a walk gets by index, one looked up by path belongs to the caller and
        // has to be freed.
        const TreeEntryHandle entry(named);
        if (git_tree_entry_filemode(entry.get()) == GIT_FILEMODE_TREE) {
            git_tree* subtree = nullptr;
            if (git_tree_lookup(&subtree, repository, git_tree_entry_id(entry.get())) != 0) {
                found.problems.emplace_back(root.shown, lastGitError());
                continue;
            }
            walk.walk(TreeHandle(subtree), root.shown, walk.rules().descend(tree, root.treePath));
            continue;
        }
        // A file named on the command line is taken whatever its name, as a walk takes it.
        const git_filemode_t mode = git_tree_entry_filemode(entry.get());
        const std::optional<SourceMode> syntax = selection.suffixes.modeFor(root.treePath);
        if (syntax && (mode == GIT_FILEMODE_BLOB || mode == GIT_FILEMODE_BLOB_EXECUTABLE) &&
            !userPatternsLeaveOut(selection.rules, root.shown))
            found.files.push_back(
                {root.shown, *syntax, *git_tree_entry_id(entry.get()), root.treePath});
    }
    // The stack gives the last subtree first and the roots come in the order given, so the order
    // by path is made here. A file reached through two roots is listed twice.
    std::sort(found.files.begin(), found.files.end(),
              [](const RevisionFile& a, const RevisionFile& b) { return a.path < b.path; });
    return found;
}

} // namespace zemlo::git
