// The cache of blob counts and tree totals: what is written reads back the same, and a file
// of another version or layout, or cut anywhere short, adds nothing.

#include "tree/git/CountsCache.h"

#include <gtest/gtest.h>

namespace zemlo::git {
namespace {

// Three blobs and three trees, each value depending on n so that mixed-up entries show. The tests
// below find places in the written text by these values: " 10 " is the first blob's first count,
// and the digests begin with f0, f1 and f2, which "tree f" looks for. Change them only together
// with those searches.
BlobCounts someCounts() {
    BlobCounts counts;
    for (int n = 0; n < 3; ++n) {
        BlobKey key{};
        key.id.id[0] = static_cast<unsigned char>(n + 1);
        key.id.id[19] = 0xab;
        key.mode = n % 2 ? SourceMode::Assembler : SourceMode::CFamily;
        counts.add(key, {{10 + n, 3, 2, 4}, n});
        TreeKey tree{};
        tree.digest.id[0] = static_cast<unsigned char>(0xf0 + n);
        counts.addTree(tree, {{n + 1, {20 + n, 5, 6, 7}, 2}, {n, {30 + n, 1, 2, 3}, 0}});
    }
    return counts;
}

TEST(CountsCache, WhatIsWrittenReadsBack) {
    const BlobCounts counts = someCounts();
    BlobCounts read;
    ASSERT_EQ(readCacheText(cacheText(counts), read), CacheText::Read);
    EXPECT_EQ(read.all(), counts.all());
    ASSERT_EQ(read.allTrees().size(), counts.allTrees().size());
    // Equal sizes and every written key found again mean that the two sets of keys are the same.
    for (const auto& [key, totals] : counts.allTrees()) {
        const TreeTotals* found = read.findTree(key);
        ASSERT_NE(found, nullptr);
        for (const auto& [mine, theirs] :
             {std::pair{found->cFamily, totals.cFamily}, {found->assembler, totals.assembler}}) {
            EXPECT_EQ(mine.files, theirs.files);
            EXPECT_EQ(mine.lines, theirs.lines);
            EXPECT_EQ(mine.messages, theirs.messages);
        }
    }
    // Entries that come from a cache text count neither as measured nor as added, although six of
    // them were just read.
    EXPECT_EQ(read.measured(), 0);
    EXPECT_FALSE(read.addedAny());
}

TEST(CountsCache, AFileCutAnywhereShortAddsNothing) {
    const std::string text = cacheText(someCounts());
    // The lengths run from the empty text to one byte short of the whole, so even a missing last
    // byte must be noticed. The result may be either refusal, as a cut can fall in the first line
    // or after it.
    for (std::size_t length = 0; length < text.size(); ++length) {
        SCOPED_TRACE(length);
        BlobCounts read;
        EXPECT_NE(readCacheText(text.substr(0, length), read), CacheText::Read);
        EXPECT_TRUE(read.all().empty());
        EXPECT_TRUE(read.allTrees().empty());
    }
}

// The text with the last number of the line at at left out.
std::string withoutLastNumber(const std::string& text, std::size_t at) {
    // The cut runs from the last blank up to the line feed, which stays: "a 10 3" becomes "a 10".
    // The position must be past the previous line's feed, hence the + 1 in the callers, and the
    // line must hold a blank, or the search would run back into the line before.
    const std::size_t end = text.find('\n', at);
    const std::size_t blank = text.rfind(' ', end);
    return text.substr(0, blank) + text.substr(end);
}

TEST(CountsCache, OtherVersionsAndOtherTextsAddNothing) {
    const std::string text = cacheText(someCounts());
    // Starts with the line feed that ends the first line, so a row can put another first line
    // before it without one.
    const std::string body = text.substr(text.find('\n'));
    struct Row {
        std::string name;
        std::string text;
        CacheText read;
    };
    // Each row changes one place and leaves the rest as written. Removing two digits makes a
    // digest one byte short; 9223372036854775808 is 2^63, one more than a signed 64-bit count can
    // hold; and "end 5" is too few for three blobs and three trees.
    const std::vector<Row> rows = {
        {"another version", "zemlo-tree 0.9 blob counts 1" + body, CacheText::OtherVersion},
        {"the layout before trees were kept", "zemlo-tree 1.0 blob counts 1" + body,
         CacheText::OtherVersion},
        {"another layout", "zemlo-tree 1.0 blob counts 3" + body, CacheText::OtherVersion},
        {"a tree's totals cut short", withoutLastNumber(text, text.find("\ntree ") + 1),
         CacheText::NotWhole},
        {"a tree's digest too short", std::string(text).replace(text.find("\ntree f") + 6, 2, ""),
         CacheText::NotWhole},
        {"a blob's counts cut short", withoutLastNumber(text, text.find('\n') + 1),
         CacheText::NotWhole},
        {"a blob's id in upper case", std::string(text).replace(text.find('\n') + 1, 2, "AB"),
         CacheText::NotWhole},
        {"a blank after a blob's last count",
         std::string(text).insert(text.find('\n', text.find('\n') + 1), " "), CacheText::NotWhole},
        {"a count beyond 63 bits",
         std::string(text).replace(text.find(" 10 "), 4, " 9223372036854775808 "),
         CacheText::NotWhole},
        {"a count with a sign", std::string(text).replace(text.find(" 10 "), 4, " +10 "),
         CacheText::NotWhole},
        {"an end that says too few lines", text.substr(0, text.rfind("end ")) + "end 5\n",
         CacheText::NotWhole},
        {"a line more than the end says", text + "x", CacheText::NotWhole},
        {"a negative count", std::string(text).replace(text.find(" 10 "), 4, " -1 "),
         CacheText::NotWhole},
        {"another syntax", std::string(text).replace(text.find(" c "), 3, " x "),
         CacheText::NotWhole},
        {"not a cache", "hello\n", CacheText::NotWhole},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BlobCounts read;
        EXPECT_EQ(readCacheText(row.text, read), row.read);
        // Good entries that stand before the spoiled place must not be left behind either: a text
        // is taken whole or not at all.
        EXPECT_TRUE(read.all().empty());
        EXPECT_TRUE(read.allTrees().empty());
    }
}

} // namespace
} // namespace zemlo::git
