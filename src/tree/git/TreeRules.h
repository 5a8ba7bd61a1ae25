#pragma once

#include "tree/git/GitHandles.h"
#include "tree/select/IgnoreRules.h"

#include <memory>
#include <string>
#include <string_view>

namespace zemlo::git {

// The rules of one folder of a commit's tree, as a walk of a checkout of the commit has
// them: the user's own patterns, below the PATH walked, then the .zemloignore files of the
// folder and those above it, nearest first. Git's own patterns have nothing to say, since
// a commit holds only what is tracked.
struct TreeFolder {
    std::shared_ptr<const FolderRules> rules;
    std::string treePath; // in the commit's tree: "" for its top, else "src/lib"
    // The .zemloignore files that the rules hold, by id: two commits that share a tree but
    // not the rules above it tell it apart by this.
    std::string rulesKey;
};

// The name of the ignore files that a commit's trees hold.
inline constexpr std::string_view ZEMLO_IGNORE_NAME = ".zemloignore";

class TreeRules {
public:
    TreeRules(git_repository* repository, const SelectionRules& run)
        : repository_(repository), run_(run) {}

    // The top of a commit's tree.
    TreeFolder top(const git_tree* tree) const;
    // The same for a .zemloignore whose text is at hand, read from the packs.
    TreeFolder enter(const TreeFolder& parent, const git_oid& zemloIgnore,
                     std::string_view ignoreText, std::string treePath) const;
    // A folder below parent, the tree at treePath, with its own .zemloignore if it has one.
    TreeFolder enter(const TreeFolder& parent, const git_tree* tree, std::string treePath) const;
    // The same for a tree read as its entries, whose .zemloignore blob, if any, is that one.
    TreeFolder enter(const TreeFolder& parent, const git_oid* zemloIgnore,
                     std::string treePath) const;
    // The folder at treePath below the top, with the rules of every folder on the way.
    TreeFolder descend(const git_tree* top, std::string_view treePath) const;

    // Whether the rules take the entry of the folder. userStart is where the path below the
    // PATH walked begins in the entry's tree path.
    bool takes(const TreeFolder& folder, const git_tree_entry* entry, std::size_t userStart) const;
    bool takes(const TreeFolder& folder, std::string_view name, bool isTree,
               std::size_t userStart) const;

    const SelectionRules& run() const { return run_; }

private:
    git_repository* repository_;
    const SelectionRules& run_;
};

} // namespace zemlo::git
