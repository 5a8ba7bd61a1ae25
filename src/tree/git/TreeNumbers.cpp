/*
 * Keeps numbered trees in lists threaded through one vector by index: the id table gives the first
 * tree of an id, and next leads to the others, compared by path, rules and start.
 */
#include "tree/git/TreeNumbers.h"

namespace zemlo::git {

std::optional<std::uint32_t> TreeNumbers::find(const git_oid& id, std::string_view folder,
                                               std::string_view name, std::string_view rulesKey,
                                               std::size_t userStart) const {
    for (std::uint32_t at = firstOfId_.find(id); at != ObjectIdTable::NONE; at = keyed_[at].next) {
        const Keyed& keyed = keyed_[at];
        const std::string_view path = keyed.path;
        // The sizes must add up, or folder and name could overlap or leave a gap: "src/" and "lib"
        // match just the 7 characters of "src/lib".
        if (keyed.userStart == userStart && path.size() == folder.size() + name.size() &&
            path.starts_with(folder) && path.ends_with(name) && keyed.rulesKey == rulesKey)
            return keyed.number;
    }
    return std::nullopt;
}

void TreeNumbers::add(const git_oid& id, std::string_view path, std::string_view rulesKey,
                      std::size_t userStart, std::uint32_t number) {
    const auto at = static_cast<std::uint32_t>(keyed_.size());
    const std::uint32_t first = firstOfId_.find(id);
    // A tree of an id met before goes second in the id's list, which needs no change to the
    // table.
    keyed_.push_back({std::string(path), std::string(rulesKey), userStart, number,
                      first == ObjectIdTable::NONE ? ObjectIdTable::NONE : keyed_[first].next});
    // Trees of one id added at 0, 4 and 7 are thus listed 0, 7, 4.
    if (first == ObjectIdTable::NONE)
        firstOfId_.insert(id, at);
    else
        keyed_[first].next = at;
}

} // namespace zemlo::git
