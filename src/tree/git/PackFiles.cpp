/*
 * Finds where an object lies by looking its id up in the mapped pack indexes. Opening pairs each
 * index with the pack of the same name and keeps the pairs that pass the checks on both. Lookups
 * rely on those checks and read the tables without repeating them. The list of packs is filled
 * during opening and not changed by lookups, so a pack's number stays valid.
 */
#include "tree/git/PackFiles.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace zemlo::git {
namespace {

constexpr std::string_view INDEX_MAGIC = "\377tOc\0\0\0\2"; // and version 2
constexpr std::string_view PACK_MAGIC = "PACK";
constexpr std::string_view INDEX_SUFFIX = ".idx";
constexpr std::string_view PACK_SUFFIX = ".pack";
constexpr std::size_t FANOUT_AT = 8;
constexpr std::size_t NAMES_AT = FANOUT_AT + 256 * 4;
constexpr std::size_t CHECKSUM_SIZE = 20;
constexpr std::uint32_t LARGE_OFFSET = 0x80000000U;
// A pack's header (its magic, version and object count) and its closing checksum.
constexpr std::size_t PACK_FRAME = 12 + CHECKSUM_SIZE;

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t n = 0; n < 4; ++n)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + n]);
    return value;
}

// The tables follow one another, sized by the object count: for 10 objects the names end at 1032 +
// 200 = 1232 and the offsets start at 1232 + 40 = 1272.
std::size_t namesEnd(std::uint32_t objects) {
    return NAMES_AT + std::size_t{objects} * GIT_OID_RAWSZ;
}

// Where the table of 32-bit offsets starts, after the names and their checksums.
std::size_t offsetsAt(std::uint32_t objects) {
    return namesEnd(objects) + std::size_t{objects} * 4;
}

bool isPack(std::string_view pack) {
    if (pack.size() < PACK_FRAME || !pack.starts_with(PACK_MAGIC))
        return false;
    const std::uint32_t version = bigEndian32(pack, PACK_MAGIC.size());
    return version == 2 || version == 3;
}

} // namespace

std::optional<std::uint32_t> indexedObjects(std::string_view index) {
    if (index.size() < NAMES_AT || !index.starts_with(INDEX_MAGIC))
        return std::nullopt;
    std::uint32_t last = 0;
    for (std::size_t n = 0; n < 256; ++n) {
        const std::uint32_t upTo = bigEndian32(index, FANOUT_AT + n * 4);
        // Each entry counts the ids whose first byte is at most n, so the counts cannot fall and
        // the last is the total. The lookup needs this to keep its range within the names.
        if (upTo < last)
            return std::nullopt;
        last = upTo;
    }
    // The division bounds the count before it is multiplied; the second test adds the two closing
    // checksums.
    if (last > (index.size() - NAMES_AT) / (GIT_OID_RAWSZ + 8) ||
        offsetsAt(last) + std::size_t{last} * 4 + 2 * CHECKSUM_SIZE > index.size())
        return std::nullopt;
    return last;
}

// Expects an index that indexedObjects accepted, with the count it returned.
std::optional<std::uint64_t> offsetInIndex(std::string_view index, std::uint32_t objects,
                                           const git_oid& id) {
    const unsigned first = id.id[0];
    // Ids starting with byte 5 lie from entry 4's count up to entry 5's; byte 0 has no entry
    // before it.
    std::uint32_t low = first == 0 ? 0 : bigEndian32(index, FANOUT_AT + (first - 1) * 4);
    std::uint32_t high = bigEndian32(index, FANOUT_AT + first * 4);
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        const int order = std::memcmp(index.data() + NAMES_AT + std::size_t{middle} * GIT_OID_RAWSZ,
                                      id.id, GIT_OID_RAWSZ);
        if (order == 0) {
            const std::uint32_t offset =
                bigEndian32(index, offsetsAt(objects) + std::size_t{middle} * 4);
            if ((offset & LARGE_OFFSET) == 0)
                return offset;
            // With the top bit set, the rest is a position in the table of 64-bit offsets:
            // 0x80000002 means 16 bytes into it. That table's length is not covered by
            // indexedObjects, hence the check here.
            const std::size_t at = offsetsAt(objects) + std::size_t{objects} * 4 +
                                   std::size_t{offset & ~LARGE_OFFSET} * 8;
            if (at + 8 + 2 * CHECKSUM_SIZE > index.size())
                return std::nullopt;
            return (std::uint64_t{bigEndian32(index, at)} << 32) | bigEndian32(index, at + 4);
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return std::nullopt;
}

PackFiles PackFiles::open(const std::string& gitFolder) {
    PackFiles found;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(gitFolder) / "objects" / "pack";
    std::vector<std::filesystem::path> indexes;
    // A folder that cannot be read gives no entries, and an error midway keeps the indexes met so
    // far.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().extension() == INDEX_SUFFIX)
            indexes.push_back(entry->path());
    }
    for (const std::filesystem::path& indexName : indexes) {
        std::filesystem::path packName = indexName;
        packName.replace_extension(PACK_SUFFIX);
        std::optional<MappedFile> index = MappedFile::open(indexName.string());
        std::optional<MappedFile> pack = MappedFile::open(packName.string());
        if (!index || !pack || !isPack(pack->bytes()))
            continue;
        const std::optional<std::uint32_t> objects = indexedObjects(index->bytes());
        if (!objects)
            continue;
        found.packs_.push_back({std::move(*index), std::move(*pack), *objects});
    }
    return found;
}

std::optional<PackPlace> PackFiles::find(const git_oid& id) const {
    for (std::uint32_t n = 0; n < packs_.size(); ++n) {
        const std::optional<std::uint64_t> offset =
            offsetInIndex(packs_[n].index.bytes(), packs_[n].objects, id);
        // An entry lies between the 12-byte header and the closing checksum. The subtraction
        // cannot wrap, since isPack required room for both. An offset outside that range moves the
        // search on to the next pack.
        if (offset && *offset >= 12 && *offset < bytes(n).size() - CHECKSUM_SIZE)
            return PackPlace{n, *offset};
    }
    return std::nullopt;
}

} // namespace zemlo::git
