/*
 * Maps a regular file for reading and unmaps it when its owner is destroyed. Opening takes the
 * size first, maps that many bytes and closes the descriptor whether or not the mapping worked. A
 * size of zero marks an object that owns no mapping, be it an empty file or a moved-from one, and
 * the destructor goes by that.
 */
#include "platform/MappedFile.h"

#include "platform/System.h"

#include <cstdint>
#include <limits>

#if !defined(_WIN32)
#include <sys/mman.h>
#endif

namespace zemlo {
namespace {

// Stands for the bytes of an empty file, which the system does not map.
constexpr char NO_BYTES[1] = {};

} // namespace

std::optional<MappedFile> MappedFile::open(const std::string& name) {
#if defined(_WIN32)
    static_cast<void>(name);
    return std::nullopt;
#else
    const int file = system::openForReading(name);
    if (file == system::NO_FILE)
        return std::nullopt;
    const std::optional<std::uint64_t> size = system::regularFileSize(file);
    if (!size || *size > std::numeric_limits<std::size_t>::max()) {
        system::closeFile(file);
        return std::nullopt;
    }
    if (*size == 0) {
        system::closeFile(file);
        return MappedFile(NO_BYTES, 0);
    }
    const auto length = static_cast<std::size_t>(*size);
    void* mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, file, 0);
    system::closeFile(file); // the mapping keeps the file's pages without its descriptor
    if (mapped == MAP_FAILED)
        return std::nullopt;
    return MappedFile(static_cast<const char*>(mapped), length);
#endif
}

MappedFile::MappedFile(MappedFile&& other) noexcept : data_(other.data_), size_(other.size_) {
    // Leaves other with nothing to unmap, so the pages are released once, by the new owner.
    other.data_ = NO_BYTES;
    other.size_ = 0;
}

MappedFile::~MappedFile() {
#if !defined(_WIN32)
    if (size_ != 0)
        munmap(const_cast<char*>(data_), size_);
#endif
}

} // namespace zemlo
