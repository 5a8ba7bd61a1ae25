/*
 * Lists the files of a commit's tree that a selection takes, reading trees and ignore files
 * through one PackReader. For a root below the top, the path is followed folder by folder so that
 * the rules of every folder on the way apply; from there, or from the top, the walk keeps a stack
 * of folders still to be read. All roots share one walk and one list, which is sorted at the end.
 * A single tree or ignore file that cannot be read empties the whole result, since a partial list
 * would look complete.
 */
#include "tree/git/PackedTreeWalk.h"

#include "tree/git/PackReader.h"
#include "tree/git/TreeEntries.h"
#include "tree/git/TreeRules.h"

#include <algorithm>

namespace zemlo::git {
namespace {

// Leaves out links and submodules, whose modes are neither of these.
bool isFileMode(git_filemode_t mode) {
    return mode == GIT_FILEMODE_BLOB || mode == GIT_FILEMODE_BLOB_EXECUTABLE;
}

// The bytes last only up to the reader's next read, so they are parsed at once.
std::optional<TreeEntries> packedTree(PackReader& packs, const git_oid& id) {
    const std::optional<std::string_view> bytes = packs.tree(id);
    return bytes ? TreeEntries::parse(*bytes) : std::nullopt;
}

// A tree waiting to be walked, read from the packs.
struct PendingEntries {
    TreeEntries tree;
    std::string shown;
    TreeFolder folder;
};

// The walk of TreeWalk over trees read from the packs, which gives up, false, where the
// library would be needed or a problem said.
class PackedTreeWalk {
public:
    PackedTreeWalk(PackReader& packs, const TreeSelection& selection, RevisionFiles& found,
                   const std::function<void(const RevisionFile&)>& onFile)
        : packs_(packs), selection_(selection), rules_(nullptr, selection.rules), found_(found),
          onFile_(onFile) {}

    void add(RevisionFile file) {
        found_.files.push_back(std::move(file));
        // The callback gets the files in the order of the walk, not sorted, and by a reference
        // that the next add may make invalid when the vector grows.
        if (onFile_)
            onFile_(found_.files.back());
    }

    // The rules of the folder whose tree is that, below parent, with its .zemloignore, a
    // blob or a link as a checkout has it, read from the packs; empty where the packs lack
    // it.
    std::optional<TreeFolder> enter(const TreeFolder& parent, const TreeEntries& tree,
                                    std::string treePath) {
        const TreeEntry* ignore = tree.named(ZEMLO_IGNORE_NAME);
        // A folder or a submodule by that name holds no rules, so it counts as no ignore file at
        // all.
        if (rules_.run().ignoreFiles == IgnoreFiles::Skipped || ignore == nullptr ||
            ignore->mode == GIT_FILEMODE_TREE || ignore->mode == GIT_FILEMODE_COMMIT)
            return rules_.enter(parent, static_cast<const git_oid*>(nullptr), std::move(treePath));
        const std::optional<std::string_view> text = packs_.blob(ignore->id);
        // Going on without the rules would take files that they leave out, so the walk fails
        // instead.
        if (!text)
            return std::nullopt;
        return rules_.enter(parent, ignore->id, *text, std::move(treePath));
    }

    bool walk(TreeEntries top, std::string shown, TreeFolder folder) {
        // Where the part of a path below the root begins: for the root src/tree, 8 characters, it
        // is 9, past the slash; for the top it is 0.
        userStart_ = folder.treePath.empty() ? 0 : folder.treePath.size() + 1;
        pending_.push_back({std::move(top), std::move(shown), std::move(folder)});
        while (!pending_.empty()) {
            // Moved out before the pop, because walkOne pushes onto pending_ while it still reads
            // this folder.
            PendingEntries next = std::move(pending_.back());
            pending_.pop_back();
            if (!walkOne(next))
                return false;
        }
        return true;
    }

private:
    bool walkOne(const PendingEntries& pending) {
        for (const TreeEntry& entry : pending.tree.entries()) {
            const bool isTree = entry.mode == GIT_FILEMODE_TREE;
            // Tested before the entry's tree is read, so a folder left out costs no read and
            // nothing below it is seen.
            if ((selection_.hidden == HiddenEntries::Skipped && entry.name.starts_with('.')) ||
                !rules_.takes(pending.folder, entry.name, isTree, userStart_))
                continue;
            if (isFileMode(entry.mode)) {
                // A file whose suffix has no mode is passed over without failing the walk. One
                // that has is added with two paths, the one to show and the one within the tree.
                if (const std::optional<SourceMode> mode = selection_.suffixes.modeFor(entry.name))
                    add({entryPath(pending.shown, entry.name), *mode, entry.id,
                         entryPath(pending.folder.treePath, entry.name)});
                continue;
            }
            if (!isTree)
                continue;
            std::optional<TreeEntries> subtree = packedTree(packs_, entry.id);
            if (!subtree)
                return false;
            std::optional<TreeFolder> folder =
                enter(pending.folder, *subtree, entryPath(pending.folder.treePath, entry.name));
            if (!folder)
                return false;
            // Subfolders wait on the stack instead of being walked by recursion, so deep trees do
            // not use up the call stack.
            pending_.push_back(
                {std::move(*subtree), entryPath(pending.shown, entry.name), std::move(*folder)});
        }
        return true;
    }

    PackReader& packs_;
    const TreeSelection& selection_;
    TreeRules rules_;
    RevisionFiles& found_;
    const std::function<void(const RevisionFile&)>& onFile_;
    std::size_t userStart_ = 0;
    std::vector<PendingEntries> pending_;
};

// The files under a root that names a path below the top, as revisionFiles takes them,
// with the rules of every folder on the way.
bool walkPackedRoot(PackReader& packs, const git_oid& top, const SelectionRoot& root,
                    const TreeSelection& selection, PackedTreeWalk& walk) {
    // The top's own rules are entered first, since each folder's rules build on those of its
    // parent.
    std::optional<TreeEntries> tree = packedTree(packs, top);
    if (!tree)
        return false;
    std::optional<TreeFolder> folder =
        walk.enter({std::make_shared<FolderRules>(), "", ""}, *tree, "");
    std::string_view rest = root.treePath;
    std::string path;
    while (folder) {
        // Takes one name off the front: "src/tree" gives "src" and leaves "tree", and the next
        // pass gives "tree" and leaves nothing.
        const std::size_t slash = std::min(rest.find('/'), rest.size());
        const std::string_view name = rest.substr(0, slash);
        rest.remove_prefix(std::min(slash + 1, rest.size()));
        const TreeEntry* entry = tree->named(name);
        if (entry == nullptr)
            return false;
        if (!path.empty())
            path += '/';
        path += name;
        // Anything but a folder has to be the path's last part; with more to follow, the path does
        // not exist in this commit.
        if (entry->mode != GIT_FILEMODE_TREE) {
            if (!rest.empty())
                return false;
            // A file named on the command line is taken whatever its name, as a walk takes it.
            const std::optional<SourceMode> syntax = selection.suffixes.modeFor(root.treePath);
            // A file without a known syntax, or left out by the user's patterns, adds nothing, yet
            // the root still counts as walked.
            if (syntax && isFileMode(entry->mode) &&
                !userPatternsLeaveOut(selection.rules, root.shown))
                walk.add({root.shown, *syntax, entry->id, root.treePath});
            return true;
        }
        // The entry came from the tree replaced here, so it is not used again after this.
        tree = packedTree(packs, entry->id);
        if (!tree)
            return false;
        folder = walk.enter(*folder, *tree, path);
        if (folder && rest.empty())
            return walk.walk(std::move(*tree), root.shown, std::move(*folder));
    }
    return false;
}

} // namespace

std::optional<RevisionFiles>
packedRevisionFiles(PackReader& packs, const git_oid& tree, const std::vector<SelectionRoot>& roots,
                    const TreeSelection& selection,
                    const std::function<void(const RevisionFile&)>& found) {
    RevisionFiles files;
    PackedTreeWalk walk(packs, selection, files, found);
    for (const SelectionRoot& root : roots) {
        if (!root.treePath.empty()) {
            if (!walkPackedRoot(packs, tree, root, selection, walk))
                return std::nullopt;
            continue;
        }
        std::optional<TreeEntries> top = packedTree(packs, tree);
        std::optional<TreeFolder> folder =
            top ? walk.enter({std::make_shared<FolderRules>(), "", ""}, *top, "") : std::nullopt;
        // Without a top there is no folder either, so the first test keeps *top from being read
        // when it is empty.
        if (!folder || !walk.walk(std::move(*top), root.shown, std::move(*folder)))
            return std::nullopt;
    }
    // Sorted by the path shown, because the stack and the order of the roots leave the files in
    // another order.
    std::sort(files.files.begin(), files.files.end(),
              [](const RevisionFile& a, const RevisionFile& b) { return a.path < b.path; });
    return files;
}

} // namespace zemlo::git
