#include "tree/select/GitRepository.h"

#include "platform/MappedFile.h"
#include "tree/select/IgnoreRules.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#if ZEMLO_WITH_GIT
#include <git2.h>
#endif

namespace zemlo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view GIT_FOLDER_NAME = ".git";
constexpr std::string_view GIT_FILE_START = "gitdir: ";      // a ".git" file that names the folder
constexpr std::string_view COMMON_FOLDER_FILE = "commondir"; // a linked work tree's
constexpr std::string_view INDEX_NAME = "index";
constexpr std::string_view INFO_EXCLUDE = "info/exclude";

std::string_view firstLine(std::string_view text) {
    text = text.substr(0, text.find('\n'));
    if (text.ends_with('\r'))
        text.remove_suffix(1);
    return text;
}

// A path that a file of git's holds, relative to the folder the file is in.
fs::path namedFrom(const fs::path& folder, std::string_view named) {
    const fs::path path(named);
    return path.is_absolute() ? path : folder / path;
}

// The repository's own folder: ".git" itself, or the one a ".git" file names.
std::optional<fs::path> gitFolderOf(const fs::path& workTree) {
    const fs::path dotGit = workTree / GIT_FOLDER_NAME;
    std::error_code error;
    if (fs::is_directory(dotGit, error))
        return dotGit;
    const std::optional<std::string> text = readWholeFile(dotGit.string());
    if (!text || !text->starts_with(GIT_FILE_START))
        return std::nullopt;
    return namedFrom(workTree, firstLine(*text).substr(GIT_FILE_START.size()));
}

// Where the files that linked work trees share live: the repository's info/exclude.
fs::path commonFolderOf(const fs::path& gitFolder) {
    const std::optional<std::string> text =
        readWholeFile((gitFolder / COMMON_FOLDER_FILE).string());
    return text ? namedFrom(gitFolder, firstLine(*text)) : gitFolder;
}

// The index is read in place where the system maps files: a large one, read into memory
// of the process's own, would cost a fault for each page that it fills.
TrackedPaths trackedPathsOf(const std::string& indexName) {
    std::optional<TrackedPaths> tracked;
    if (const std::optional<MappedFile> mapped = MappedFile::open(indexName))
        tracked = readGitIndex(mapped->bytes());
    else if (const std::optional<std::string> index = readWholeFile(indexName))
        tracked = readGitIndex(*index);
    return tracked ? std::move(*tracked) : TrackedPaths();
}

#if ZEMLO_WITH_GIT

constexpr const char* EXCLUDES_FILE_KEY = "core.excludesFile";
constexpr std::string_view DEFAULT_EXCLUDES_FILE = "/ignore"; // in git's own config folder
constexpr char SEARCH_PATH_SEPARATOR = ':';

IgnoreList patternsOf(const std::string& name) {
    IgnoreList patterns;
    if (const std::optional<std::string> text = readWholeFile(name))
        patterns.addText(*text);
    return patterns;
}

// The library's state lives as long as the process: it is set up on first use, and the
// process's end takes it down.
void initialiseGit() {
    static const int initialised = git_libgit2_init();
    static_cast<void>(initialised);
}

struct Buffer {
    git_buf buffer = GIT_BUF_INIT;
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() { git_buf_dispose(&buffer); }
    std::string_view text() const { return {buffer.ptr, buffer.size}; }
};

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

IgnoreList readExcludesFile(const std::string& gitFolder) {
    IgnoreList patterns;
    initialiseGit();
    git_repository* repository = nullptr;
    if (git_repository_open(&repository, gitFolder.c_str()) != 0)
        return patterns; // deliberately none: a configuration git cannot read names nothing
    const std::string name = excludesFileName(repository);
    git_repository_free(repository);
    return name.empty() ? patterns : patternsOf(name);
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The folder of the user's own git files: $XDG_CONFIG_HOME/git, or ~/.config/git.
fs::path userGitFolder() {
    const std::string xdg = environmentValue("XDG_CONFIG_HOME");
    if (!xdg.empty())
        return fs::path(xdg) / "git";
    return fs::path(environmentValue("HOME")) / ".config" / "git";
}

// Whether git's configuration can name core.excludesFile at all: it cannot when none of its
// files holds "excludesfile" or "include", in any case. Then git's default file holds, and
// git's library, which takes a few milliseconds to start, is not needed.
bool configurationMayNameExcludesFile(const fs::path& gitFolder) {
    const std::vector<fs::path> files = {
        "/etc/gitconfig",
        userGitFolder() / "config",
        fs::path(environmentValue("HOME")) / ".gitconfig",
        commonFolderOf(gitFolder) / "config",
        gitFolder / "config.worktree",
    };
    for (const fs::path& file : files) {
        std::optional<std::string> text = readWholeFile(file.string());
        if (!text)
            continue;
        std::transform(text->begin(), text->end(), text->begin(), [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        });
        if (text->find("excludesfile") != std::string::npos ||
            text->find("include") != std::string::npos)
            return true;
    }
    return false;
}

std::shared_future<IgnoreList> excludesFileOf(const fs::path& gitFolder) {
    if (!configurationMayNameExcludesFile(gitFolder)) {
        std::promise<IgnoreList> patterns;
        patterns.set_value(patternsOf((userGitFolder() / "ignore").string()));
        return patterns.get_future().share();
    }
    std::string folder = gitFolder.string();
    try {
        return std::async(std::launch::async, readExcludesFile, std::move(folder)).share();
    } catch (const std::system_error&) {
        // No thread to spare: read when first needed.
        return std::async(std::launch::deferred, readExcludesFile, std::move(folder)).share();
    }
}

#else

// Without git's library there is no configuration to read: core.excludesFile is not known.
std::shared_future<IgnoreList> excludesFileOf(const fs::path&) {
    std::promise<IgnoreList> none;
    none.set_value(IgnoreList{});
    return none.get_future().share();
}

#endif

} // namespace

std::optional<FoundRepository> openRepositoryAt(std::string_view folder) {
    std::error_code error;
    const fs::path workTree = fs::canonical(fs::path(folder), error);
    if (error)
        return std::nullopt;
    const std::optional<fs::path> gitFolder = gitFolderOf(workTree);
    if (!gitFolder)
        return std::nullopt;
    auto rules = std::make_shared<RepositoryRules>();
    rules->excludesFile = excludesFileOf(*gitFolder);
    rules->tracked = trackedPathsOf((*gitFolder / INDEX_NAME).string());
    if (const std::optional<std::string> text =
            readWholeFile((commonFolderOf(*gitFolder) / INFO_EXCLUDE).string()))
        rules->infoExclude.addText(*text);
    return FoundRepository{workTree.string(), std::move(rules)};
}

std::optional<FoundRepository> findRepository(std::string_view path) {
    std::error_code error;
    fs::path folder = fs::canonical(fs::path(path), error);
    if (error)
        return std::nullopt;
    if (!fs::is_directory(folder, error))
        folder = folder.parent_path();
    for (;;) {
        if (fs::exists(folder / GIT_FOLDER_NAME, error))
            return openRepositoryAt(folder.string());
        if (!folder.has_relative_path())
            return std::nullopt;
        folder = folder.parent_path();
    }
}

} // namespace zemlo
