#include "tree/git/TreeEntries.h"

#include "tree/git/GitHandles.h"
#include "tree/git/PackReader.h"

#include <cstring>

namespace zemlo::git {
namespace {

constexpr std::size_t LONGEST_MODE = 7;
constexpr std::uint32_t TYPE_BITS = 0170000;
constexpr std::uint32_t OWNER_EXECUTES = 0100;

// A mode as the library gives it for an entry it reads: older modes of git's own, such as
// 100664, read as the modes git writes now.
git_filemode_t normalMode(std::uint32_t mode) {
    const std::uint32_t type = mode & TYPE_BITS;
    if (type == GIT_FILEMODE_TREE)
        return GIT_FILEMODE_TREE;
    if ((mode & OWNER_EXECUTES) != 0)
        return GIT_FILEMODE_BLOB_EXECUTABLE;
    if (type == GIT_FILEMODE_COMMIT)
        return GIT_FILEMODE_COMMIT;
    if (type == GIT_FILEMODE_LINK)
        return GIT_FILEMODE_LINK;
    return GIT_FILEMODE_BLOB;
}

// The fewest bytes an entry takes: a mode's digit, a blank, a name's byte, its end and an id.
constexpr std::size_t SHORTEST_ENTRY = 4 + GIT_OID_RAWSZ;
// Room for so many entries, made at once: as many as the bytes may hold, which is not many
// more than they hold, real entries being not much longer, and which is found without
// reading them twice.
std::size_t mostEntries(std::size_t bytes) {
    return bytes / SHORTEST_ENTRY;
}

} // namespace

std::optional<TreeEntries> TreeEntries::parse(std::string_view bytes) {
    TreeEntries tree;
    if (!tree.assign(bytes))
        return std::nullopt;
    return tree;
}

bool TreeEntries::assign(std::string_view bytes) {
    bytes_.assign(bytes.begin(), bytes.end());
    entries_.clear();
    if (parseBytes())
        return true;
    bytes_.clear();
    entries_.clear();
    return false;
}

bool TreeEntries::parseBytes() {
    const char* at = bytes_.data();
    const char* const end = at + bytes_.size();
    entries_.reserve(mostEntries(bytes_.size()));
    while (at != end) {
        std::uint32_t mode = 0;
        const char* modeStart = at;
        for (; at != end && *at >= '0' && *at <= '7'; ++at)
            mode = mode * 8 + static_cast<std::uint32_t>(*at - '0');
        if (at == modeStart || at - modeStart > static_cast<std::ptrdiff_t>(LONGEST_MODE) ||
            at == end || *at != ' ')
            return false;
        const char* name = ++at;
        const auto* nul =
            static_cast<const char*>(std::memchr(at, '\0', static_cast<std::size_t>(end - at)));
        if (nul == nullptr || nul == name || end - (nul + 1) < GIT_OID_RAWSZ)
            return false;
        TreeEntry entry{{name, static_cast<std::size_t>(nul - name)}, normalMode(mode), {}};
        std::memcpy(entry.id.id, nul + 1, GIT_OID_RAWSZ);
        entries_.push_back(entry);
        at = nul + 1 + GIT_OID_RAWSZ;
    }
    return true;
}

std::optional<TreeEntries> TreeEntries::read(git_repository* repository, PackReader& packs,
                                             const git_oid& id) {
    if (const std::optional<std::string_view> bytes = packs.tree(id)) {
        if (std::optional<TreeEntries> tree = parse(*bytes))
            return tree;
    }
    git_tree* found = nullptr;
    if (git_tree_lookup(&found, repository, &id) != 0)
        return std::nullopt;
    const TreeHandle held(found);
    const std::size_t count = git_tree_entrycount(found);
    TreeEntries tree;
    std::size_t size = 0;
    for (std::size_t n = 0; n < count; ++n)
        size += std::strlen(git_tree_entry_name(git_tree_entry_byindex(found, n)));
    tree.bytes_.reserve(size);
    for (std::size_t n = 0; n < count; ++n) {
        const git_tree_entry* entry = git_tree_entry_byindex(found, n);
        const std::string_view name = git_tree_entry_name(entry);
        const std::size_t start = tree.bytes_.size();
        tree.bytes_.insert(tree.bytes_.end(), name.begin(), name.end());
        tree.entries_.push_back({{tree.bytes_.data() + start, name.size()},
                                 git_tree_entry_filemode(entry),
                                 *git_tree_entry_id(entry)});
    }
    return tree;
}

const TreeEntry* TreeEntries::named(std::string_view name) const {
    for (const TreeEntry& entry : entries_) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

} // namespace zemlo::git
