// The trees of a history read ahead of its walk, on a thread of their own: each is handed
// over once, in the walk's order, as the library reads it; a tree the walk leaves out is
// passed over; a tree taken before, one the packs lack, one below it, or one that the
// commit does not hold is not handed over and not waited for; and so it is whether the
// thread may keep many trees or must wait for the walk after every one.

#include "tree/git/TreeReadAhead.h"

#include "PackedRepository.h"
#include "tree/git/GitHandles.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace zemlo::git {
namespace {

namespace fs = std::filesystem;

// A repository whose trees are written one by one, each known by a name.
class TreeReadAheadTest : public PackedRepositoryTest {
protected:
    // A tree of those entries, a name ending in "/" naming a tree.
    git_oid tree(const std::string& name, const std::map<std::string, git_oid>& entries) {
        git_treebuilder* builder = nullptr;
        EXPECT_EQ(git_treebuilder_new(&builder, repository.get(), nullptr), 0);
        for (const auto& [entryName, id] : entries) {
            const bool isTree = entryName.ends_with('/');
            EXPECT_EQ(git_treebuilder_insert(
                          nullptr, builder,
                          (isTree ? entryName.substr(0, entryName.size() - 1) : entryName).c_str(),
                          &id, isTree ? GIT_FILEMODE_TREE : GIT_FILEMODE_BLOB),
                      0);
        }
        git_oid id;
        EXPECT_EQ(git_treebuilder_write(&id, builder), 0);
        git_treebuilder_free(builder);
        ids[name] = id;
        return id;
    }

    void pack(const std::vector<std::string>& names) const {
        std::vector<git_oid> named;
        for (const std::string& name : names)
            named.push_back(ids.at(name));
        PackedRepositoryTest::pack(named);
    }

    // The names of a tree's entries as the library reads them.
    std::vector<std::string> namesOf(const git_oid& id) const {
        git_tree* found = nullptr;
        EXPECT_EQ(git_tree_lookup(&found, repository.get(), &id), 0);
        const TreeHandle held(found);
        std::vector<std::string> names;
        for (std::size_t n = 0; n < git_tree_entrycount(found); ++n)
            names.emplace_back(git_tree_entry_name(git_tree_entry_byindex(found, n)));
        return names;
    }

    std::map<std::string, git_oid> ids;
};

TEST_F(TreeReadAheadTest, TreesAreHandedOverOnceInTheWalksOrder) {
    const git_oid a = writeBlob("int a;\n");
    const git_oid b = writeBlob("int b;\n");
    const git_oid c = writeBlob("; c\n");
    tree("deep", {{"x.c", a}});
    tree("mid", {{"deep/", ids["deep"]}, {"m.c", b}});
    tree("sub1", {{"b.c", b}});
    tree("sub2", {{"b.c", c}});
    tree("top1", {{"a.c", a}, {"mid/", ids["mid"]}, {"sub/", ids["sub1"]}});
    tree("top2", {{"a.c", a}, {"mid/", ids["mid"]}, {"sub/", ids["sub2"]}});
    tree("top3", {{"copy/", ids["sub1"]}, {"sub/", ids["sub1"]}});
    tree("inner", {{"y.c", b}});
    tree("loose", {{"inner/", ids["inner"]}, {"l.c", c}});
    tree("top4", {{"lone/", ids["loose"]}, {"sub/", ids["sub2"]}});
    // Every tree but one is packed: the thread reads only the packs.
    pack({"deep", "mid", "sub1", "sub2", "top1", "top2", "top3", "inner", "top4"});
    const PackFiles packs = PackFiles::open(folder.string());
    ASSERT_FALSE(packs.empty());

    struct Take {
        std::string tree;
        std::size_t commit;
        bool handedOver;
    };
    struct Walk {
        std::string name;
        std::vector<Take> takes;
    };
    const std::vector<Walk> walks = {
        {"every tree, in the order of the entries",
         {{"top1", 0, true},
          {"mid", 0, true},
          {"deep", 0, true},
          {"sub1", 0, true},
          {"top2", 1, true},
          {"sub2", 1, true},
          {"top3", 2, true},
          {"sub1", 2, false}, // met again under another name
          {"top4", 3, true},
          {"loose", 3, false}, // not in the packs
          {"inner", 3, false}}},
        {"the trees the walk leaves out are passed over",
         {{"top1", 0, true},
          {"sub1", 0, true},
          {"top2", 1, true},
          {"top4", 3, true},
          {"sub2", 3, false},
          {"mid", 3, false}}},
        {"a tree that the commit does not hold",
         {{"top1", 0, true},
          {"sub2", 0, false},
          {"top2", 1, true},
          {"sub2", 1, true},
          {"inner", 1, false},
          {"top3", 2, true}}},
        {"the walk ends before the history", {{"top1", 0, true}}},
        {"nothing is taken", {}},
    };
    const std::vector<git_oid> commits = {ids["top1"], ids["top2"], ids["top3"], ids["top4"]};
    for (const std::size_t held : {std::size_t{1}, TreeReadAhead::ENTRIES_HELD}) {
        for (const Walk& walk : walks) {
            SCOPED_TRACE(walk.name + ", entries held " + std::to_string(held));
            TreeReadAhead ahead(packs, commits, held);
            for (const Take& take : walk.takes) {
                SCOPED_TRACE(take.tree + " of commit " + std::to_string(take.commit));
                std::optional<TreeEntries> read = ahead.take(ids[take.tree], take.commit);
                ASSERT_EQ(read.has_value(), take.handedOver);
                if (!read)
                    continue;
                std::vector<std::string> names;
                for (const TreeEntry& entry : read->entries())
                    names.emplace_back(entry.name);
                EXPECT_EQ(names, namesOf(ids[take.tree]));
                ahead.giveBack(std::move(*read)); // its room is for the trees read next
            }
        }
    }
}

} // namespace
} // namespace zemlo::git
