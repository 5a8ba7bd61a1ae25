// A table of values keyed by object ids: every value set is found under its key, one set
// again replaces the first and keeps its place, a key never set is not found, and the
// values stay in the order added, however many the table grows to hold, whether its room
// was made first, and however alike the keys' first bytes, by which they are placed.

#include "tree/git/KeyedTable.h"

#include "tree/git/BlobCounts.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo::git {
namespace {

// A key whose first bytes are those of n, or all alike but for its last bytes; the syntax
// tells two keys of one id apart.
BlobKey keyOf(std::uint32_t n, bool alikeFirstBytes) {
    BlobKey key{{}, n % 2 == 0 ? SourceMode::CFamily : SourceMode::Assembler};
    const std::uint32_t id = n / 2;
    if (alikeFirstBytes) {
        key.id.id[GIT_OID_RAWSZ - 1] = static_cast<unsigned char>(id);
        key.id.id[GIT_OID_RAWSZ - 2] = static_cast<unsigned char>(id >> 8);
        return key;
    }
    std::memcpy(key.id.id, &id, sizeof id);
    return key;
}

using Table = KeyedTable<BlobKey, std::uint32_t, BlobKeyHash>;

TEST(KeyedTable, EveryValueSetIsFoundUnderItsKeyInTheOrderAdded) {
    struct Case {
        std::string name;
        std::uint32_t count;
        bool alike;
        std::size_t reserved;
    };
    const std::vector<Case> cases = {
        {"none", 0, false, 0},
        {"one, the id of zeros", 1, false, 0},
        {"a few, two of each id", 6, false, 0},
        {"enough to grow many times", 5000, false, 0},
        {"as many as the room made first", 5000, false, 5000},
        {"more than the room made first", 5000, false, 100},
        {"alike first bytes, all in one run of slots", 300, true, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<BlobKey> keys;
        for (std::uint32_t n = 0; n < row.count; ++n)
            keys.push_back(keyOf(n, row.alike));
        Table table;
        table.reserve(row.reserved);
        for (std::uint32_t n = 0; n < keys.size(); ++n)
            table.set(keys[n], n * 2);
        for (std::uint32_t n = 0; n < keys.size(); n += 2)
            table.set(keys[n], n * 2 + 1); // replaced, in its place
        ASSERT_EQ(table.size(), keys.size());
        for (std::uint32_t n = 0; n < keys.size(); ++n) {
            const std::uint32_t value = n % 2 == 0 ? n * 2 + 1 : n * 2;
            const std::uint32_t* found = table.find(keys[n]);
            ASSERT_NE(found, nullptr) << n;
            ASSERT_EQ(*found, value) << n;
            ASSERT_EQ(table.entries()[n].first, keys[n]) << n;
            ASSERT_EQ(table.entries()[n].second, value) << n;
        }
        EXPECT_EQ(table.find(keyOf(row.count, row.alike)), nullptr);
    }
}

TEST(KeyedTable, AddsOnlyTheMissingValuesOfAnother) {
    Table mine;
    Table more;
    for (std::uint32_t n = 0; n < 100; ++n) {
        if (n % 2 == 0)
            mine.set(keyOf(n, false), n);
        more.set(keyOf(n, false), n + 1000);
    }
    mine.addMissing(more);
    ASSERT_EQ(mine.size(), 100U);
    for (std::uint32_t n = 0; n < 100; ++n) {
        const std::uint32_t* found = mine.find(keyOf(n, false));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, n % 2 == 0 ? n : n + 1000) << n;
    }
}

} // namespace
} // namespace zemlo::git
