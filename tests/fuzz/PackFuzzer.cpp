// git's formats as zemlo-tree reads them itself, on any bytes: a delta applied to a base, a
// pack index looked up for every name it lists and for one it may lack, and a tree's
// entries. A damaged pack may make the reader refuse an object, never read outside what it
// was given.
#include "FuzzSinks.h"
#include "tree/git/PackDelta.h"
#include "tree/git/PackFiles.h"
#include "tree/git/TreeEntries.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

using namespace zemlo;

namespace {

// The largest object a delta may make here: a bigger one only costs the fuzzer time.
constexpr std::uint64_t MOST_MADE = 1 << 20;

// An exact copy, so that a read past the bytes shows as a heap overflow.
std::unique_ptr<char[]> copyOf(const std::uint8_t* data, std::size_t size) {
    auto copy = std::make_unique<char[]>(size == 0 ? 1 : size);
    std::copy(data, data + size, copy.get());
    return copy;
}

void applyToBase(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return;
    const std::size_t baseSize =
        std::min(std::size_t{data[0]} | std::size_t{data[1]} << 8, size - 2);
    const auto base = copyOf(data + 2, baseSize);
    const auto delta = copyOf(data + 2 + baseSize, size - 2 - baseSize);
    const std::string_view deltaBytes(delta.get(), size - 2 - baseSize);
    const std::optional<git::DeltaHeader> header = git::readDeltaHeader(deltaBytes);
    if (!header || header->resultSize > MOST_MADE)
        return;
    fuzz::require(header->instructions <= deltaBytes.size());
    const auto result = std::make_unique<char[]>(static_cast<std::size_t>(header->resultSize) + 1);
    if (git::applyDelta({base.get(), baseSize}, deltaBytes, *header, result.get()))
        fuzz::require(header->baseSize == baseSize);
}

void lookUp(const std::uint8_t* data, std::size_t size) {
    const auto index = copyOf(data, size);
    const std::string_view bytes(index.get(), size);
    const std::optional<std::uint32_t> objects = git::indexedObjects(bytes);
    if (!objects)
        return;
    constexpr std::size_t NAMES_AT = 8 + 256 * 4;
    for (std::uint32_t n = 0; n < *objects && n < 64; ++n) {
        git_oid id;
        std::memcpy(id.id, index.get() + NAMES_AT + std::size_t{n} * GIT_OID_RAWSZ, GIT_OID_RAWSZ);
        static_cast<void>(git::offsetInIndex(bytes, *objects, id));
    }
    git_oid absent;
    std::memset(absent.id, 0x5A, GIT_OID_RAWSZ);
    static_cast<void>(git::offsetInIndex(bytes, *objects, absent));
}

// Every entry parsed lies within the tree's bytes, and is found by its name.
void parseTree(const std::uint8_t* data, std::size_t size) {
    const auto bytes = copyOf(data, size);
    const std::optional<git::TreeEntries> tree = git::TreeEntries::parse({bytes.get(), size});
    if (!tree)
        return;
    std::size_t least = 0;
    for (const git::TreeEntry& entry : tree->entries()) {
        fuzz::require(!entry.name.empty() && entry.name.find('\0') == std::string_view::npos);
        fuzz::require(tree->named(entry.name) != nullptr);
        least += entry.name.size() + GIT_OID_RAWSZ + 3;
    }
    fuzz::require(least <= size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses the format, so that one corpus grows for all of them.
    switch (data[0] % 3) {
    case 0:
        applyToBase(data + 1, size - 1);
        break;
    case 1:
        lookUp(data + 1, size - 1);
        break;
    default:
        parseTree(data + 1, size - 1);
        break;
    }
    return 0;
}
