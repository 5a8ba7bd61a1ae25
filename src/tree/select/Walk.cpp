#include "tree/select/Walk.h"

#include "platform/System.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace zemlo {
namespace {

namespace fs = std::filesystem;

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

class FolderWalk {
public:
    FolderWalk(const WalkSettings& settings, WalkVisitor& visitor)
        : settings_(settings), visitor_(visitor) {}

    // Folders wait on a stack rather than in recursion: a deep tree needs no deep stack.
    void walk(std::string top) {
        pending_.push_back(std::move(top));
        while (!pending_.empty()) {
            const std::string folder = std::move(pending_.back());
            pending_.pop_back();
            walkOne(folder);
        }
    }

private:
    void walkOne(const std::string& folder) {
        std::error_code error;
        fs::directory_iterator entries(folder.empty() ? fs::path(".") : fs::path(folder), error);
        for (; !error && entries != fs::directory_iterator(); entries.increment(error))
            take(folder, *entries);
        if (error)
            visitor_.problem(folder.empty() ? "." : folder, reasonFor(error));
    }

    void take(const std::string& folder, const fs::directory_entry& entry) {
        const std::string name = entry.path().filename().string();
        if (isHidden(name) && settings_.hidden == HiddenEntries::Skipped)
            return;
        // The entry's type comes with the folder's listing where the system gives it, so
        // that most entries cost no call of their own.
        std::error_code error;
        if (entry.is_symlink(error))
            return; // not followed while walking
        if (!error && entry.is_directory(error)) {
            pending_.push_back(entryName(folder, name));
            return;
        }
        if (!error && !entry.is_regular_file(error))
            return; // pipes, devices and sockets are not measured
        if (error) {
            visitor_.problem(entryName(folder, name), reasonFor(error));
            return;
        }
        if (const std::optional<SourceMode> mode = settings_.suffixes.modeFor(name))
            visitor_.file(entryName(folder, name), *mode);
    }

    const WalkSettings& settings_;
    WalkVisitor& visitor_;
    std::vector<std::string> pending_;
};

} // namespace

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
    if (const std::optional<SourceMode> mode = settings.suffixes.modeFor(path))
        visitor.file(std::string(path), *mode);
}

void walkCurrentFolder(const WalkSettings& settings, WalkVisitor& visitor) {
    FolderWalk(settings, visitor).walk("");
}

} // namespace zemlo
