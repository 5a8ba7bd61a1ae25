#include "tree/git/PackReader.h"

#include "tree/git/PackDelta.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace zemlo::git {
namespace {

// Longer chains than git ever makes are a damaged pack, or a loop in one.
constexpr std::size_t MOST_DELTAS = 10000;
constexpr unsigned OFFSET_DELTA = 6;
constexpr unsigned NAMED_DELTA = 7;
// The most that deflate makes of a byte, and that a byte of a delta makes (a copy of seven
// bytes copies up to 2^24 - 1): a size beyond them is a damaged entry, not one to make room
// for.
constexpr std::uint64_t MOST_INFLATED_PER_BYTE = 1032;
constexpr std::uint64_t MOST_COPIED_PER_BYTE = 1U << 24;

// An entry's header: its kind, the size of what its compressed data holds, and where that
// data starts; for a delta, where its base is.
struct EntryHeader {
    unsigned kind = 0;
    std::uint64_t size = 0;
    std::uint64_t dataAt = 0;
    std::uint64_t baseOffset = 0; // an offset delta's
    git_oid baseId{};             // a named delta's
};

bool readEntryHeader(std::string_view pack, std::uint64_t at, EntryHeader& header) {
    const std::uint64_t end = pack.size();
    if (at >= end)
        return false;
    auto byte = static_cast<unsigned char>(pack[at++]);
    header.kind = (byte >> 4) & 7U;
    header.size = byte & 15U;
    for (int shift = 4; (byte & 0x80) != 0; shift += 7) {
        if (at == end || shift > 57)
            return false;
        byte = static_cast<unsigned char>(pack[at++]);
        header.size |= std::uint64_t{byte & 0x7FU} << shift;
    }
    if (header.kind == OFFSET_DELTA) {
        if (at == end)
            return false;
        byte = static_cast<unsigned char>(pack[at++]);
        std::uint64_t back = byte & 0x7FU;
        while ((byte & 0x80) != 0) {
            if (at == end || back > (std::numeric_limits<std::uint64_t>::max() >> 7) - 1)
                return false;
            byte = static_cast<unsigned char>(pack[at++]);
            back = ((back + 1) << 7) | (byte & 0x7FU);
        }
        header.baseOffset = back;
    } else if (header.kind == NAMED_DELTA) {
        if (end - at < GIT_OID_RAWSZ)
            return false;
        std::memcpy(header.baseId.id, pack.data() + at, GIT_OID_RAWSZ);
        at += GIT_OID_RAWSZ;
    } else if (header.kind == 0 || header.kind == 5) {
        return false;
    }
    header.dataAt = at;
    return true;
}

// Whether size bytes could come of so many; the factors keep it within 64 bits.
bool mayMake(std::uint64_t size, std::uint64_t from, std::uint64_t perByte) {
    return size / perByte <= from + 1;
}

std::unique_ptr<char[]> room(std::uint64_t size) {
    return std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size) + 1);
}

} // namespace

PackReader::PackReader(const PackFiles& packs, Keeping keeping)
    : packs_(packs), keeping_(keeping), inflater_(libdeflate_alloc_decompressor()) {
    if (!inflater_)
        throw std::bad_alloc();
}

PackReader::~PackReader() = default;

std::optional<std::string_view> PackReader::blob(const git_oid& id) {
    const std::optional<PackPlace> place = packs_.find(id);
    if (!place)
        return std::nullopt;
    const std::optional<Object> found = object(*place);
    if (!found || found->kind != PackedKind::Blob)
        return std::nullopt;
    // As the library does by default: a damaged pack whose deltas still fit together
    // makes other bytes than the blob's, which its id tells.
    if (!hash_.isBlob(found->bytes, id))
        return std::nullopt;
    return found->bytes;
}

std::optional<std::string_view> PackReader::kindOf(const git_oid& id, PackedKind kind) {
    const std::optional<PackPlace> place = packs_.find(id);
    if (!place)
        return std::nullopt;
    const std::optional<Object> found = object(*place);
    if (!found || found->kind != kind)
        return std::nullopt;
    return found->bytes;
}

// Follows the deltas from the entry down to a whole object, or to one made lately, then
// makes each object up the chain from the one below it.
std::optional<PackReader::Object> PackReader::object(PackPlace place) {
    chain_.clear();
    const Made* base = nullptr;
    while ((base = made(place)) == nullptr) {
        const std::string_view pack = packs_.bytes(place.pack);
        EntryHeader header;
        if (!readEntryHeader(pack, place.offset, header))
            return std::nullopt;
        if (!mayMake(header.size, pack.size() - header.dataAt, MOST_INFLATED_PER_BYTE))
            return std::nullopt;
        if (header.kind < OFFSET_DELTA) {
            std::unique_ptr<char[]> bytes = room(header.size);
            const auto size = static_cast<std::size_t>(header.size);
            if (!inflateInto(pack, header.dataAt, bytes.get(), size))
                return std::nullopt;
            base = &keep(place, static_cast<PackedKind>(header.kind), std::move(bytes), size);
            break;
        }
        if (chain_.size() == MOST_DELTAS)
            return std::nullopt;
        chain_.push_back({place, header.dataAt, header.size});
        if (header.kind == OFFSET_DELTA) {
            if (header.baseOffset == 0 || header.baseOffset > place.offset)
                return std::nullopt;
            place.offset -= header.baseOffset;
            continue;
        }
        const std::optional<PackPlace> named = packs_.find(header.baseId);
        if (!named)
            return std::nullopt;
        place = *named;
    }
    for (auto step = chain_.rbegin(); step != chain_.rend(); ++step) {
        delta_.resize(static_cast<std::size_t>(step->size) + 1);
        const std::string_view delta(delta_.data(), static_cast<std::size_t>(step->size));
        if (!inflateInto(packs_.bytes(step->place.pack), step->dataAt, delta_.data(), delta.size()))
            return std::nullopt;
        const std::optional<DeltaHeader> sizes = readDeltaHeader(delta);
        if (!sizes || !mayMake(sizes->resultSize, delta.size(), MOST_COPIED_PER_BYTE))
            return std::nullopt;
        std::unique_ptr<char[]> bytes = room(sizes->resultSize);
        if (!applyDelta({base->bytes.get(), base->size}, delta, *sizes, bytes.get()))
            return std::nullopt;
        base = &keep(step->place, base->kind, std::move(bytes),
                     static_cast<std::size_t>(sizes->resultSize));
    }
    return Object{base->kind, {base->bytes.get(), base->size}};
}

const PackReader::Made* PackReader::made(PackPlace place) {
    const auto found = madeAt_.find(placeKey(place));
    if (found == madeAt_.end())
        return nullptr;
    Made& object = made_[found->second];
    if (object.place != place)
        return nullptr;
    object.lastUse = ++uses_;
    return &object;
}

// Keeps the object; the newest stays whatever its size, since the caller reads it next.
const PackReader::Made& PackReader::keep(PackPlace place, PackedKind kind,
                                         std::unique_ptr<char[]> bytes, std::size_t size) {
    makeRoom(size);
    madeBytes_ += size;
    madeAt_[placeKey(place)] = made_.size();
    made_.push_back({place, kind, std::move(bytes), size, ++uses_});
    return made_.back();
}

// When the objects kept are too many or too large for one more, puts away the half used
// longest ago, or all of them for an object too large for the half that is left.
void PackReader::makeRoom(std::size_t size) {
    if (made_.empty() || (made_.size() < keeping_.objects && madeBytes_ + size <= keeping_.bytes))
        return; // nothing to put away, or room enough: an object larger than all is kept alone
    std::vector<std::uint64_t> uses;
    uses.reserve(made_.size());
    for (const Made& object : made_)
        uses.push_back(object.lastUse);
    const auto middle = uses.begin() + static_cast<std::ptrdiff_t>(uses.size() / 2);
    std::nth_element(uses.begin(), middle, uses.end());
    const std::uint64_t newestPutAway = *middle;
    std::erase_if(made_, [&](const Made& object) {
        return object.lastUse <= newestPutAway || size > keeping_.bytes / 2;
    });
    madeBytes_ = 0;
    madeAt_.clear();
    for (std::size_t n = 0; n < made_.size(); ++n) {
        madeBytes_ += made_[n].size;
        madeAt_[placeKey(made_[n].place)] = n;
    }
    while (!made_.empty() && madeBytes_ + size > keeping_.bytes) {
        madeBytes_ -= made_.back().size;
        madeAt_.erase(placeKey(made_.back().place));
        made_.pop_back();
    }
}

// Inflates the zlib stream at the offset into out, which has room for size bytes: a stream
// of more or fewer bytes is a damaged entry. libdeflate inflates a stream whose size is
// known, as a pack's entry's is, at twice the speed of zlib; it reads no further than the
// stream's end, wherever the pack ends.
bool PackReader::inflateInto(std::string_view pack, std::uint64_t at, char* out, std::size_t size) {
    if (at >= pack.size())
        return false;
    std::size_t made = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        inflater_.get(), pack.data() + at, pack.size() - static_cast<std::size_t>(at), out, size,
        nullptr, &made);
    return result == LIBDEFLATE_SUCCESS && made == size;
}

} // namespace zemlo::git
