// Blobs read straight from a pack that the library writes, with deltas between versions of
// a file: each reads as the library reads it, an object the pack lacks or of another kind
// reads as none, a tree reads as its entries, and a pack damaged anywhere gives a blob's own bytes
// or none, never others.

#include "tree/git/PackReader.h"

#include "PackedRepository.h"
#include "tree/git/GitHandles.h"
#include "tree/git/TreeEntries.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo::git {
namespace {

namespace fs = std::filesystem;

struct Written {
    git_oid id;
    std::string bytes;
};

class PackReaderTest : public PackedRepositoryTest {
protected:
    Written blob(std::string bytes) const {
        const git_oid id = writeBlob(bytes);
        return {id, std::move(bytes)};
    }

    // Versions of files, each a few lines off the one before, so that the pack holds them
    // as deltas of each other.
    std::vector<Written> versions() const {
        std::vector<Written> blobs;
        for (int file = 0; file < 3; ++file) {
            std::string text;
            for (int line = 0; line < 400 * (file + 1); ++line)
                text += "int line" + std::to_string(line) + "_of_" + std::to_string(file) + ";\n";
            for (int version = 0; version < 8; ++version) {
                text.insert(text.size() / static_cast<std::size_t>(version + 2),
                            "// version " + std::to_string(version) + "\n");
                blobs.push_back(blob(text));
            }
        }
        blobs.push_back(blob(""));
        return blobs;
    }

    using PackedRepositoryTest::pack;
    void pack(const std::vector<Written>& blobs) const {
        std::vector<git_oid> ids;
        for (const Written& written : blobs)
            ids.push_back(written.id);
        pack(ids);
    }

    fs::path packFile() const {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder / "objects/pack"))
            if (entry.path().extension() == ".pack")
                return entry.path();
        return {};
    }
};

TEST_F(PackReaderTest, EveryBlobReadsAsWritten) {
    const std::vector<Written> blobs = versions();
    pack(blobs);
    const PackFiles packs = PackFiles::open(folder.string());
    ASSERT_FALSE(packs.empty());
    // In the order written, newest first, and each again: from whole objects, from deltas,
    // and from the objects the reader keeps.
    PackReader reader(packs);
    std::vector<std::size_t> order;
    for (std::size_t n = 0; n < blobs.size(); ++n)
        order.push_back(n);
    for (std::size_t n = blobs.size(); n-- > 0;)
        order.push_back(n);
    for (const std::size_t n : order) {
        SCOPED_TRACE(n);
        const std::optional<std::string_view> read = reader.blob(blobs[n].id);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, blobs[n].bytes);
    }
}

TEST_F(PackReaderTest, WhatThePackLacksOrIsOfAnotherKindIsNone) {
    const Written packed = blob("int packed;\n");
    const Written loose = blob("int loose;\n");
    git_treebuilder* made = nullptr;
    ASSERT_EQ(git_treebuilder_new(&made, repository.get(), nullptr), 0);
    git_oid tree;
    ASSERT_EQ(git_treebuilder_insert(nullptr, made, "a.c", &packed.id, GIT_FILEMODE_BLOB), 0);
    ASSERT_EQ(git_treebuilder_write(&tree, made), 0);
    git_treebuilder_free(made);
    pack({packed.id, tree});
    const PackFiles packs = PackFiles::open(folder.string());
    PackReader reader(packs);
    EXPECT_EQ(reader.blob(packed.id), std::optional<std::string_view>(packed.bytes));
    EXPECT_FALSE(reader.blob(loose.id).has_value());
    EXPECT_FALSE(reader.blob(tree).has_value());
    EXPECT_FALSE(reader.tree(packed.id).has_value());
    const std::optional<std::string_view> treeBytes = reader.tree(tree);
    ASSERT_TRUE(treeBytes.has_value());
    const std::optional<TreeEntries> entries = TreeEntries::parse(*treeBytes);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->entries().size(), 1U);
    EXPECT_EQ(entries->entries()[0].name, "a.c");
    EXPECT_TRUE(git_oid_equal(&entries->entries()[0].id, &packed.id));
    EXPECT_TRUE(PackFiles::open((folder / "none").string()).empty());
}

TEST_F(PackReaderTest, AnObjectLargerThanAllAReaderKeepsReadsFirstOrAfterOthers) {
    const Written small = blob("int small;\n");
    const Written large = blob(std::string(PackReader::FEW.bytes + 1, 'x'));
    pack(std::vector<Written>{small, large});
    const PackFiles packs = PackFiles::open(folder.string());
    for (const bool largeFirst : {true, false}) {
        SCOPED_TRACE(largeFirst ? "the large one first" : "the large one after another");
        PackReader reader(packs);
        for (const Written* written : largeFirst ? std::vector{&large, &small, &large}
                                                 : std::vector{&small, &large, &small}) {
            const std::optional<std::string_view> read = reader.blob(written->id);
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(*read, written->bytes);
        }
    }
}

TEST_F(PackReaderTest, ADamagedPackGivesTheBlobOrNone) {
    const std::vector<Written> blobs = versions();
    pack(blobs);
    const fs::path name = packFile();
    std::string bytes;
    {
        const std::optional<MappedFile> mapped = MappedFile::open(name.string());
        ASSERT_TRUE(mapped.has_value());
        bytes = mapped->bytes();
    }
    fs::permissions(name, fs::perms::owner_write, fs::perm_options::add);
    // Every byte after the pack's header, a stride at a time, turned into another.
    for (std::size_t at = 12; at < bytes.size(); at += 7) {
        SCOPED_TRACE(at);
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ (at % 2 == 0 ? 0x01 : 0xA5));
        { std::ofstream(name, std::ios::binary | std::ios::trunc) << damaged; }
        const PackFiles packs = PackFiles::open(folder.string());
        PackReader reader(packs);
        for (const Written& written : blobs) {
            const std::optional<std::string_view> read = reader.blob(written.id);
            if (read.has_value()) {
                ASSERT_EQ(*read, written.bytes);
            }
        }
    }
}

} // namespace
} // namespace zemlo::git
