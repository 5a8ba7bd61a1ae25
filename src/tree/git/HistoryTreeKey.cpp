#include "tree/git/HistoryTreeKey.h"

namespace zemlo::git {

HistoryTreeKey::HistoryTreeKey(const std::string& selectionKey)
    : text_(selectionKey + '\0'), selectionSize_(text_.size()) {}

TreeKey HistoryTreeKey::of(const git_oid& id, std::size_t userStart, std::string_view path,
                           std::string_view rulesKey) {
    text_.resize(selectionSize_);
    text_.append(reinterpret_cast<const char*>(id.id), GIT_OID_RAWSZ);
    text_ += std::to_string(userStart);
    text_ += '/';
    text_ += path;
    text_ += '\0';
    text_ += rulesKey;
    // The digest of a blob of that text, as the cache has always keyed its trees; a hash
    // that cannot be made (out of memory) keys no tree the cache holds.
    return TreeKey{hash_.idOf(text_).value_or(git_oid{})};
}

} // namespace zemlo::git
