#pragma once

#include "common/SourceMode.h"
#include "tree/git/GitHandles.h"
#include "tree/git/Repository.h"
#include "tree/select/IgnoreRules.h"
#include "tree/select/Suffixes.h"
#include "tree/select/Walk.h"

#include <optional>
#include <string>
#include <vector>

namespace zemlo::git {

// Which entries of a commit's tree are measured: the rules of a walk over a checkout of it.
struct TreeSelection {
    const Suffixes& suffixes;
    HiddenEntries hidden = HiddenEntries::Skipped;
    const SelectionRules& rules; // --exclude, and whether .zemloignore files are read
};

// The syntax that an entry of a tree is measured in, when it is a file to measure: a blob
// (not a link, nor a submodule) whose suffix selects a syntax.
std::optional<SourceMode> measuredAs(const git_tree_entry* entry, const TreeSelection& selection);

// Whether a walk goes into the entry: a tree, not hidden unless hidden entries are walked.
bool walkedInto(const git_tree_entry* entry, const TreeSelection& selection);

// Whether a walk looks at the entry at all.
bool isSeen(const git_tree_entry* entry, const TreeSelection& selection);

struct RevisionFile {
    std::string path; // as a walk of a checkout from the current folder names it
    SourceMode mode;
    git_oid id;
    std::string treePath; // in the commit's tree
};

struct RevisionFiles {
    std::vector<RevisionFile> files;                           // sorted by path
    std::vector<std::pair<std::string, std::string>> problems; // a path, and why
};

// The files of the tree under each root: a root that names a tree is walked, one that
// names a file is taken when its suffix selects a syntax and the user's patterns leave it
// in, and one that the tree lacks is a problem. A tree that cannot be read is a problem too, and
// the rest is walked.
RevisionFiles revisionFiles(git_repository* repository, const git_tree* tree,
                            const std::vector<SelectionRoot>& roots, const TreeSelection& selection,
                            const std::string& revision);

// The name of an entry in a folder so named, "" for the current one, as a walk makes it.
std::string entryPath(std::string_view folder, std::string_view name);

} // namespace zemlo::git
