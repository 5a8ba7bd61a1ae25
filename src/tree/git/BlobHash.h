#pragma once

#include <git2.h>
#include <memory>
#include <optional>
#include <string_view>

namespace zemlo::git {

// The id that git gives a blob of some bytes: the SHA-1 of "blob <size>\0" and the bytes.
// It is made with OpenSSL's SHA-1, which uses the processor's SHA instructions where it
// has them, several times as fast as the library's hash with its collision detection, and
// which needs no set-up of the library: a blob is checked before the library has started.
// One hasher belongs to one thread.
class BlobHash {
public:
    BlobHash();
    ~BlobHash();
    BlobHash(const BlobHash&) = delete;
    BlobHash& operator=(const BlobHash&) = delete;

    // Whether bytes are those of the blob of that id; false, too, where the hash cannot be
    // made (out of memory), so that the blob is read another way.
    bool isBlob(std::string_view bytes, const git_oid& id);
    // The id of a blob of those bytes; empty where the hash cannot be made.
    std::optional<git_oid> idOf(std::string_view bytes);

private:
    struct State;
    std::unique_ptr<State> state_; // made at the first blob: a reader may read none
};

} // namespace zemlo::git
