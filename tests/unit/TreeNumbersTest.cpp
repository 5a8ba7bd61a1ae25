// The numbers of a history's trees: a tree is found by its id, its whole path however it
// is split into a folder and a name, the rules above it and where the path below the one
// walked begins; a tree alike in all but one of them is another.

#include "tree/git/TreeNumbers.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo::git {
namespace {

git_oid idOf(unsigned char first) {
    git_oid id{};
    id.id[0] = first;
    return id;
}

TEST(TreeNumbers, ATreeIsFoundByAllOfItsKey) {
    TreeNumbers numbers;
    numbers.add(idOf(1), "src/lib", "", 0, 10);
    numbers.add(idOf(1), "src/lib", "rules", 0, 11);
    numbers.add(idOf(1), "src/lib", "", 4, 12);
    numbers.add(idOf(1), "src/lid", "", 0, 13);
    numbers.add(idOf(2), "src/lib", "", 0, 14);
    numbers.add(idOf(1), "", "", 0, 15);
    struct Case {
        std::string name;
        unsigned char id;
        std::string folder;
        std::string entry;
        std::string rulesKey;
        std::size_t userStart;
        std::optional<std::uint32_t> number;
    };
    const std::vector<Case> cases = {
        {"the path as a folder and an entry", 1, "src/", "lib", "", 0, 10},
        {"the path whole", 1, "src/lib", "", "", 0, 10},
        {"the path split elsewhere", 1, "src/l", "ib", "", 0, 10},
        {"other rules above", 1, "src/", "lib", "rules", 0, 11},
        {"rules not met", 1, "src/", "lib", "rule", 0, std::nullopt},
        {"another start of the path below the one walked", 1, "src/", "lib", "", 4, 12},
        {"another path of the same length", 1, "src/", "lid", "", 0, 13},
        {"the path of another tree", 2, "src/", "lib", "", 0, 14},
        {"the top", 1, "", "", "", 0, 15},
        {"a path that holds the one numbered", 1, "src/", "libs", "", 0, std::nullopt},
        {"a path that the one numbered holds", 1, "src/", "li", "", 0, std::nullopt},
        {"the folder and the entry around another middle", 1, "src/l", "b", "", 0, std::nullopt},
        {"an id never numbered", 3, "src/", "lib", "", 0, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(numbers.find(idOf(row.id), row.folder, row.entry, row.rulesKey, row.userStart),
                  row.number);
    }
}

} // namespace
} // namespace zemlo::git
