/*
 * Opens the repository around the current folder and turns revisions and command line paths into
 * commits and tree paths. openRepository also works out the work tree and the prefix, which
 * selectionRoots later puts before relative paths. Absolute paths are instead made canonical and
 * compared with the work tree, itself kept canonical. Library failures come back as its last error
 * text, or from openAgain as an empty handle.
 */
#include "tree/git/Repository.h"

#include <filesystem>
#include <optional>

namespace zemlo::git {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view OUTSIDE_WORK_TREE = "lies outside the repository's work tree";

// The path below folder, "" for folder itself, or empty when path is not in it.
std::optional<std::string> pathBelow(const fs::path& path, const fs::path& folder) {
    const fs::path relative = path.lexically_relative(folder);
    // Whole path components are compared: below "/r", "/r/a/b" gives "a/b", while "/x" gives
    // "../x" and is refused; a folder named "..a" still counts as inside.
    if (relative.empty() || *relative.begin() == "..")
        return std::nullopt;
    if (relative == ".")
        return std::string();
    return relative.generic_string();
}

// A relative path, already normal, as the tree names it; empty when it leads out of it.
std::optional<std::string> treePathOf(const fs::path& normal) {
    if (!normal.empty() && *normal.begin() == "..")
        return std::nullopt;
    std::string path = normal.generic_string();
    if (path == ".")
        return std::string();
    // Normalising keeps a final slash, so "src/lib/" becomes "src/lib" here.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return path;
}

std::string workTreeOf(git_repository* repository) {
    const char* workTree = git_repository_workdir(repository);
    if (workTree == nullptr)
        return {};
    std::error_code error;
    // Links are resolved here as they are for the current folder, since pathBelow compares the
    // text of paths only.
    const fs::path root = fs::weakly_canonical(fs::path(workTree), error);
    return error ? std::string() : root.lexically_normal().string();
}

} // namespace

std::string currentFolderPrefix(const std::string& workTree) {
    std::error_code error;
    const fs::path current = fs::weakly_canonical(fs::current_path(error), error);
    if (workTree.empty() || error)
        return {};
    std::optional<std::string> below = pathBelow(current, fs::path(workTree));
    if (!below || below->empty())
        return {};
    return *below + "/";
}

std::variant<Repository, std::string> openRepository() {
    git_repository* opened = nullptr;
    if (git_repository_open_ext(&opened, ".", 0, nullptr) != 0)
        return lastGitError();
    Repository repository{
        RepositoryHandle(opened), git_repository_path(opened), workTreeOf(opened), {}};
    repository.prefix = currentFolderPrefix(repository.workTree);
    return repository;
}

RepositoryHandle openAgain(const std::string& gitFolder) {
    git_repository* opened = nullptr;
    if (git_repository_open_ext(&opened, gitFolder.c_str(), GIT_REPOSITORY_OPEN_NO_SEARCH,
                                nullptr) != 0)
        return nullptr;
    return RepositoryHandle(opened);
}

std::variant<CommitHandle, std::string> commitNamed(git_repository* repository,
                                                    const std::string& revision) {
    git_object* named = nullptr;
    if (git_revparse_single(&named, repository, revision.c_str()) != 0)
        return lastGitError();
    const ObjectHandle object(named);
    // An annotated tag is followed to its commit. The peeled object is a reference of its own,
    // which outlives the handle on the named one.
    git_object* peeled = nullptr;
    if (git_object_peel(&peeled, object.get(), GIT_OBJECT_COMMIT) != 0)
        return lastGitError();
    return CommitHandle(reinterpret_cast<git_commit*>(peeled));
}

std::variant<std::vector<SelectionRoot>, std::string>
selectionRoots(const std::vector<std::string>& paths, const Repository& repository) {
    std::vector<SelectionRoot> roots;
    const std::string& prefix = repository.prefix;
    if (paths.empty()) {
        // The prefix without its final slash: "sub/folder/" makes the root "sub/folder".
        roots.push_back({prefix.empty() ? "" : prefix.substr(0, prefix.size() - 1), ""});
        return roots;
    }
    for (const std::string& path : paths) {
        std::optional<std::string> inTree;
        if (fs::path(path).is_absolute()) {
            std::error_code error;
            // A bare repository has no work tree, so an absolute path is refused there.
            if (!repository.workTree.empty())
                inTree = pathBelow(fs::weakly_canonical(fs::path(path), error),
                                   fs::path(repository.workTree));
        } else {
            // With the prefix "sub/", "../src" becomes "src", while "../../x" becomes "../x" and
            // is refused.
            inTree = treePathOf(fs::path(prefix + path).lexically_normal());
        }
        if (!inTree)
            return path + ": " + std::string(OUTSIDE_WORK_TREE);
        roots.push_back({*inTree, path});
    }
    return roots;
}

} // namespace zemlo::git
