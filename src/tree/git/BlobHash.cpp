#include "tree/git/BlobHash.h"

// OpenSSL 3 marks the low-level SHA-1 as deprecated in favour of its EVP interface, whose
// every digest takes locks of the whole process: on a dozen threads that hash blobs at once,
// they waited on each other for a third of the run. The low-level one takes none.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <cstring>
#include <openssl/sha.h>
#include <string>

namespace zemlo::git {

struct BlobHash::State {
    SHA_CTX context{};
};

BlobHash::BlobHash() = default;
BlobHash::~BlobHash() = default;

bool BlobHash::isBlob(std::string_view bytes, const git_oid& id) {
    const std::optional<git_oid> made = idOf(bytes);
    return made && std::memcmp(made->id, id.id, GIT_OID_RAWSZ) == 0;
}

std::optional<git_oid> BlobHash::idOf(std::string_view bytes) {
    if (!state_)
        state_ = std::make_unique<State>();
    const std::string header = "blob " + std::to_string(bytes.size());
    static_assert(SHA_DIGEST_LENGTH == GIT_OID_RAWSZ);
    git_oid id{};
    // The header's own end, a NUL, is hashed with it.
    if (SHA1_Init(&state_->context) != 1 ||
        SHA1_Update(&state_->context, header.c_str(), header.size() + 1) != 1 ||
        SHA1_Update(&state_->context, bytes.data(), bytes.size()) != 1 ||
        SHA1_Final(id.id, &state_->context) != 1)
        return std::nullopt;
    return id;
}

} // namespace zemlo::git
