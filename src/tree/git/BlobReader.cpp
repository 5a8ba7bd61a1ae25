/*
 * Looks for a blob in the packs first and falls back to the library, whose repository is opened
 * once at most.
 */
#include "tree/git/BlobReader.h"

#include "tree/git/Repository.h"

namespace zemlo::git {

std::variant<std::string_view, std::string> BlobReader::read(const git_oid& id) {
    // The library's last blob is freed before the packs are asked, so an earlier view ends here
    // whichever source answers.
    held_.reset();
    if (const std::optional<std::string_view> bytes = packs_.blob(id))
        return *bytes;
    if (library_ != nullptr) {
        library_->ready();
        library_ = nullptr;
    }
    if (!opened_) {
        repository_ = openAgain(gitFolder_);
        opened_ = true;
    }
    git_blob* found = nullptr;
    if (!repository_ || git_blob_lookup(&found, repository_.get(), &id) != 0)
        return lastGitError();
    held_.reset(found);
    // The library hands a blob over whole: it is read where it lies.
    return std::string_view(static_cast<const char*>(git_blob_rawcontent(found)),
                            static_cast<std::size_t>(git_blob_rawsize(found)));
}

} // namespace zemlo::git
