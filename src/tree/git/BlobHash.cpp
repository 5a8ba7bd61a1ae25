#include "tree/git/BlobHash.h"

#include <cstring>
#include <openssl/evp.h>
#include <string>

namespace zemlo::git {

struct BlobHash::State {
    EVP_MD* sha1 = nullptr;
    EVP_MD_CTX* context = nullptr;

    State() : sha1(EVP_MD_fetch(nullptr, "SHA1", nullptr)), context(EVP_MD_CTX_new()) {}
    ~State() {
        EVP_MD_CTX_free(context);
        EVP_MD_free(sha1);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

BlobHash::BlobHash() = default;
BlobHash::~BlobHash() = default;

bool BlobHash::isBlob(std::string_view bytes, const git_oid& id) {
    if (!state_)
        state_ = std::make_unique<State>();
    if (state_->sha1 == nullptr || state_->context == nullptr)
        return false;
    const std::string header = "blob " + std::to_string(bytes.size());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    // The header's own end, a NUL, is hashed with it.
    if (EVP_DigestInit_ex2(state_->context, state_->sha1, nullptr) != 1 ||
        EVP_DigestUpdate(state_->context, header.c_str(), header.size() + 1) != 1 ||
        EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(state_->context, digest, &size) != 1 || size != GIT_OID_RAWSZ)
        return false;
    return std::memcmp(digest, id.id, GIT_OID_RAWSZ) == 0;
}

} // namespace zemlo::git
