#include "tree/select/Walk.h"

#include "platform/FolderListing.h"
#include "platform/System.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <variant>
#include <vector>

namespace zemlo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view GIT_FOLDER_NAME = ".git";
constexpr std::string_view GIT_IGNORE_NAME = ".gitignore";
constexpr std::string_view ZEMLO_IGNORE_NAME = ".zemloignore";

bool isHidden(std::string_view name) {
    return name.starts_with('.');
}

// The name of an entry in folder, which is "" for the current folder when none was named.
std::string entryName(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && system::PATH_SEPARATORS.find(path.back()) == std::string_view::npos)
        path += '/';
    path += name;
    return path;
}

enum class EntryType { File, Folder, Other, Unknown };

struct Entry {
    std::string name;
    EntryType type;
    std::error_code error; // the type could not be told
};

// A folder waiting to be walked, with the rules it was found by.
struct PendingFolder {
    std::string path;     // as the report names it
    std::string rulePath; // relative to the top of the rules
    std::shared_ptr<const FolderRules> rules;
    bool ownRules = false; // rules are the folder's own already, not its parent's
    std::shared_ptr<const TrackedOnly> trackedOnly;
    // The tracked paths below the folder once it is read, and until then those of the
    // folder above it, where they are looked for: none when they are another repository's.
    TrackedPaths::Below tracked{};
    const TrackedPaths* trackedOf = nullptr;
};

class FolderWalk {
public:
    FolderWalk(const WalkSettings& settings, WalkVisitor& visitor)
        : settings_(settings), visitor_(visitor),
          readsIgnoreFiles_(settings.rules.ignoreFiles == IgnoreFiles::Read) {}

    // Folders wait on a stack rather than in recursion: a deep tree needs no deep stack.
    void walk(std::string top) {
        WalkStart start = startWalk(settings_.rules, top);
        userStart_ = start.rulePath.empty() ? 0 : start.rulePath.size() + 1;
        pending_.push_back({std::move(top), std::move(start.rulePath), std::move(start.rules), true,
                            start.trackedOnly});
        while (!pending_.empty()) {
            PendingFolder folder = std::move(pending_.back());
            pending_.pop_back();
            walkOne(folder);
        }
    }

private:
    // The folder is read with the system's own listing, whose failures are values: the
    // library's iterator ends the process when it runs out of memory inside.
    void walkOne(PendingFolder& folder) {
        std::error_code error;
        std::vector<Entry> entries;
        FolderFiles files;
        std::variant<FolderListing, std::error_code> opened =
            FolderListing::open(folder.path.empty() ? "." : folder.path);
        if (auto* listing = std::get_if<FolderListing>(&opened)) {
            while (const std::optional<FolderListing::Entry> listed = listing->next()) {
                Entry entry = entryOf(*listed);
                // Ignore files are read when they are regular files, as git reads them: a
                // link is not followed, and a FIFO would never end.
                const bool regular = entry.type == EntryType::File;
                files.gitIgnore = files.gitIgnore || (regular && entry.name == GIT_IGNORE_NAME);
                files.zemloIgnore =
                    files.zemloIgnore || (regular && entry.name == ZEMLO_IGNORE_NAME);
                files.repository = files.repository || entry.name == GIT_FOLDER_NAME;
                entries.push_back(std::move(entry));
            }
            error = listing->error();
        } else {
            error = std::get<std::error_code>(opened);
        }
        if (error)
            visitor_.problem(folder.path.empty() ? "." : folder.path, reasonFor(error));
        if (readsIgnoreFiles_ && !folder.ownRules) {
            const FolderRules* before = folder.rules.get();
            folder.rules = rulesOfFolder(folder.rules, folder.path, folder.rulePath, files);
            if (folder.rules->repositoryTop && folder.rules.get() != before)
                folder.trackedOnly = nullptr; // a repository of its own, by its own rules
        }
        if (const RepositoryRules* repository = folder.rules->repository.get()) {
            const std::size_t start =
                std::min(folder.rules->repositoryStart, folder.rulePath.size());
            const TrackedPaths& tracked = repository->tracked;
            folder.tracked =
                tracked.below(std::string_view(folder.rulePath).substr(start),
                              folder.trackedOf == &tracked ? folder.tracked : tracked.all());
            folder.trackedOf = &tracked;
        }
        for (const Entry& entry : entries)
            take(folder, entry);
    }

    // The entry's type comes with the folder's listing where the system gives it, so that
    // most entries cost no call of their own.
    static Entry entryOf(const FolderListing::Entry& listed) {
        using Listed = FolderListing::EntryType;
        Entry entry{listed.name, EntryType::Unknown, listed.error};
        if (listed.error)
            return entry;
        if (listed.type == Listed::Folder)
            entry.type = EntryType::Folder;
        else if (listed.type == Listed::RegularFile)
            entry.type = EntryType::File;
        else
            entry.type = EntryType::Other; // a link is not followed while walking
        return entry;
    }

    void take(const PendingFolder& folder, const Entry& entry) {
        if (isHidden(entry.name) && (settings_.hidden == HiddenEntries::Skipped ||
                                     (readsIgnoreFiles_ && entry.name == GIT_FOLDER_NAME)))
            return;
        if (entry.error) {
            visitor_.problem(entryName(folder.path, entry.name), reasonFor(entry.error));
            return;
        }
        std::optional<SourceMode> mode;
        if (entry.type == EntryType::File)
            mode = settings_.suffixes.modeFor(entry.name);
        if (entry.type != EntryType::Folder && !mode)
            return; // pipes, devices and sockets, and files of no syntax, are not measured
        rulePath_ = folder.rulePath;
        if (!rulePath_.empty())
            rulePath_ += '/';
        rulePath_ += entry.name;
        const EntryKind kind = mode ? EntryKind::File : EntryKind::Folder;
        const Selection selection =
            select(settings_.rules, *folder.rules,
                   {rulePath_, userStart_, kind, folder.trackedOnly.get(), true, &folder.tracked});
        if (selection == Selection::LeftOut)
            return;
        if (mode) {
            visitor_.file(entryName(folder.path, entry.name), *mode);
            return;
        }
        pending_.push_back({entryName(folder.path, entry.name), rulePath_, folder.rules, false,
                            trackedOnlyBelow(folder, selection), folder.tracked, folder.trackedOf});
    }

    // A folder found to be walked for its tracked files alone says so of all below it.
    std::shared_ptr<const TrackedOnly> trackedOnlyBelow(const PendingFolder& folder,
                                                        Selection selection) const {
        if (selection != Selection::HoldsTracked ||
            (folder.trackedOnly != nullptr && folder.trackedOnly->isToldSo()))
            return folder.trackedOnly;
        return std::make_shared<TrackedOnly>(folder.trackedOnly, folder.rules, rulePath_);
    }

    const WalkSettings& settings_;
    WalkVisitor& visitor_;
    bool readsIgnoreFiles_;
    std::size_t userStart_ = 0;
    std::string rulePath_; // the entry's, kept to spare an allocation per entry
    std::vector<PendingFolder> pending_;
};

// A named path as the user's patterns see it: without "./" in front, nor a leading "/".
std::string_view patternPath(std::string_view path) {
    while (path.starts_with("./"))
        path.remove_prefix(2);
    while (path.starts_with('/'))
        path.remove_prefix(1);
    return path;
}

} // namespace

bool userPatternsLeaveOut(const SelectionRules& rules, std::string_view path) {
    if (rules.userPatterns.empty())
        return false;
    return leavesOut({{"", &rules.userPatterns}}, patternPath(path), EntryKind::File);
}

std::string reasonFor(const std::error_code& error) {
    return error.default_error_condition().message();
}

void walkPath(std::string_view path, const WalkSettings& settings, WalkVisitor& visitor) {
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(path), error);
    if (error) {
        visitor.problem(std::string(path), reasonFor(error));
        return;
    }
    if (fs::is_directory(status)) {
        FolderWalk(settings, visitor).walk(std::string(path));
        return;
    }
    if (userPatternsLeaveOut(settings.rules, path))
        return;
    if (const std::optional<SourceMode> mode = settings.suffixes.modeFor(path))
        visitor.file(std::string(path), *mode);
}

void walkCurrentFolder(const WalkSettings& settings, WalkVisitor& visitor) {
    FolderWalk(settings, visitor).walk("");
}

} // namespace zemlo
