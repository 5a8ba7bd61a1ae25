/*
 * Turns each commit into a node over numbered trees and blobs, reusing the number of whatever was
 * met before. addCommit finds the tree or file of each root, and treeNode walks a tree depth first
 * on a stack of frames, which push opens and finish closes. A tree below is looked for at the same
 * place in the last version of its parent, then among the numbered trees, then among the totals a
 * cache knew, and is read only when all of these fail. userStart_ is shared by these look-ups and
 * is set by treeNode for the whole walk of one root.
 */
#include "tree/git/HistoryGraph.h"

#include "tree/git/HistoryCommits.h"

#include <cstring>

namespace zemlo::git {
namespace {

constexpr std::size_t MOST_SUFFIXES_KEPT = 64;

// Compared a byte at a time: a suffix is a few bytes, fewer than a call to compare them
// would cost.
bool isSameShortText(std::string_view one, std::string_view other) {
    if (one.size() != other.size())
        return false;
    for (std::size_t n = 0; n < one.size(); ++n) {
        if (one[n] != other[n])
            return false;
    }
    return true;
}

bool isFileMode(git_filemode_t mode) {
    return mode == GIT_FILEMODE_BLOB || mode == GIT_FILEMODE_BLOB_EXECUTABLE;
}

} // namespace

bool HistoryGraph::addCommit(const git_oid& id, const CommitFacts* known,
                             const std::vector<SelectionRoot>& roots, std::string& date) {
    // The number is taken before anything can fail, so a commit that cannot be read uses one up
    // too and the later ones keep their place in the order that readTree passes to ahead_.
    commitNumber_ = commitsMet_++;
    std::optional<CommitFacts> facts;
    if (known != nullptr)
        facts = *known;
    else if (const std::optional<std::string_view> text = packs_.commit(id))
        facts = readCommitText(*text);
    // The library is asked only when neither the caller nor the packs gave the facts. The first
    // parent stays empty here, as nothing below needs it.
    if (!facts) {
        git_commit* found = nullptr;
        if (git_commit_lookup(&found, repository_, &id) != 0) {
            notes_.problems.push_back({idText(id), "the commit cannot be read: " + lastGitError()});
            return false;
        }
        const CommitHandle commit(found);
        facts = CommitFacts{*git_commit_tree_id(commit.get()), committerDate(commit.get()), {}};
    }
    date = std::move(facts->date);
    const git_oid* treeId = &facts->tree;
    const TreeFolder aboveTop{std::make_shared<FolderRules>(), "", ""};
    commitTrees_.clear();
    commitBlobs_.clear();
    TreeHandle whole;
    for (const SelectionRoot& root : roots) {
        if (root.treePath.empty()) {
            commitTrees_.push_back(treeNode(aboveTop, *treeId, "", 0));
            continue;
        }
        git_tree* tree = nullptr;
        // The commit's own tree is looked up at most once, for the first root that names a path.
        // For later roots tree stays null, and the test below keeps whole from being reset to it.
        if (!whole && git_tree_lookup(&tree, repository_, treeId) != 0) {
            notes_.problems.push_back({idText(id), "its tree cannot be read: " + lastGitError()});
            return false;
        }
        if (tree != nullptr)
            whole.reset(tree);
        git_tree_entry* named = nullptr;
        if (git_tree_entry_bypath(&named, whole.get(), root.treePath.c_str()) != 0)
            continue;
        const TreeEntryHandle entry(named);
        const git_filemode_t mode = git_tree_entry_filemode(entry.get());
        if (mode == GIT_FILEMODE_TREE) {
            const std::size_t slash = root.treePath.rfind('/');
            // The rules of the folders above the root are gathered first, for "src/lib" those down
            // to "src". The user start is then 8, where "a.c" begins in "src/lib/a.c".
            const TreeFolder above = rules_.descend(
                whole.get(), slash == std::string::npos ? "" : root.treePath.substr(0, slash));
            commitTrees_.push_back(treeNode(above, *git_tree_entry_id(entry.get()), root.treePath,
                                            root.treePath.size() + 1));
            continue;
        }
        // A file named on the command line is taken whatever its name, as a walk takes it.
        const std::optional<SourceMode> syntax = selection_.suffixes.modeFor(root.treePath);
        if (syntax && isFileMode(mode) && !userPatternsLeaveOut(selection_.rules, root.shown))
            commitBlobs_.push_back(
                blobNumber({*git_tree_entry_id(entry.get()), *syntax}, "", root.treePath));
    }
    // Reached only when no root failed, so commits_ has one node for each call that returned true
    // and none for the others.
    commits_.push_back(nodeOf(commitTrees_, commitBlobs_, true));
    return true;
}

std::optional<TreeEntries> HistoryGraph::readTree(const git_oid& id, bool& readAhead) {
    // A tree that ahead_ does not hand over is read here instead. The flag tells finish whether
    // the entries have to be given back.
    if (ahead_ != nullptr) {
        if (std::optional<TreeEntries> tree = ahead_->take(id, commitNumber_)) {
            readAhead = true;
            return tree;
        }
    }
    readAhead = false;
    return TreeEntries::read(repository_, packs_, id);
}

// Numbers the tree at path, reading whatever below it has no number yet. The stack is kept in
// frames_ rather than in recursive calls, and a tree gets its number when its frame is finished,
// so the last number given is that of the tree asked for.
std::uint32_t HistoryGraph::treeNode(const TreeFolder& above, const git_oid& id,
                                     const std::string& path, std::size_t userStart) {
    // Has to be set before numberOf, whose keys include it.
    userStart_ = userStart;
    if (const std::optional<std::uint32_t> known = numberOf(id, path, "", above))
        return *known;
    push(above, id, path);
    std::uint32_t number = 0;
    while (depth_ != 0) {
        Frame& top = frames_[depth_ - 1];
        // A tree that could not be read has no entries to take and is finished at once, with no
        // members.
        if (!top.tree || top.next == top.tree->entries().size()) {
            number = finish(top);
            if (--depth_ != 0) {
                // The parent's next has not moved since it opened this child, so keepPlace still
                // finds the child's entry there.
                Frame& parent = frames_[depth_ - 1];
                parent.trees.push_back(number);
                keepPlace(parent, number);
            }
            continue;
        }
        const std::size_t place = top.next++;
        const TreeEntry& entry = top.tree->entries()[place];
        const bool isTree = entry.mode == GIT_FILEMODE_TREE;
        if ((selection_.hidden == HiddenEntries::Skipped && entry.name.starts_with('.')) ||
            !rules_.takes(top.folder, entry.name, isTree, userStart_))
            continue;
        if (const std::optional<SourceMode> mode = modeOf(entry)) {
            const git_oid& blobId = entry.id;
            const std::vector<PlacedBlob>& last = top.lastVersion->blobs;
            // The syntax is compared as well as the id, because an entry renamed from one suffix
            // to another can keep both its place and its content.
            const bool same = place < last.size() && last[place].held &&
                              last[place].mode == *mode &&
                              std::memcmp(last[place].id.id, blobId.id, GIT_OID_RAWSZ) == 0;
            const std::uint32_t blob =
                same ? last[place].number : blobNumber({blobId, *mode}, top.prefix, entry.name);
            top.blobs.push_back(blob);
            // Written for a reused blob too: finish makes this version the last one, and a place
            // left out would cost the next version a look-up.
            top.placed.blobs[place] = {blobId, blob, *mode, true};
            continue;
        }
        // Links and submodules end here: modeOf gives them no syntax, and they are not trees to
        // open.
        if (!isTree)
            continue;
        if (const std::optional<std::uint32_t> same = placedTree(top, place)) {
            top.trees.push_back(*same);
            continue;
        }
        if (const std::optional<std::uint32_t> known =
                numberOf(entry.id, top.prefix, entry.name, top.folder)) {
            top.trees.push_back(*known);
            keepPlace(top, *known);
            continue;
        }
        push(top.folder, entry.id, entryPath(top.prefix, entry.name)); // frames stay in place
    }
    return number;
}

void HistoryGraph::push(const TreeFolder& above, const git_oid& id, std::string path) {
    bool readAhead = false;
    std::optional<TreeEntries> tree = readTree(id, readAhead);
    // The problem is noted, but the tree still gets a frame and a number. Later commits that hold
    // it at this path under the same rules find that number, so the problem is not said again for
    // each.
    if (!tree)
        notes_.problems.push_back({path.empty() ? idText(id) : path,
                                   "tree " + idText(id) + " cannot be read: " + lastGitError()});
    const TreeEntry* ignore = tree ? tree->named(ZEMLO_IGNORE_NAME) : nullptr;
    const bool ignoreIsBlob =
        ignore != nullptr && (isFileMode(ignore->mode) || ignore->mode == GIT_FILEMODE_LINK);
    // A frame used before is taken again with the room of its strings and vectors. Its old
    // contents are still in it, so a field added to Frame has to be set again here as well.
    if (depth_ == frames_.size())
        frames_.emplace_back();
    Frame& frame = frames_[depth_++];
    frame.folder = rules_.enter(above, ignoreIsBlob ? &ignore->id : nullptr, path);
    frame.placed.blobs.assign(tree ? tree->entries().size() : 0, PlacedBlob{});
    frame.placed.trees.clear(); // made once a tree below is met: most trees hold none
    frame.tree = std::move(tree);
    frame.readAhead = readAhead;
    frame.id = id;
    frame.rulesKey = above.rulesKey;
    // Without a cache the digest stays at its default, and finish adds it to treeKeys_ all the
    // same, so that both vectors share their numbering.
    if (kept_ == TreeTotalsKept::ForACache)
        frame.digest = keyOf(id, path, above);
    frame.prefix = path;
    if (!path.empty())
        frame.prefix += '/';
    // A pointer to a map's element outlasts the rehashing that trees opened below may cause. It is
    // taken before path is moved from on the next line.
    frame.lastVersion = &lastVersions_[path];
    frame.path = std::move(path);
    frame.next = 0;
    frame.trees.clear();
    frame.blobs.clear();
}

std::uint32_t HistoryGraph::finish(Frame& frame) {
    const auto number = static_cast<std::uint32_t>(trees_.size());
    trees_.push_back(nodeOf(frame.trees, frame.blobs, frame.tree.has_value()));
    treeKeys_.push_back(frame.digest);
    // These two tell placedTree whether the numbers kept here hold for the next version: a change
    // of the folder's rules or of the user start makes it pass them over.
    frame.placed.rulesKey = frame.folder.rulesKey;
    frame.placed.userStart = userStart_;
    std::swap(*frame.lastVersion, frame.placed); // the last version's room is for the next here
    treeNumbers_.add(frame.id, frame.path, frame.rulesKey, userStart_, number);
    if (frame.readAhead && frame.tree)
        ahead_->giveBack(std::move(*frame.tree));
    frame.tree.reset();
    return number;
}

// Only the same place is tried. When a new entry before "lib" moves it from place 1 to place 2,
// the comparison fails there and numberOf finds the tree instead.
std::optional<std::uint32_t> HistoryGraph::placedTree(Frame& frame, std::size_t place) {
    const Version& last = *frame.lastVersion;
    if (place >= last.trees.size() || !last.trees[place].held || last.userStart != userStart_ ||
        last.rulesKey != frame.folder.rulesKey)
        return std::nullopt;
    const PlacedTree& placed = last.trees[place];
    const TreeEntry& entry = frame.tree->entries()[place];
    if (std::memcmp(placed.id.id, entry.id.id, GIT_OID_RAWSZ) != 0 || placed.name != entry.name)
        return std::nullopt;
    // Carried over into this version, which replaces the last one, so that the next version finds
    // it as well.
    placedTrees(frame)[place] = placed;
    return placed.number;
}

std::vector<HistoryGraph::PlacedTree>& HistoryGraph::placedTrees(Frame& frame) {
    if (frame.placed.trees.empty())
        frame.placed.trees.resize(frame.tree->entries().size());
    return frame.placed.trees;
}

void HistoryGraph::keepPlace(Frame& frame, std::uint32_t number) {
    const std::size_t place = frame.next - 1; // the entry just taken
    const TreeEntry& entry = frame.tree->entries()[place];
    PlacedTree& placed = placedTrees(frame)[place];
    placed.id = entry.id;
    placed.number = number;
    placed.held = true;
    // The name is copied because finish lets go of the tree's entries, while this record waits for
    // the next version.
    placed.name.assign(entry.name);
}

HistoryGraph::Node HistoryGraph::nodeOf(const std::vector<std::uint32_t>& trees,
                                        const std::vector<std::uint32_t>& blobs, bool read) {
    // The start is taken before the members are added. With 20 members so far, one tree and two
    // blobs give a node at 20 with counts 1 and 2, and the next node starts at 23.
    const Node node{members_.size(), static_cast<std::uint32_t>(trees.size()),
                    static_cast<std::uint32_t>(blobs.size()), nullptr, read};
    members_.insert(members_.end(), trees.begin(), trees.end());
    members_.insert(members_.end(), blobs.begin(), blobs.end());
    return node;
}

std::optional<std::uint32_t> HistoryGraph::numberOf(const git_oid& id, std::string_view folder,
                                                    std::string_view name,
                                                    const TreeFolder& above) {
    if (const std::optional<std::uint32_t> number =
            treeNumbers_.find(id, folder, name, above.rulesKey, userStart_))
        return number;
    // Building a path and a digest is wasted work when there are no known totals to find, so it is
    // skipped.
    if (known_.allTrees().empty())
        return std::nullopt;
    const std::string path = std::string(folder) + std::string(name);
    const TreeKey digest = keyOf(id, path, above);
    const TreeTotals* totals = known_.findTree(digest);
    if (totals == nullptr)
        return std::nullopt;
    const auto number = static_cast<std::uint32_t>(trees_.size());
    // A tree of known totals has no members and points at its totals instead. It is added to the
    // numbers below, so that the next look-up needs no digest.
    trees_.push_back({members_.size(), 0, 0, totals, true});
    treeKeys_.push_back(digest);
    treeNumbers_.add(id, path, above.rulesKey, userStart_, number);
    return number;
}

std::uint32_t HistoryGraph::blobNumber(const BlobKey& key, std::string_view folder,
                                       std::string_view name) {
    // Blobs of one id form a list through nextBlobOfId_, one for each syntax it was met in, since
    // the same bytes can count differently in another.
    const std::uint32_t first = firstBlobOfId_.find(key.id);
    for (std::uint32_t at = first; at != ObjectIdTable::NONE; at = nextBlobOfId_[at]) {
        if (blobs_[at].mode == key.mode)
            return at;
    }
    const auto number = static_cast<std::uint32_t>(blobs_.size());
    blobs_.push_back(key);
    // The paths share one string, cut by their ends: "src/b.c" and then "a.c" give the ends 7 and
    // 10.
    firstPaths_ += folder;
    firstPaths_ += name;
    firstPathEnds_.push_back(firstPaths_.size());
    // The same blob in another syntax goes second in its id's list.
    nextBlobOfId_.push_back(first == ObjectIdTable::NONE ? ObjectIdTable::NONE
                                                         : nextBlobOfId_[first]);
    // The table keeps pointing at the first blob of the id. If 5 is the first, 8 is linked behind
    // it, and a third, 11, goes between them: 5, 11, 8.
    if (first == ObjectIdTable::NONE)
        firstBlobOfId_.insert(key.id, number);
    else
        nextBlobOfId_[first] = number;
    return number;
}

std::optional<SourceMode> HistoryGraph::modeOf(const TreeEntry& entry) {
    if (!isFileMode(entry.mode))
        return std::nullopt;
    const std::string_view name = entry.name;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    // The suffix is what follows the last dot, so "a.b.c" gives "c". The answer is kept by suffix
    // alone, which holds as long as modeFor looks at nothing else in the name.
    const std::string_view suffix = name.substr(dot + 1);
    for (const auto& [known, mode] : suffixModes_) {
        if (isSameShortText(known, suffix))
            return mode;
    }
    const std::optional<SourceMode> mode = selection_.suffixes.modeFor(name);
    // An empty answer is kept too, so a suffix that is not measured is asked about once. When the
    // list is full, further suffixes are asked about each time, which keeps the search above
    // short.
    if (suffixModes_.size() < MOST_SUFFIXES_KEPT)
        suffixModes_.emplace_back(suffix, mode);
    return mode;
}

} // namespace zemlo::git
