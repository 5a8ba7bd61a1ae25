#pragma once

#include "tree/git/BlobHash.h"
#include "tree/git/PackFiles.h"

#include <cstddef>
#include <cstdint>
#include <libdeflate.h>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zemlo::git {

// The kinds of whole objects in a pack, as its entries number them.
enum class PackedKind : std::uint8_t { Commit = 1, Tree = 2, Blob = 3, Tag = 4 };

// Reads objects out of the packs for one thread: its own inflater, and the objects it
// made last, since the next version of a file is mostly a delta of one of them. Nothing
// here is shared with another thread but the mapped packs.
class PackReader {
public:
    // How much of what it made a reader keeps for the deltas that follow.
    struct Keeping {
        std::size_t objects;
        std::size_t bytes;
    };
    // A few versions of the files at hand, for a thread that reads the versions of a file
    // one after another.
    static constexpr Keeping FEW = {64, 1024 * 1024};
    // A version of every folder's tree, for a walk of a history's trees, where each
    // folder's next version is mostly a delta of one read some commits before.
    static constexpr Keeping MANY = {2048, 4 * 1024 * 1024};

    explicit PackReader(const PackFiles& packs, Keeping keeping = FEW);
    ~PackReader();
    PackReader(const PackReader&) = delete;
    PackReader& operator=(const PackReader&) = delete;

    // A blob's bytes, valid up to the next read; empty when the packs lack it, it is not a
    // blob, or its entry does not read as one (the library then says what is wrong). This
    // needs no set-up of the library.
    std::optional<std::string_view> blob(const git_oid& id);
    // A tree's or a commit's bytes, likewise; not hashed again, as git does not hash the
    // trees and commits it reads.
    std::optional<std::string_view> tree(const git_oid& id) { return kindOf(id, PackedKind::Tree); }
    std::optional<std::string_view> commit(const git_oid& id) {
        return kindOf(id, PackedKind::Commit);
    }

private:
    struct Made {
        PackPlace place;
        PackedKind kind;
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::uint64_t lastUse = 0;
    };
    struct Object {
        PackedKind kind;
        std::string_view bytes;
    };
    struct Delta {
        PackPlace place;
        std::uint64_t dataAt;
        std::uint64_t size;
    };

    std::optional<Object> object(PackPlace place);
    std::optional<std::string_view> kindOf(const git_oid& id, PackedKind kind);
    const Made* made(PackPlace place);
    const Made& keep(PackPlace place, PackedKind kind, std::unique_ptr<char[]> bytes,
                     std::size_t size);
    bool inflateInto(std::string_view pack, std::uint64_t at, char* out, std::size_t size);
    void makeRoom(std::size_t size);
    static std::uint64_t placeKey(PackPlace place) {
        return (std::uint64_t{place.pack} << 48) ^ place.offset;
    }

    const PackFiles& packs_;
    Keeping keeping_;
    struct FreeInflater {
        void operator()(libdeflate_decompressor* inflater) const {
            libdeflate_free_decompressor(inflater);
        }
    };
    std::unique_ptr<libdeflate_decompressor, FreeInflater> inflater_;
    std::vector<Made> made_;
    std::unordered_map<std::uint64_t, std::size_t> madeAt_; // by placeKey, into made_
    std::size_t madeBytes_ = 0;
    std::uint64_t uses_ = 0;
    std::vector<Delta> chain_;
    std::vector<char> delta_;
    BlobHash hash_;
};

} // namespace zemlo::git
