#include "tree/select/IgnoreRules.h"

#include "platform/System.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace zemlo {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view GIT_IGNORE_NAME = ".gitignore";
constexpr std::string_view ZEMLO_IGNORE_NAME = ".zemloignore";
constexpr std::string_view GIT_FOLDER_NAME = ".git";
constexpr std::size_t READ_BLOCK_SIZE = 16 * 1024;
constexpr std::size_t MOST_READ_SIZE = 256 * 1024;

std::string inFolder(std::string_view folder, std::string_view name) {
    std::string path = folder.empty() ? std::string(".") : std::string(folder);
    if (!path.ends_with('/'))
        path += '/';
    path += name;
    return path;
}

std::string joinedRulePath(std::string_view rulePath, std::string_view name) {
    std::string path(rulePath);
    if (!path.empty())
        path += '/';
    path += name;
    return path;
}

IgnoreMatch gitIgnoreFilesSay(const FolderRules& folder, const RuleEntry& entry) {
    for (const FolderRules* rules = &folder; rules != nullptr; rules = rules->parent.get()) {
        if (const IgnoreList& patterns = rules->gitIgnore.patterns(); !patterns.empty()) {
            const IgnoreMatch said =
                patterns.match(entry.path.substr(rules->pathStart), entry.kind);
            if (said != IgnoreMatch::None)
                return said;
        }
        if (rules->repositoryTop)
            break;
    }
    return IgnoreMatch::None;
}

// Git's patterns: the .gitignore files nearest first, up to the top of the repository, then
// .git/info/exclude, then core.excludesFile. Outside a repository the .gitignore files stand
// alone.
bool gitPatternsLeaveOut(const FolderRules& folder, const RuleEntry& entry,
                         std::string_view inRepository) {
    const RepositoryRules* repository = folder.repository.get();
    IgnoreMatch said = gitIgnoreFilesSay(folder, entry);
    if (said == IgnoreMatch::None && repository != nullptr)
        said = repository->infoExclude.match(inRepository, entry.kind);
    if (said == IgnoreMatch::None && repository != nullptr)
        said = repository->excludesFile.get().match(inRepository, entry.kind);
    return said == IgnoreMatch::Ignore;
}

bool isTrackedFile(const RepositoryRules& repository, const RuleEntry& entry,
                   std::string_view inRepository) {
    if (entry.tracked == nullptr)
        return repository.isTracked(inRepository);
    const std::size_t slash = entry.path.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? entry.path : entry.path.substr(slash + 1);
    return repository.tracked.contains(*entry.tracked, name);
}

// Git's own rules: a tracked file is taken whatever a pattern says, and a folder that holds
// one is walked for it; a submodule, which the repository tracks as one entry, is walked by
// its own rules. Below a folder that git's patterns leave out, nothing else is taken.
Selection gitSelection(const FolderRules& folder, const RuleEntry& entry) {
    const RepositoryRules* repository = folder.repository.get();
    const std::string_view inRepository =
        repository == nullptr ? entry.path : entry.path.substr(folder.repositoryStart);
    if (repository != nullptr) {
        if (entry.kind == EntryKind::File && isTrackedFile(*repository, entry, inRepository))
            return Selection::Taken;
        if (entry.kind == EntryKind::Folder && repository->isTracked(inRepository))
            return Selection::Taken;
        if (entry.kind == EntryKind::Folder && repository->holdsTracked(inRepository))
            return Selection::HoldsTracked;
        if (entry.trackedOnly != nullptr && entry.trackedOnly->isSo())
            return Selection::LeftOut;
    }
    return gitPatternsLeaveOut(folder, entry, inRepository) ? Selection::LeftOut : Selection::Taken;
}

Selection fromMatch(IgnoreMatch said) {
    return said == IgnoreMatch::Ignore ? Selection::LeftOut : Selection::Taken;
}

FolderFiles filesOnDisk(const std::string& folder) {
    std::error_code error;
    return {fs::is_regular_file(inFolder(folder, GIT_IGNORE_NAME), error),
            fs::is_regular_file(inFolder(folder, ZEMLO_IGNORE_NAME), error),
            fs::exists(inFolder(folder, GIT_FOLDER_NAME), error)};
}

} // namespace

// The precedence of the sources, all in one place: the user's own patterns first, then the
// .zemloignore files, nearest first, then git's rules. The first source that says
// anything of the entry decides.
Selection select(const SelectionRules& run, const FolderRules& folder, const RuleEntry& entry) {
    if (entry.userPatterns && !run.userPatterns.empty()) {
        const IgnoreMatch said =
            run.userPatterns.match(entry.path.substr(entry.userStart), entry.kind);
        if (said != IgnoreMatch::None)
            return fromMatch(said);
    }
    if (run.ignoreFiles == IgnoreFiles::Skipped)
        return Selection::Taken;
    for (const FolderRules* rules = &folder; rules != nullptr; rules = rules->parent.get()) {
        if (rules->zemloIgnore.empty())
            continue;
        const IgnoreMatch said =
            rules->zemloIgnore.match(entry.path.substr(rules->pathStart), entry.kind);
        if (said != IgnoreMatch::None)
            return fromMatch(said);
    }
    return gitSelection(folder, entry);
}

std::shared_ptr<const FolderRules> rulesOfFolder(std::shared_ptr<const FolderRules> parent,
                                                 std::string_view folder, std::string_view rulePath,
                                                 FolderFiles files) {
    if (!files.gitIgnore && !files.zemloIgnore && !files.repository)
        return parent;
    auto rules = std::make_shared<FolderRules>();
    rules->pathStart = rulePath.empty() ? 0 : rulePath.size() + 1;
    if (parent != nullptr) {
        rules->repository = parent->repository;
        rules->repositoryStart = parent->repositoryStart;
    }
    rules->parent = std::move(parent);
    if (files.repository) {
        if (std::optional<FoundRepository> found =
                openRepositoryAt(folder.empty() ? std::string_view(".") : folder)) {
            rules->repository = std::move(found->rules);
            rules->repositoryStart = rules->pathStart;
            rules->repositoryTop = true;
        }
    }
    if (files.gitIgnore)
        rules->gitIgnore.setPath(inFolder(folder, GIT_IGNORE_NAME));
    if (files.zemloIgnore) {
        if (const std::optional<std::string> text =
                readWholeFile(inFolder(folder, ZEMLO_IGNORE_NAME)))
            rules->zemloIgnore.addText(*text);
    }
    return rules;
}

WalkStart startWalk(const SelectionRules& run, std::string_view folder) {
    auto top = std::make_shared<FolderRules>();
    if (run.ignoreFiles == IgnoreFiles::Skipped)
        return {std::move(top), {}, nullptr};
    const std::string where = folder.empty() ? std::string(".") : std::string(folder);
    std::error_code error;
    const fs::path resolved = fs::canonical(where, error);
    const std::optional<FoundRepository> found = error ? std::nullopt : findRepository(where);
    const fs::path below = found ? resolved.lexically_relative(found->workTree) : fs::path();
    const bool inWorkTree =
        found && !below.empty() && *below.begin() != ".." && *below.begin() != GIT_FOLDER_NAME;
    if (!inWorkTree) {
        FolderFiles files = filesOnDisk(where);
        files.repository = false; // no repository could be read there
        return {rulesOfFolder(std::move(top), folder, "", files), {}, nullptr};
    }
    top->repository = found->rules;
    top->repositoryTop = true;
    const std::string& workTree = found->workTree;
    FolderFiles topFiles = filesOnDisk(workTree);
    topFiles.repository = false; // already read
    std::shared_ptr<const FolderRules> rules =
        rulesOfFolder(std::move(top), workTree, "", topFiles);
    WalkStart start{std::move(rules), {}, nullptr};
    for (const fs::path& component : below) {
        if (component == ".")
            continue;
        std::string next = joinedRulePath(start.rulePath, component.string());
        const RuleEntry entry{next, 0, EntryKind::Folder, start.trackedOnly.get(), false};
        if (const Selection selection = gitSelection(*start.rules, entry);
            selection == Selection::LeftOut)
            start.trackedOnly = TrackedOnly::yes(); // what is named is walked all the same
        else if (selection == Selection::HoldsTracked)
            start.trackedOnly = std::make_shared<TrackedOnly>(start.trackedOnly, start.rules, next);
        else
            start.trackedOnly = nullptr;
        const std::string onDisk = workTree + "/" + next;
        FolderFiles files = filesOnDisk(onDisk);
        files.repository = false; // the nearest repository is the one found
        start.rules = rulesOfFolder(std::move(start.rules), onDisk, next, files);
        start.rulePath = std::move(next);
    }
    return start;
}

std::shared_ptr<const TrackedOnly> TrackedOnly::yes() {
    auto so = std::make_shared<TrackedOnly>(nullptr, nullptr, std::string());
    so->told_ = true;
    return so;
}

// The folders above that are not told yet are told from the top down, without recursion: a
// folder is walked for its tracked files alone when the one above it is, or else when git's
// patterns leave it out.
bool TrackedOnly::isSo() const {
    std::vector<const TrackedOnly*> untold;
    const TrackedOnly* folder = this;
    for (; folder != nullptr && !folder->told_; folder = folder->above_.get())
        untold.push_back(folder);
    bool so = folder != nullptr && *folder->told_;
    for (auto below = untold.rbegin(); below != untold.rend(); ++below) {
        const TrackedOnly& here = **below;
        if (!so) {
            const FolderRules& rules = *here.rules_;
            const std::string_view inRepository =
                std::string_view(here.rulePath_).substr(rules.repositoryStart);
            so = gitPatternsLeaveOut(rules, {here.rulePath_, 0, EntryKind::Folder}, inRepository);
        }
        here.told_ = so;
    }
    return *told_;
}

const IgnoreList& IgnoreFileOnDemand::patterns() const {
    if (read_.load(std::memory_order_acquire))
        return patterns_;
    std::lock_guard lock(reading_);
    if (!read_.load(std::memory_order_relaxed)) {
        if (!path_.empty()) {
            if (const std::optional<std::string> text = readWholeFile(path_))
                patterns_.addText(*text);
        }
        read_.store(true, std::memory_order_release);
    }
    return patterns_;
}

// Read with the system's plain calls: an ignore file needs none of the care that a measured
// file takes, and a walk may read hundreds of them. A regular file is read into room of its
// size and a byte to spare, and a read that comes back short where it ended is its end, so
// that a small one costs one read; other files, and one that grew, are read on in blocks.
std::optional<std::string> readWholeFile(const std::string& name) {
    system::FileFacts facts;
    const int file = system::openForReading(name, facts);
    if (file == system::NO_FILE)
        return std::nullopt;
    const bool sized = facts.regularSize && *facts.regularSize < MOST_READ_SIZE;
    const std::size_t size = sized ? static_cast<std::size_t>(*facts.regularSize) : 0;
    std::string text;
    for (;;) {
        // Each read asks for as much as has come so far, up to a limit, so that a large
        // file, such as an index of many paths, takes few reads, and the room made for a
        // read, which is written before it, stays small beside the file.
        const std::size_t had = text.size();
        const std::size_t wanted =
            had == 0 && sized ? size + 1 : std::clamp(had, READ_BLOCK_SIZE, MOST_READ_SIZE);
        text.resize(had + wanted);
        const std::size_t read = system::readSome(file, text.data() + had, wanted);
        text.resize(had + read);
        if (read == 0 || (sized && had + read == size))
            break;
    }
    system::closeFile(file);
    return text;
}

} // namespace zemlo
