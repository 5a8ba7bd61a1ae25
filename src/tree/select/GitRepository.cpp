#include "tree/select/GitRepository.h"

#include "tree/select/IgnoreRules.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#if ZEMLO_WITH_GIT
#include <git2.h>
#endif

namespace zemlo {

bool RepositoryRules::isTracked(std::string_view path) const {
    return std::binary_search(tracked.begin(), tracked.end(), path, std::less<>());
}

bool RepositoryRules::holdsTracked(std::string_view folder) const {
    if (folder.empty())
        return !tracked.empty();
    std::string prefix(folder);
    prefix += '/';
    const auto first = std::lower_bound(tracked.begin(), tracked.end(), prefix);
    return first != tracked.end() && first->starts_with(prefix);
}

#if ZEMLO_WITH_GIT
namespace {

constexpr const char* EXCLUDES_FILE_KEY = "core.excludesFile";
constexpr std::string_view INFO_EXCLUDE = "info/exclude";
constexpr std::string_view DEFAULT_EXCLUDES_FILE = "/ignore"; // in git's own config folder
constexpr char SEARCH_PATH_SEPARATOR = ':';

// The library's state lives as long as the process: it is set up on first use, and the
// process's end takes it down.
void initialiseGit() {
    static const int initialised = git_libgit2_init();
    static_cast<void>(initialised);
}

struct Repository {
    git_repository* handle = nullptr;
    Repository() = default;
    Repository(const Repository&) = delete;
    Repository& operator=(const Repository&) = delete;
    ~Repository() { git_repository_free(handle); }
};

struct Buffer {
    git_buf buffer = GIT_BUF_INIT;
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() { git_buf_dispose(&buffer); }
    std::string_view text() const { return {buffer.ptr, buffer.size}; }
};

std::vector<std::string> trackedPaths(git_repository* repository) {
    std::vector<std::string> paths;
    git_index* index = nullptr;
    if (git_repository_index(&index, repository) != 0)
        return paths; // deliberately none: an unreadable index tracks nothing we can see
    const std::size_t count = git_index_entrycount(index);
    paths.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (const git_index_entry* entry = git_index_get_byindex(index, i))
            paths.emplace_back(entry->path);
    }
    git_index_free(index);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end()); // conflicts: 3 stages
    paths.shrink_to_fit();
    return paths;
}

// core.excludesFile where the configuration names one, else the file "ignore" in git's
// folder of the user's configuration ($XDG_CONFIG_HOME/git, or ~/.config/git).
std::string excludesFileName(git_repository* repository) {
    git_config* config = nullptr;
    if (git_repository_config_snapshot(&config, repository) == 0) {
        Buffer path;
        const int found = git_config_get_path(&path.buffer, config, EXCLUDES_FILE_KEY);
        git_config_free(config);
        if (found == 0)
            return std::string(path.text());
    }
    Buffer searchPath;
    if (git_libgit2_opts(GIT_OPT_GET_SEARCH_PATH, GIT_CONFIG_LEVEL_XDG, &searchPath.buffer) != 0)
        return {};
    const std::string_view folders = searchPath.text();
    const std::string_view first = folders.substr(0, folders.find(SEARCH_PATH_SEPARATOR));
    if (first.empty())
        return {};
    return std::string(first) + std::string(DEFAULT_EXCLUDES_FILE);
}

std::optional<FoundRepository> found(git_repository* repository) {
    const char* workTree = git_repository_workdir(repository);
    if (workTree == nullptr)
        return std::nullopt; // bare: no files to walk
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(workTree, error);
    if (error)
        return std::nullopt;
    auto rules = std::make_shared<RepositoryRules>();
    rules->tracked = trackedPaths(repository);
    const std::string commonFolder = git_repository_commondir(repository);
    if (const std::optional<std::string> text =
            readIgnoreFile(commonFolder + std::string(INFO_EXCLUDE)))
        rules->infoExclude.addText(*text);
    if (const std::string name = excludesFileName(repository); !name.empty()) {
        if (const std::optional<std::string> text = readIgnoreFile(name))
            rules->excludesFile.addText(*text);
    }
    return FoundRepository{resolved.string(), std::move(rules)};
}

std::optional<FoundRepository> opened(std::string_view path, unsigned int flags) {
    initialiseGit();
    Repository repository;
    if (git_repository_open_ext(&repository.handle, std::string(path).c_str(), flags, nullptr) != 0)
        return std::nullopt;
    return found(repository.handle);
}

} // namespace

std::optional<FoundRepository> findRepository(std::string_view path) {
    return opened(path, 0);
}

std::optional<FoundRepository> openRepositoryAt(std::string_view folder) {
    return opened(folder, GIT_REPOSITORY_OPEN_NO_SEARCH);
}

#else

std::optional<FoundRepository> findRepository(std::string_view) {
    return std::nullopt;
}

std::optional<FoundRepository> openRepositoryAt(std::string_view) {
    return std::nullopt;
}

#endif

} // namespace zemlo
