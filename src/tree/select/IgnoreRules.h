#pragma once

#include "tree/select/GitRepository.h"
#include "tree/select/IgnoreList.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zemlo {

enum class IgnoreFiles { Read, Skipped };

// The rules a run selects files by, besides their suffixes.
struct SelectionRules {
    IgnoreList userPatterns; // --exclude and --exclude-from, below each PATH walked
    IgnoreFiles ignoreFiles = IgnoreFiles::Read; // Skipped: --no-ignore
};

// The patterns of an ignore file, read and compiled when first asked for; none when it
// cannot be read, as an empty file would say.
class IgnoreFileOnDemand {
public:
    void setPath(std::string path) { path_ = std::move(path); }
    const IgnoreList& patterns() const;

private:
    std::string path_; // empty: there is no such file
    // Whether the file is read, looked at without a lock once it is. The system's once
    // takes a call to the kernel each time it runs, and a walk reads hundreds of files.
    mutable std::atomic<bool> read_ = false;
    mutable std::mutex reading_;
    mutable IgnoreList patterns_;
};

// The ignore files of one folder, compiled once as the walk enters it, pointing to those of
// the folder above; a folder without ignore files of its own shares its parent's. Paths are
// handed over relative to the top of the rules (a repository's work tree, or else the
// PATH walked), and each source knows where its own paths begin in them.
struct FolderRules {
    std::shared_ptr<const FolderRules> parent;
    std::size_t pathStart = 0; // where this folder's paths begin: after its path and "/"
    IgnoreList zemloIgnore;    // .zemloignore
    // .gitignore, read when first needed: in a work tree most folders hold only files that
    // git tracks, which it takes whatever their patterns say.
    IgnoreFileOnDemand gitIgnore;
    std::shared_ptr<const RepositoryRules> repository; // none outside a work tree
    std::size_t repositoryStart = 0;                   // where the repository's paths begin
    bool repositoryTop = false; // the .gitignore files above belong to another repository
};

// How an entry is taken: walked or measured, left out, or (a folder that holds tracked
// files) walked whatever git's patterns say of it, which only its untracked entries ask.
enum class Selection { Taken, LeftOut, HoldsTracked };

// Whether a folder that holds tracked files is walked for them alone, because git's patterns
// leave it or a folder above it out. It is told when an untracked entry below it first asks:
// in a work tree most folders hold only tracked files, which never ask, and their ignore
// files are then never read. None (a null pointer) stands for a folder that is not.
class TrackedOnly {
public:
    static std::shared_ptr<const TrackedOnly> yes();
    // The folder at rulePath in the folder whose rules are given, below `above`.
    TrackedOnly(std::shared_ptr<const TrackedOnly> above, std::shared_ptr<const FolderRules> rules,
                std::string rulePath)
        : above_(std::move(above)), rules_(std::move(rules)), rulePath_(std::move(rulePath)) {}

    bool isSo() const;
    bool isToldSo() const { return told_ == true; }

private:
    std::shared_ptr<const TrackedOnly> above_;
    std::shared_ptr<const FolderRules> rules_; // of the folder that holds this one
    std::string rulePath_;
    mutable std::optional<bool> told_;
};

struct RuleEntry {
    std::string_view path;     // relative to the top of the rules
    std::size_t userStart = 0; // where the path below the PATH walked begins in it
    EntryKind kind = EntryKind::File;
    const TrackedOnly* trackedOnly = nullptr; // of the folder that holds the entry
    bool userPatterns = true; // false for the folders above a PATH, which are not walked
    // The tracked paths of the entry's folder, when the walk has found them.
    const TrackedPaths::Below* tracked = nullptr;
};

// What the rules say of an entry of a folder whose rules are `folder`.
Selection select(const SelectionRules& run, const FolderRules& folder, const RuleEntry& entry);

// The ignore files of one folder: its path as the walk names it ("" for the current one),
// the path relative to the top of the rules, and whether it holds each file.
struct FolderFiles {
    bool gitIgnore = false;
    bool zemloIgnore = false;
    bool repository = false; // a ".git" of its own
};

// The rules of a folder below parent, or parent's own when the folder adds none.
std::shared_ptr<const FolderRules> rulesOfFolder(std::shared_ptr<const FolderRules> parent,
                                                 std::string_view folder, std::string_view rulePath,
                                                 FolderFiles files);

// Where a walk of a PATH starts: the rules of the PATH's own folder, built from the top of
// its repository down when it lies in one, the PATH's path relative to that top, and
// whether git's patterns leave one of the folders above it out.
struct WalkStart {
    std::shared_ptr<const FolderRules> rules;
    std::string rulePath;
    std::shared_ptr<const TrackedOnly> trackedOnly;
};

WalkStart startWalk(const SelectionRules& run, std::string_view folder);

// The whole text of a file, such as an ignore file; none when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& name);

} // namespace zemlo
