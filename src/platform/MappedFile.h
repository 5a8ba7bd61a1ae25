#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zemlo {

// A file mapped into memory whole, read-only, for reading it in place from any thread: git's
// pack files, which are read at random and often more than once. Systems without mappings
// map nothing, and their callers read another way.
class MappedFile {
public:
    // Empty when the file cannot be opened, is not a regular file, or cannot be mapped.
    static std::optional<MappedFile> open(const std::string& name);

    MappedFile(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile& operator=(MappedFile&&) = delete;
    ~MappedFile();

    std::string_view bytes() const { return {data_, size_}; }

private:
    MappedFile(const char* data, std::size_t size) : data_(data), size_(size) {}

    const char* data_;
    std::size_t size_;
};

} // namespace zemlo
