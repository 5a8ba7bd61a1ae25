#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo {

// What the patterns of one source say of a path: nothing, leave it out, or keep it (a
// "!" pattern). The last pattern that matches decides.
enum class IgnoreMatch { None, Ignore, Include };

enum class EntryKind { File, Folder };

// One line of an ignore file, compiled, as gitignore(5) reads it.
struct IgnorePattern {
    // How the pattern is tried: most patterns of real ignore files are a name or a suffix,
    // which need no glob.
    enum class Form { Literal, Suffix, Glob };

    std::string glob;             // without "!", a leading "/" and a trailing "/"
    Form form = Form::Glob;       // Suffix: glob is "*" and then the suffix
    bool negated = false;         // "!": keeps what an earlier pattern left out
    bool foldersOnly = false;     // a trailing "/"
    bool matchesBaseName = false; // no "/" but a trailing one: tried on the last component
    // What every name a glob matches begins and ends with, so that most names are turned
    // away without the glob: the bytes before its first special one, and those after its
    // last but a "/" in front of them, which "**/" may take away.
    std::string literalStart;
    std::string literalEnd;
};

// The patterns of one source (an ignore file, or the user's own), which speak of paths
// relative to the folder the source belongs to.
class IgnoreList {
public:
    // Adds each line of an ignore file's text: blank lines and "#" comments say nothing,
    // trailing spaces are dropped unless escaped, a leading "\" makes "#" or "!" literal,
    // and a byte order mark at the start is skipped.
    void addText(std::string_view text);
    // Adds one line of that syntax, such as the value of --exclude.
    void addLine(std::string_view line);

    // What the patterns say of a path relative to the source's folder, components
    // separated by "/". A file under a folder that is left out is not asked about: the
    // caller asks for the folders first (see leavesOut).
    IgnoreMatch match(std::string_view relativePath, EntryKind kind) const;

    bool empty() const { return patterns_.empty(); }

private:
    using Indices = std::vector<std::uint32_t>; // into patterns_, rising
    // A pattern found by a name or a suffix: the hash of that key, and the pattern's number.
    // Kept in order, so that the patterns of a key lie together, and an ignore file's
    // patterns take no node and no list of their own each.
    struct Keyed {
        std::size_t hash = 0;
        std::uint32_t index = 0;
        auto operator<=>(const Keyed&) const = default;
    };
    using ByKey = std::vector<Keyed>;

    static void insert(ByKey& keys, std::string_view key, std::uint32_t index);
    // The last pattern of the key that holds for the kind, if later than best; keyStart is
    // where the key begins in the patterns' globs.
    void takeLast(const ByKey& keys, std::string_view key, std::size_t keyStart, EntryKind kind,
                  std::int64_t& best) const;

    std::vector<IgnorePattern> patterns_;
    // Most patterns of real ignore files are a name or "*.suffix": those are found by the
    // name or its last suffix, and only the rest are tried one by one, last first, down to
    // the latest found.
    ByKey byName_;
    ByKey bySuffix_; // ".o" for "*.o"
    Indices triedOnFiles_;
    Indices triedOnFolders_;
};

// Compiles one line; empty when it says nothing.
bool compileIgnoreLine(std::string_view line, IgnorePattern& pattern);

} // namespace zemlo

namespace zemlo {

// One source of patterns and the folder it speaks for: "" for the top, else a path such as
// "src/gen" whose patterns match the paths below it.
struct IgnoreSource {
    std::string_view folder;
    const IgnoreList* patterns = nullptr;
};

// What the sources say of a path relative to the top, the first source that says anything
// deciding: sources come in the order of their precedence, such as the nearest ignore file
// first. The path's folders are not looked at.
IgnoreMatch matchPath(const std::vector<IgnoreSource>& sources, std::string_view path,
                      EntryKind kind);

// Whether the sources leave the path out, as a walk from the top would: a path is left out
// when it is, or when one of its folders is, since nothing below a folder left out is
// looked at.
bool leavesOut(const std::vector<IgnoreSource>& sources, std::string_view path, EntryKind kind);

} // namespace zemlo
