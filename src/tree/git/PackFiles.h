#pragma once

#include "platform/MappedFile.h"

#include <cstdint>
#include <git2.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo::git {

// Where an object lies in the packs: the pack's number and the offset of its entry.
struct PackPlace {
    std::uint32_t pack = 0;
    std::uint64_t offset = 0;

    friend bool operator==(const PackPlace&, const PackPlace&) = default;
};

// The pack files of a repository's object store, mapped once and read in place by any
// number of threads without a lock: the library serialises every read from a pack behind
// one lock of its own, which keeps a run to a processor or two. Only what lies in packs of
// the common layout (an index of version 2 beside its pack) is found here; the rest, loose
// objects among them, is for the library to read.
class PackFiles {
public:
    // The packs in gitFolder's objects/pack; none when there are none or they cannot be read.
    static PackFiles open(const std::string& gitFolder);

    std::optional<PackPlace> find(const git_oid& id) const;
    std::string_view bytes(std::uint32_t pack) const { return packs_[pack].pack.bytes(); }
    bool empty() const { return packs_.empty(); }

private:
    struct Pack {
        MappedFile index;
        MappedFile pack;
        std::uint32_t objects = 0;
    };

    std::vector<Pack> packs_;
};

// The offset that a version 2 pack index gives for an object, of a pack of objects objects.
std::optional<std::uint64_t> offsetInIndex(std::string_view index, std::uint32_t objects,
                                           const git_oid& id);
// The number of objects that a pack index of version 2 lists; empty when it is not one.
std::optional<std::uint32_t> indexedObjects(std::string_view index);

} // namespace zemlo::git
