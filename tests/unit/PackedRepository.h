#pragma once

// A bare repository in a fresh folder, removed with it, for the tests of what the tool
// reads from packs: objects are written with the library, then packed by it.

#include "tree/git/GitHandles.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace zemlo::git {

class PackedRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder = std::filesystem::temp_directory_path() /
                 ("zemlo-pack-" + std::to_string(std::random_device()()) + "-" +
                  std::to_string(std::hash<std::string>()(test)));
        git_repository* made = nullptr;
        ASSERT_EQ(git_repository_init(&made, folder.string().c_str(), 1), 0) << lastGitError();
        repository.reset(made);
    }

    void TearDown() override {
        repository.reset();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    git_oid writeBlob(const std::string& bytes) const {
        git_oid id;
        EXPECT_EQ(git_blob_create_from_buffer(&id, repository.get(), bytes.data(), bytes.size()),
                  0);
        return id;
    }

    // One pack of those objects, beside the repository's loose ones.
    void pack(const std::vector<git_oid>& ids) const {
        git_packbuilder* made = nullptr;
        ASSERT_EQ(git_packbuilder_new(&made, repository.get()), 0);
        const std::unique_ptr<git_packbuilder, Releaser<git_packbuilder, git_packbuilder_free>>
            builder(made);
        for (const git_oid& id : ids)
            ASSERT_EQ(git_packbuilder_insert(builder.get(), &id, nullptr), 0);
        const std::string packs = (folder / "objects" / "pack").string();
        ASSERT_EQ(git_packbuilder_write(builder.get(), packs.c_str(), 0, nullptr, nullptr), 0)
            << lastGitError();
    }

    const GitLibrary library;
    std::filesystem::path folder;
    RepositoryHandle repository;
};

} // namespace zemlo::git
