#pragma once

#include <optional>
#include <string>
#include <system_error>
#include <variant>

namespace zemlo {

// The entries of one folder as the system lists them, "." and ".." left out, each with
// what it is as far as the listing tells; a link is a link, not what it points to. Every
// failure is a value but running out of memory, which is std::bad_alloc as from new.
class FolderListing {
public:
    enum class EntryType { Folder, RegularFile, Link, Other };

    struct Entry {
        std::string name;
        EntryType type = EntryType::Other;
        std::error_code error{}; // what the entry is could not be told
    };

    // The system's reason when the folder cannot be listed.
    static std::variant<FolderListing, std::error_code> open(const std::string& path);

    FolderListing(FolderListing&& other) noexcept;
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;
    FolderListing& operator=(FolderListing&&) = delete;
    ~FolderListing();

    // The next entry; empty at the end of the listing, and when it breaks off, as error says.
    std::optional<Entry> next();
    std::error_code error() const { return error_; }

private:
    struct System; // the system's own handle and the state it needs
    explicit FolderListing(System* system) : system_(system) {}

    System* system_;
    std::error_code error_;
};

} // namespace zemlo
