// A blob's bytes are told by the id git gives them, as the library's own hash tells them:
// of any size, with any bytes, and not when a byte or the id differs; and the id it makes
// is the library's.

#include "tree/git/BlobHash.h"

#include "tree/git/GitHandles.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo::git {
namespace {

git_oid libraryId(const std::string& bytes) {
    git_oid id{};
    EXPECT_EQ(git_odb_hash(&id, bytes.data(), bytes.size(), GIT_OBJECT_BLOB), 0);
    return id;
}

TEST(BlobHash, TellsABlobByItsIdAsTheLibraryDoes) {
    const GitLibrary library;
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    struct Row {
        std::string name;
        std::string bytes;
    };
    const std::vector<Row> rows = {
        {"empty", ""},
        {"a line", "hello\n"},
        {"every byte", everyByte},
        {"a NUL byte first", std::string("\0int a;\n", 8)},
        {"a size of more digits than a short text holds", std::string(12345678, 'x')},
    };
    BlobHash hash;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const git_oid id = libraryId(row.bytes);
        EXPECT_TRUE(hash.isBlob(row.bytes, id));
        const std::optional<git_oid> made = hash.idOf(row.bytes);
        ASSERT_TRUE(made);
        EXPECT_EQ(git_oid_equal(&*made, &id), 1);
        std::string changed = row.bytes + "!";
        EXPECT_FALSE(hash.isBlob(changed, id));
        if (!row.bytes.empty()) {
            changed = row.bytes;
            changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 1);
            EXPECT_FALSE(hash.isBlob(changed, id));
        }
        git_oid other = id;
        other.id[GIT_OID_RAWSZ - 1] ^= 1;
        EXPECT_FALSE(hash.isBlob(row.bytes, other));
    }
    // Git's own id of "hello\n", which the library gives too.
    git_oid hello{};
    ASSERT_EQ(git_oid_fromstr(&hello, "ce013625030ba8dba906f756967f9e9ca394464a"), 0);
    EXPECT_TRUE(hash.isBlob("hello\n", hello));
}

} // namespace
} // namespace zemlo::git
