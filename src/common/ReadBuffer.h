#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace zemlo {

// The system copies what a read returns from its page cache into the reader's memory, and
// that copy is several times slower when the destination lies a few bytes off a cache line:
// a block from new[] starts 16 bytes past a page. So every buffer read into starts on a
// page, and every read into one starts a whole number of READ_ALIGNMENT bytes into it.
inline constexpr std::size_t PAGE_ALIGNMENT = 4096;
inline constexpr std::size_t READ_ALIGNMENT = 64;
static_assert(PAGE_ALIGNMENT % READ_ALIGNMENT == 0);

// Whether a read into this address lands where the copy is fast.
inline bool isReadAligned(const char* destination) {
    return reinterpret_cast<std::uintptr_t>(destination) % READ_ALIGNMENT == 0;
}

// Bytes for reads to land in, from the aligned operator new: they start on a page. Their
// contents are left as the allocator gives them, as a read overwrites them.
class ReadBuffer {
public:
    explicit ReadBuffer(std::size_t size)
        : bytes_(static_cast<char*>(::operator new (size, std::align_val_t{PAGE_ALIGNMENT}))),
          size_(size) {}

    char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

private:
    struct Release {
        void operator()(char* bytes) const {
            ::operator delete (bytes, std::align_val_t{PAGE_ALIGNMENT});
        }
    };

    std::unique_ptr<char, Release> bytes_;
    std::size_t size_;
};

} // namespace zemlo
