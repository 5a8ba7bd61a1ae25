/*
 * Works out which ignore rules hold in a folder of a commit's tree and asks them about its
 * entries. Each folder is made from its parent: without an ignore file it shares the parent's
 * rules, with one it gets a new link that points back to them, and its key grows by that file. A
 * walk starts at the top or descends to a path, enters folder after folder, and tests entries
 * against the folder reached.
 */
#include "tree/git/TreeRules.h"

#include "tree/git/RevisionFiles.h"

namespace zemlo::git {
namespace {

// The text of a .zemloignore blob in the tree; none when the tree has none or it cannot be
// read, which a walk of a checkout would not see either.
const git_tree_entry* zemloIgnoreOf(const git_tree* tree) {
    // The entry found belongs to the tree, so it must not be freed and lasts no longer than the
    // tree does.
    const git_tree_entry* entry = git_tree_entry_byname(tree, ZEMLO_IGNORE_NAME.data());
    if (entry == nullptr || git_tree_entry_type(entry) != GIT_OBJECT_BLOB)
        return nullptr;
    return entry;
}

} // namespace

TreeFolder TreeRules::top(const git_tree* tree) const {
    // The empty rules are needed even without an ignore file, since a test of an entry
    // dereferences them.
    return enter({std::make_shared<FolderRules>(), "", ""}, tree, "");
}

TreeFolder TreeRules::enter(const TreeFolder& parent, const git_tree* tree,
                            std::string treePath) const {
    const git_tree_entry* ignore = tree == nullptr ? nullptr : zemloIgnoreOf(tree);
    return enter(parent, ignore == nullptr ? nullptr : git_tree_entry_id(ignore),
                 std::move(treePath));
}

TreeFolder TreeRules::enter(const TreeFolder& parent, const git_oid* ignore,
                            std::string treePath) const {
    TreeFolder folder{parent.rules, std::move(treePath), parent.rulesKey};
    if (run_.ignoreFiles == IgnoreFiles::Skipped || ignore == nullptr)
        return folder;
    git_blob* blob = nullptr;
    // A blob that cannot be looked up leaves the folder with its parent's rules and key.
    if (git_blob_lookup(&blob, repository_, ignore) != 0)
        return folder;
    const BlobHandle text(blob);
    return enter(parent, *ignore,
                 {static_cast<const char*>(git_blob_rawcontent(blob)),
                  static_cast<std::size_t>(git_blob_rawsize(blob))},
                 std::move(folder.treePath));
}

TreeFolder TreeRules::enter(const TreeFolder& parent, const git_oid& ignore,
                            std::string_view ignoreText, std::string treePath) const {
    TreeFolder folder{parent.rules, std::move(treePath), parent.rulesKey};
    if (run_.ignoreFiles == IgnoreFiles::Skipped)
        return folder;
    auto rules = std::make_shared<FolderRules>();
    rules->parent = parent.rules;
    // Paths below "src/lib" begin at 8, past its 7 characters and the slash; at the top there is
    // no slash to pass.
    rules->pathStart = folder.treePath.empty() ? 0 : folder.treePath.size() + 1;
    rules->zemloIgnore.addText(ignoreText);
    folder.rules = std::move(rules);
    // The id has a fixed length and the path ends at the null byte, so keys joined in a row stay
    // distinct. The path is part of it because the same ignore text in another folder applies to
    // other files.
    folder.rulesKey.append(reinterpret_cast<const char*>(ignore.id), GIT_OID_RAWSZ);
    folder.rulesKey += folder.treePath;
    folder.rulesKey += '\0';
    return folder;
}

TreeFolder TreeRules::descend(const git_tree* top, std::string_view treePath) const {
    TreeFolder folder = this->top(top);
    std::string path;
    while (!treePath.empty()) {
        // For "src/lib" the first round takes "src" and drops 4 characters; the second finds no
        // slash, takes "lib" and ends the loop.
        const std::size_t slash = std::min(treePath.find('/'), treePath.size());
        if (!path.empty())
            path += '/';
        path += treePath.substr(0, slash);
        treePath.remove_prefix(std::min(slash + 1, treePath.size()));
        git_tree_entry* found = nullptr;
        // Looked up from the top by the whole path so far. When a part is missing or is no tree,
        // the deepest folder reached is returned.
        if (git_tree_entry_bypath(&found, top, path.c_str()) != 0)
            return folder;
        const TreeEntryHandle entry(found);
        git_tree* tree = nullptr;
        if (git_tree_entry_type(entry.get()) != GIT_OBJECT_TREE ||
            git_tree_lookup(&tree, repository_, git_tree_entry_id(entry.get())) != 0)
            return folder;
        const TreeHandle held(tree);
        folder = enter(folder, held.get(), path);
    }
    return folder;
}

bool TreeRules::takes(const TreeFolder& folder, const git_tree_entry* entry,
                      std::size_t userStart) const {
    return takes(folder, git_tree_entry_name(entry), git_tree_entry_type(entry) == GIT_OBJECT_TREE,
                 userStart);
}

bool TreeRules::takes(const TreeFolder& folder, std::string_view name, bool isTree,
                      std::size_t userStart) const {
    // An empty key means that no ignore file was added on the way down, so without user patterns
    // nothing can leave the entry out, and its path need not be built.
    if (run_.userPatterns.empty() && folder.rulesKey.empty())
        return true;
    const std::string path = entryPath(folder.treePath, name);
    const EntryKind kind = isTree ? EntryKind::Folder : EntryKind::File;
    return select(run_, *folder.rules, {path, std::min(userStart, path.size()), kind}) !=
           Selection::LeftOut;
}

} // namespace zemlo::git
