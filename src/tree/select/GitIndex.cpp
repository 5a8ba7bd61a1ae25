#include "tree/select/GitIndex.h"

#include <algorithm>
#include <numeric>

namespace zemlo {
namespace {

constexpr std::string_view SIGNATURE = "DIRC";
constexpr std::size_t HEADER_SIZE = 12;
// ctime, mtime, dev, ino, mode, uid, gid, size, and the object's SHA-1.
constexpr std::size_t FIXED_FIELDS_SIZE = 8 + 8 + 6 * 4 + 20;
constexpr std::uint32_t EXTENDED_FLAG = 0x4000;
constexpr std::size_t ENTRY_ALIGNMENT = 8;
// The fixed fields, the flags and at least one byte more: a NUL, or version 4's offset.
constexpr std::size_t LEAST_ENTRY_SIZE = FIXED_FIELDS_SIZE + 2 + 2;

std::uint32_t bigEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Version 4's number of bytes to drop from the previous path: seven bits a byte, high bit
// set on all but the last, each continuation adding one before the shift.
std::optional<std::size_t> readOffset(std::string_view bytes, std::size_t& at) {
    if (at >= bytes.size())
        return std::nullopt;
    auto byte = static_cast<unsigned char>(bytes[at++]);
    std::size_t value = byte & 0x7fU;
    while ((byte & 0x80U) != 0) {
        if (at >= bytes.size() || value > (SIZE_MAX >> 8))
            return std::nullopt;
        byte = static_cast<unsigned char>(bytes[at++]);
        value = ((value + 1) << 7) | (byte & 0x7fU);
    }
    return value;
}

} // namespace

std::string_view TrackedPaths::operator[](std::size_t i) const {
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
    return std::string_view(text_).substr(starts_[i], end - starts_[i]);
}

void TrackedPaths::add(std::string_view path) {
    if (!starts_.empty()) {
        const int order = (*this)[starts_.size() - 1].compare(path);
        if (order == 0)
            return; // the stages of a conflict
        inOrder_ = inOrder_ && order < 0;
    }
    starts_.push_back(static_cast<std::uint32_t>(text_.size()));
    text_ += path;
}

void TrackedPaths::reserve(std::size_t paths, std::size_t bytes) {
    starts_.reserve(paths);
    text_.reserve(bytes);
}

void TrackedPaths::finish() {
    if (!inOrder_) {
        std::vector<std::uint32_t> order(starts_.size());
        std::iota(order.begin(), order.end(), 0U);
        const auto byPath = [&](std::uint32_t a, std::uint32_t b) {
            return (*this)[a] < (*this)[b];
        };
        std::stable_sort(order.begin(), order.end(), byPath);
        TrackedPaths sorted;
        for (const std::uint32_t i : order)
            sorted.add((*this)[i]);
        *this = std::move(sorted);
    }
}

bool TrackedPaths::contains(std::string_view path) const {
    std::size_t low = 0;
    std::size_t high = starts_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const std::string_view here = (*this)[middle];
        if (here == path)
            return true;
        if (here < path)
            low = middle + 1;
        else
            high = middle;
    }
    return false;
}

// Only the bytes after the start that the paths within share are compared.
TrackedPaths::Below TrackedPaths::below(std::string_view folder, const Below& within) const {
    if (folder.empty())
        return all();
    std::string prefix(folder);
    prefix += '/';
    const std::size_t shared = std::min(within.prefixSize, prefix.size());
    const std::string_view wanted = std::string_view(prefix).substr(shared);
    const auto tail = [&](std::size_t i) { return (*this)[i].substr(shared); };
    std::size_t low = within.begin;
    std::size_t high = within.end;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (tail(middle) < wanted)
            low = middle + 1;
        else
            high = middle;
    }
    const std::size_t begin = low;
    high = within.end;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (tail(middle).starts_with(wanted))
            low = middle + 1;
        else
            high = middle;
    }
    return {begin, low, prefix.size()};
}

// The paths of the folder share their start, so that only what follows it is compared.
bool TrackedPaths::contains(const Below& folder, std::string_view name) const {
    std::size_t low = folder.begin;
    std::size_t high = folder.end;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const std::string_view here = (*this)[middle].substr(folder.prefixSize);
        if (here == name)
            return true;
        if (here < name)
            low = middle + 1;
        else
            high = middle;
    }
    return false;
}

bool TrackedPaths::holdsAnyBelow(std::string_view folder) const {
    if (folder.empty())
        return !starts_.empty();
    std::string prefix(folder);
    prefix += '/';
    std::size_t low = 0;
    std::size_t high = starts_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if ((*this)[middle] < prefix)
            low = middle + 1;
        else
            high = middle;
    }
    return low < starts_.size() && (*this)[low].starts_with(prefix);
}

std::optional<TrackedPaths> readGitIndex(std::string_view bytes) {
    if (bytes.size() < HEADER_SIZE || !bytes.starts_with(SIGNATURE))
        return std::nullopt;
    const std::uint32_t version = bigEndian(bytes, 4, 4);
    if (version < 2 || version > 4)
        return std::nullopt;
    const std::uint32_t count = bigEndian(bytes, 8, 4);
    TrackedPaths paths;
    // The entries' room is taken at once, as far as the bytes can hold them: an index of
    // many paths would otherwise be copied to new room several times while it is read.
    const std::size_t entries =
        std::min<std::size_t>(count, (bytes.size() - HEADER_SIZE) / LEAST_ENTRY_SIZE);
    // The names of versions 2 and 3 are whole, so they take no more than the bytes beside
    // the fixed fields; those of version 4 share their starts, and take their room as they
    // come.
    paths.reserve(
        entries, version == 4 ? 0 : bytes.size() - HEADER_SIZE - entries * (FIXED_FIELDS_SIZE + 2));
    std::string path;
    std::size_t at = HEADER_SIZE;
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::size_t start = at;
        if (bytes.size() - at < FIXED_FIELDS_SIZE + 2)
            return std::nullopt;
        at += FIXED_FIELDS_SIZE;
        const std::uint32_t flags = bigEndian(bytes, at, 2);
        at += 2;
        if ((flags & EXTENDED_FLAG) != 0 && version >= 3)
            at += 2;
        if (version == 4) {
            const std::optional<std::size_t> dropped = readOffset(bytes, at);
            if (!dropped || *dropped > path.size())
                return std::nullopt;
            path.resize(path.size() - *dropped);
        }
        // The flags hold the name's length only up to 4095: the NUL ends every name.
        const std::size_t end = at < bytes.size() ? bytes.find('\0', at) : std::string_view::npos;
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string_view name = bytes.substr(at, end - at);
        if (version == 4) {
            path += name;
            name = path;
        }
        at = end + 1;
        if (version != 4) {
            // The entry is NUL-padded to a multiple of eight bytes, with at least one NUL.
            const std::size_t length = at - start;
            at = start + (length + ENTRY_ALIGNMENT - 1) / ENTRY_ALIGNMENT * ENTRY_ALIGNMENT;
        }
        paths.add(name);
    }
    paths.finish();
    return paths;
}

} // namespace zemlo
