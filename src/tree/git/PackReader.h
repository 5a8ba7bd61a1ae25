#pragma once

#include "tree/git/PackFiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>
#include <zlib.h>

namespace zemlo::git {

// The kinds of whole objects in a pack, as its entries number them.
enum class PackedKind : std::uint8_t { Commit = 1, Tree = 2, Blob = 3, Tag = 4 };

// Reads objects out of the packs for one thread: its own inflater, and the objects it
// made last, since the next version of a file is mostly a delta of one of them. Nothing
// here is shared with another thread but the mapped packs.
class PackReader {
public:
    explicit PackReader(const PackFiles& packs);
    ~PackReader();
    PackReader(const PackReader&) = delete;
    PackReader& operator=(const PackReader&) = delete;

    // A blob's bytes, valid up to the next read; empty when the packs lack it, it is not a
    // blob, or its entry does not read as one (the library then says what is wrong).
    std::optional<std::string_view> blob(const git_oid& id);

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
    const Made* made(PackPlace place);
    const Made& keep(PackPlace place, PackedKind kind, std::unique_ptr<char[]> bytes,
                     std::size_t size);
    bool inflateInto(std::string_view pack, std::uint64_t at, char* out, std::size_t size);

    const PackFiles& packs_;
    z_stream stream_{};
    std::vector<Made> made_;
    std::size_t madeBytes_ = 0;
    std::uint64_t uses_ = 0;
    std::vector<Delta> chain_;
    std::vector<char> delta_;
};

} // namespace zemlo::git
