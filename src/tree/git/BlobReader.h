#pragma once

#include "tree/git/GitHandles.h"
#include "tree/git/PackReader.h"

#include <string>
#include <string_view>
#include <variant>

namespace zemlo::git {

// What one thread reads blobs with: the packs first, on its own, and the library for what
// they lack (loose objects, a damaged entry, which the library then names), on a
// repository of the thread's own that is opened when it is first needed.
class BlobReader {
public:
    // A reader that may start before the library is set up reads the packs at once, and
    // waits for it, given as library, before it reads with it.
    BlobReader(const PackFiles& packs, const std::string& gitFolder, GitLibrary* library = nullptr)
        : packs_(packs), gitFolder_(gitFolder), library_(library) {}

    // The blob's bytes, valid up to the next read; or the library's reason why not.
    std::variant<std::string_view, std::string> read(const git_oid& id);

private:
    PackReader packs_;
    const std::string& gitFolder_;
    GitLibrary* library_;
    RepositoryHandle repository_;
    bool opened_ = false;
    BlobHandle held_; // the library's last blob
};

} // namespace zemlo::git
