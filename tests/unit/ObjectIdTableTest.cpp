// A table of object ids and their numbers: every id inserted is found with its number, one
// inserted again keeps its first, and one never inserted is not found, however many ids
// the table grows to hold and however alike their first bytes, by which they are placed.

#include "tree/git/ObjectIdTable.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo::git {
namespace {

// An id whose first bytes are those of n, or all alike but for its last byte.
git_oid idOf(std::uint32_t n, bool alikeFirstBytes) {
    git_oid id{};
    if (alikeFirstBytes) {
        id.id[GIT_OID_RAWSZ - 1] = static_cast<unsigned char>(n);
        id.id[GIT_OID_RAWSZ - 2] = static_cast<unsigned char>(n >> 8);
        return id;
    }
    std::memcpy(id.id, &n, sizeof n);
    return id;
}

TEST(ObjectIdTable, EveryIdInsertedIsFoundWithItsFirstNumber) {
    struct Case {
        std::string name;
        std::uint32_t count;
        bool alike;
    };
    const std::vector<Case> cases = {
        {"none", 0, false},
        {"one, the id of zeros", 1, false},
        {"a few", 5, false},
        {"enough to grow many times", 5000, false},
        {"alike first bytes, all in one run of slots", 300, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ObjectIdTable table;
        for (std::uint32_t n = 0; n < row.count; ++n)
            EXPECT_TRUE(table.insert(idOf(n, row.alike), n * 2));
        for (std::uint32_t n = 0; n < row.count; ++n)
            EXPECT_FALSE(table.insert(idOf(n, row.alike), 1));
        EXPECT_EQ(table.size(), row.count);
        for (std::uint32_t n = 0; n < row.count; ++n) {
            ASSERT_EQ(table.find(idOf(n, row.alike)), n * 2) << n;
            ASSERT_TRUE(table.contains(idOf(n, row.alike)));
        }
        EXPECT_EQ(table.find(idOf(row.count, row.alike)), ObjectIdTable::NONE);
        EXPECT_FALSE(table.contains(idOf(row.count + 7, row.alike)));
    }
}

} // namespace
} // namespace zemlo::git
