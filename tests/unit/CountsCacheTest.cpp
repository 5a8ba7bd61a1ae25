// The cache of blob counts: what is written reads back the same, and a file of another
// version or cut anywhere short adds nothing.

#include "tree/git/CountsCache.h"

#include <gtest/gtest.h>

namespace zemlo::git {
namespace {

BlobCounts someCounts() {
    BlobCounts counts;
    for (int n = 0; n < 3; ++n) {
        BlobKey key{};
        key.id.id[0] = static_cast<unsigned char>(n + 1);
        key.id.id[19] = 0xab;
        key.mode = n % 2 ? SourceMode::Assembler : SourceMode::CFamily;
        counts.add(key, {{10 + n, 3, 2, 4}, n});
    }
    return counts;
}

TEST(CountsCache, WhatIsWrittenReadsBack) {
    const BlobCounts counts = someCounts();
    BlobCounts read;
    ASSERT_EQ(readCacheText(cacheText(counts), read), CacheText::Read);
    EXPECT_EQ(read.all(), counts.all());
    EXPECT_EQ(read.measured(), 0);
}

TEST(CountsCache, AFileCutAnywhereShortAddsNothing) {
    const std::string text = cacheText(someCounts());
    for (std::size_t length = 0; length < text.size(); ++length) {
        SCOPED_TRACE(length);
        BlobCounts read;
        EXPECT_NE(readCacheText(text.substr(0, length), read), CacheText::Read);
        EXPECT_TRUE(read.all().empty());
    }
}

TEST(CountsCache, OtherVersionsAndOtherTextsAddNothing) {
    const std::string text = cacheText(someCounts());
    const std::string body = text.substr(text.find('\n'));
    struct Row {
        std::string name;
        std::string text;
        CacheText read;
    };
    const std::vector<Row> rows = {
        {"another version", "zemlo-tree 0.9 blob counts 1" + body, CacheText::OtherVersion},
        {"another layout", "zemlo-tree 1.0 blob counts 2" + body, CacheText::OtherVersion},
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
        EXPECT_TRUE(read.all().empty());
    }
}

} // namespace
} // namespace zemlo::git
