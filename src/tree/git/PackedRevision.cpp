/*
 * Finds the commit of HEAD or of a full id by reading the git folder's own files, then takes its
 * tree and files, or its first-parent history, from the packs. Revisions and histories both start
 * from packedHead, which gathers the repository, the commit and the open packs. A revision is
 * found first and walked second, and the walk reads with the packs, tree and roots that the first
 * step stored. Cases that do not fit this plain path give an empty result, not an error.
 */
#include "tree/git/PackedRevision.h"

#include "platform/MappedFile.h"
#include "tree/git/PackReader.h"
#include "tree/git/PackedTreeWalk.h"

#include <cstring>
#include <filesystem>

namespace zemlo::git {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view HEAD_NAME = "HEAD";
constexpr std::string_view SYMBOLIC_REF = "ref: ";
constexpr std::string_view BRANCHES = "refs/";
constexpr std::string_view PACKED_REFS = "packed-refs";
// Git itself follows a symbolic ref no further than this.
constexpr int MOST_SYMBOLIC_REFS = 5;

// Capitals give -1 like any other character, so idOfText refuses an id written with them.
int hexValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

// An id in 40 hexadecimal digits, in lower case as git writes them.
std::optional<git_oid> idOfText(std::string_view text) {
    if (text.size() != GIT_OID_HEXSZ)
        return std::nullopt;
    git_oid id{};
    for (std::size_t n = 0; n < GIT_OID_RAWSZ; ++n) {
        const int high = hexValue(text[2 * n]);
        const int low = hexValue(text[2 * n + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // The first digit is the high half of the byte: "a3" gives 10 * 16 + 3 = 163.
        id.id[n] = static_cast<unsigned char>(high * 16 + low);
    }
    return id;
}

std::string_view withoutLineEnd(std::string_view text) {
    if (text.ends_with('\n'))
        text.remove_suffix(1);
    return text;
}

// A branch's name that stays in the refs: refs/heads/main, not refs/../config.
bool isPlainRefName(std::string_view name) {
    return name.starts_with(BRANCHES) && name.find("..") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos && !name.ends_with('/');
}

// The id that packed-refs gives the ref, each of its lines "<id> <name>".
std::optional<git_oid> packedRef(const std::string& gitFolder, std::string_view name) {
    const std::optional<MappedFile> file = MappedFile::open(gitFolder + std::string(PACKED_REFS));
    if (!file)
        return std::nullopt;
    std::string_view text = file->bytes();
    while (!text.empty()) {
        // A last line without a line end makes find return npos, which is cut to the text's size;
        // the removal below is cut likewise, so the text ends up empty and the loop stops.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // The length is compared first, which keeps the index of the space within the line and
        // lets only a whole name match: for refs/heads/main, 15 characters, a line has to be 40 +
        // 1 + 15 = 56 long. The "^" lines that git writes below annotated tags are 41 long and so
        // never match.
        if (line.size() == GIT_OID_HEXSZ + 1 + name.size() && line[GIT_OID_HEXSZ] == ' ' &&
            line.substr(GIT_OID_HEXSZ + 1) == name)
            return idOfText(line.substr(0, GIT_OID_HEXSZ));
    }
    return std::nullopt;
}

} // namespace

std::optional<Repository> likelyRepository() {
    std::error_code error;
    const fs::path current = fs::weakly_canonical(fs::current_path(error), error);
    if (error)
        return std::nullopt;
    // Climbs one folder at a time; the root is its own parent, which ends the loop below.
    for (fs::path folder = current;; folder = folder.parent_path()) {
        const fs::path dotGit = folder / ".git";
        const fs::file_status status = fs::symlink_status(dotGit, error);
        if (fs::is_directory(status)) {
            Repository repository{
                {}, dotGit.string() + "/", folder.lexically_normal().string(), {}};
            repository.prefix = currentFolderPrefix(repository.workTree);
            return repository;
        }
        if (fs::exists(status) || folder == folder.parent_path())
            return std::nullopt; // a link, or a file that names the git folder elsewhere
    }
}

bool sameRepository(const Repository& a, const Repository& b) {
    return a.gitFolder == b.gitFolder && a.workTree == b.workTree && a.prefix == b.prefix;
}

// Reads HEAD, then each ref it leads to, until a file holds an id. With HEAD holding "ref:
// refs/heads/main", the first pass reads HEAD and the second the branch's file. The passes number
// six at most, HEAD and five refs, so refs that name each other in a circle end in an empty
// result.
std::optional<git_oid> headCommit(const std::string& gitFolder) {
    std::string name(HEAD_NAME);
    for (int depth = 0; depth <= MOST_SYMBOLIC_REFS; ++depth) {
        const std::optional<MappedFile> file = MappedFile::open(gitFolder + name);
        // A branch without a file of its own may still have a line in packed-refs. The file is
        // tried first because git leaves the older id in packed-refs when the branch moves on.
        if (!file)
            return name == HEAD_NAME ? std::nullopt : packedRef(gitFolder, name);
        const std::string_view text = withoutLineEnd(file->bytes());
        if (!text.starts_with(SYMBOLIC_REF))
            return idOfText(text);
        // This copies the name out of the mapped file, which is closed at the end of the pass.
        name = text.substr(SYMBOLIC_REF.size());
        if (!isPlainRefName(name))
            return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// HEAD's commit in the repository that the library most likely finds, and its packs: what
// a revision or a history of HEAD is read from while the library starts.
struct PackedHead {
    Repository repository;
    git_oid commit;
    PackFiles packs;
};

// Likewise the commit that a revision names, where it is HEAD or a full id.
std::optional<PackedHead> packedHead(const std::string& revision = std::string(HEAD_NAME)) {
    std::optional<Repository> repository = likelyRepository();
    if (!repository)
        return std::nullopt;
    // An id given in full is only parsed here; whether the packs hold such a commit shows when it
    // is read.
    const std::optional<git_oid> commit =
        revision == HEAD_NAME ? headCommit(repository->gitFolder) : idOfText(revision);
    if (!commit)
        return std::nullopt;
    PackFiles packs = PackFiles::open(repository->gitFolder);
    if (packs.empty())
        return std::nullopt;
    return PackedHead{std::move(*repository), *commit, std::move(packs)};
}

} // namespace

bool PackedRevision::isOf(const Repository& opened, const git_oid& named) const {
    return sameRepository(repository, opened) &&
           std::memcmp(commit.id, named.id, GIT_OID_RAWSZ) == 0;
}

std::optional<PackedRevision> findPackedRevision(const std::string& revision,
                                                 const std::vector<std::string>& paths) {
    std::optional<PackedHead> head = packedHead(revision);
    if (!head)
        return std::nullopt;
    // The other alternative means that the paths gave no roots, which is left for the library to
    // deal with.
    auto roots = selectionRoots(paths, head->repository);
    if (!std::holds_alternative<std::vector<SelectionRoot>>(roots))
        return std::nullopt;
    std::optional<CommitFacts> facts;
    {
        // The reader refers to head->packs and owns the bytes that text views. The commit is
        // therefore parsed within this block, and the reader is gone before the packs are moved
        // into the result.
        PackReader reader(head->packs);
        const std::optional<std::string_view> text = reader.commit(head->commit);
        if (text)
            facts = readCommitText(*text);
    }
    if (!facts)
        return std::nullopt;
    return PackedRevision{std::move(head->repository),
                          head->commit,
                          facts->tree,
                          std::move(head->packs),
                          std::move(std::get<std::vector<SelectionRoot>>(roots)),
                          {}};
}

// On failure the revision's found stays as it was, but onFile may already have been handed some
// files by then.
bool walkPackedRevision(PackedRevision& revision, const TreeSelection& selection,
                        const std::function<void(const RevisionFile&)>& onFile) {
    PackReader reader(revision.packs);
    std::optional<RevisionFiles> found =
        packedRevisionFiles(reader, revision.tree, revision.roots, selection, onFile);
    if (!found)
        return false;
    revision.found = std::move(*found);
    return true;
}

std::optional<PackedHistory> readPackedHistory(const std::string& range) {
    if (!range.empty() && range != HEAD_NAME)
        return std::nullopt;
    std::optional<PackedHead> head = packedHead();
    if (!head)
        return std::nullopt;
    std::optional<std::vector<std::pair<git_oid, CommitFacts>>> chain;
    {
        // In a block of its own for the same reason as in findPackedRevision: the packs are moved
        // out below.
        PackReader reader(head->packs);
        chain = firstParentChain(reader, head->commit);
    }
    if (!chain)
        return std::nullopt;
    return PackedHistory{std::move(head->repository), head->commit, std::move(head->packs),
                         std::move(*chain)};
}

} // namespace zemlo::git
