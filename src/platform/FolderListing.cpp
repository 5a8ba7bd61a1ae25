#include "platform/FolderListing.h"

#include <cerrno>
#include <memory>
#include <new>
#include <string_view>
#include <sys/stat.h>

#if defined(_WIN32)
#include <cstdint>
#include <io.h>
#else
#include <dirent.h>
#include <fcntl.h>
#endif

namespace zemlo {
namespace {

// A listing that failed for want of memory fails as new does, so that the run ends in
// "out of memory" rather than naming the folder as unreadable.
std::error_code failureOf(int error) {
    if (error == ENOMEM)
        throw std::bad_alloc();
    return {error, std::generic_category()};
}

bool isFolderItself(std::string_view name) {
    return name == "." || name == "..";
}

} // namespace

#if defined(_WIN32)

struct FolderListing::System {
    std::intptr_t handle = -1;
    __finddata64_t found{};
    bool foundTaken = false; // the entry that opening found has been handed out
};

std::variant<FolderListing, std::error_code> FolderListing::open(const std::string& path) {
    auto system = std::make_unique<System>();
    const std::string pattern = path + "/*";
    system->handle = _findfirst64(pattern.c_str(), &system->found);
    if (system->handle == -1)
        return failureOf(errno);
    return FolderListing(system.release());
}

std::optional<FolderListing::Entry> FolderListing::next() {
    for (;;) {
        if (system_->foundTaken && _findnext64(system_->handle, &system_->found) != 0) {
            if (errno != ENOENT) // the end of the listing
                error_ = failureOf(errno);
            return std::nullopt;
        }
        system_->foundTaken = true;
        const std::string_view name = system_->found.name;
        if (isFolderItself(name))
            continue;
        // What the system lists here is a file or a folder: a link shows as what it names.
        const bool folder = (system_->found.attrib & _A_SUBDIR) != 0;
        return Entry{std::string(name), folder ? EntryType::Folder : EntryType::RegularFile};
    }
}

FolderListing::~FolderListing() {
    if (system_ == nullptr)
        return;
    if (system_->handle != -1)
        static_cast<void>(_findclose(system_->handle));
    delete system_;
}

#else

struct FolderListing::System {
    DIR* folder = nullptr;
};

namespace {

FolderListing::EntryType typeOf(mode_t mode) {
    if (S_ISDIR(mode))
        return FolderListing::EntryType::Folder;
    if (S_ISREG(mode))
        return FolderListing::EntryType::RegularFile;
    if (S_ISLNK(mode))
        return FolderListing::EntryType::Link;
    return FolderListing::EntryType::Other;
}

} // namespace

std::variant<FolderListing, std::error_code> FolderListing::open(const std::string& path) {
    auto system = std::make_unique<System>();
    system->folder = opendir(path.c_str());
    if (system->folder == nullptr)
        return failureOf(errno);
    return FolderListing(system.release());
}

std::optional<FolderListing::Entry> FolderListing::next() {
    for (;;) {
        errno = 0; // readdir tells the end from a failure only so
        const dirent* listed = readdir(system_->folder);
        if (listed == nullptr) {
            if (errno != 0)
                error_ = failureOf(errno);
            return std::nullopt;
        }
        if (isFolderItself(listed->d_name))
            continue;
        Entry entry{listed->d_name};
        switch (listed->d_type) {
        case DT_DIR:
            entry.type = EntryType::Folder;
            break;
        case DT_REG:
            entry.type = EntryType::RegularFile;
            break;
        case DT_LNK:
            entry.type = EntryType::Link;
            break;
        case DT_UNKNOWN: {
            // Some file systems leave the type out of the listing: the entry itself tells.
            struct stat status {};
            if (fstatat(dirfd(system_->folder), listed->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                entry.error = failureOf(errno);
            else
                entry.type = typeOf(status.st_mode);
            break;
        }
        default:
            entry.type = EntryType::Other;
        }
        return entry;
    }
}

FolderListing::~FolderListing() {
    if (system_ == nullptr)
        return;
    static_cast<void>(closedir(system_->folder));
    delete system_;
}

#endif

FolderListing::FolderListing(FolderListing&& other) noexcept
    : system_(other.system_), error_(other.error_) {
    other.system_ = nullptr;
}

} // namespace zemlo
