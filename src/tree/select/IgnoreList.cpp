/*
 * Compiles the lines of ignore files into patterns and finds the last one that matches a path.
 * compileIgnoreLine turns a line into a pattern, and addLine files its number under a hashed name
 * or suffix, or in the lists tried one by one. IgnoreList::match asks the hashed keys first and
 * then walks the lists backwards, so that the highest number wins. matchPath puts several such
 * lists in order of precedence, and leavesOut applies it to each folder of a path before the path
 * itself. Pattern numbers are positions in patterns_, so patterns must stay in the order they were
 * added.
 */
#include "tree/select/IgnoreList.h"

#include "tree/select/GlobMatch.h"

#include <algorithm>
#include <array>
#include <functional>

namespace zemlo {
namespace {

// The UTF-8 form. Left in place, it would become part of the first pattern, or keep a "#" from
// starting a comment.
constexpr std::string_view BYTE_ORDER_MARK = "\xef\xbb\xbf";
// A set of bytes looked up in a table: the library's find_first_of makes a call for each
// byte of the text, and every line of every ignore file is searched so.
class ByteSet {
public:
    constexpr explicit ByteSet(std::string_view bytes) {
        // Through unsigned char, since a plain char may be signed and a byte from 0x80 up would
        // then be a negative index.
        for (const char c : bytes)
            members_[static_cast<unsigned char>(c)] = true;
    }
    std::size_t firstIn(std::string_view text) const {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (members_[static_cast<unsigned char>(text[i])])
                return i;
        }
        return std::string_view::npos;
    }
    std::size_t lastIn(std::string_view text) const {
        for (std::size_t i = text.size(); i > 0; --i) {
            if (members_[static_cast<unsigned char>(text[i - 1])])
                return i - 1;
        }
        return std::string_view::npos;
    }

private:
    std::array<bool, 256> members_{};
};

constexpr ByteSet GLOB_SPECIALS("*?[\\");
constexpr ByteSet GLOB_END_SPECIALS("*?]\\"); // a class ends with "]"

bool hasGlobSpecials(std::string_view text) {
    return GLOB_SPECIALS.firstIn(text) != std::string_view::npos;
}

// Spaces at the end go, unless a backslash escapes the last of them; tabs stay.
std::string_view withoutTrailingSpaces(std::string_view line) {
    std::size_t end = line.size();
    std::size_t keep = 0; // just past the last byte that is not a trailing space
    // Going forward is what tells an escaped space from a bare one: of "a\" and three spaces, the
    // backslash takes the first space along, keep becomes 3, and the other two go.
    for (std::size_t i = 0; i < end; ++i) {
        if (line[i] == ' ')
            continue;
        if (line[i] == '\\' && i + 1 < end)
            ++i; // the escaped byte stays, whatever it is
        keep = i + 1;
    }
    return line.substr(0, keep);
}

std::string_view lastPathComponent(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool patternMatches(const IgnorePattern& pattern, std::string_view name) {
    switch (pattern.form) {
    case IgnorePattern::Form::Literal:
        return name == pattern.glob;
    case IgnorePattern::Form::Suffix:
        return name.ends_with(std::string_view(pattern.glob).substr(1));
    case IgnorePattern::Form::Glob:
        if (!name.starts_with(pattern.literalStart) || !name.ends_with(pattern.literalEnd))
            return false;
        // A base name holds no "/", so the simpler mode will do for it; a whole path needs its
        // slashes kept apart.
        return globMatches(pattern.glob, name,
                           pattern.matchesBaseName ? GlobSlashes::Plain : GlobSlashes::Separate);
    }
    return false;
}

} // namespace

// After false the pattern is not to be used: it may be untouched, or reset with some flags already
// set.
bool compileIgnoreLine(std::string_view line, IgnorePattern& pattern) {
    if (line.ends_with('\r'))
        line.remove_suffix(1); // a file written with CR LF line ends reads the same
    if (line.empty() || line.starts_with('#'))
        return false;
    // Before the tests below, so that "build/ " still ends with "/" and is for folders alone.
    line = withoutTrailingSpaces(line);
    pattern = IgnorePattern{};
    if (line.starts_with('!')) {
        pattern.negated = true;
        line.remove_prefix(1);
    }
    if (line.ends_with('/')) {
        pattern.foldersOnly = true;
        line.remove_suffix(1);
    }
    // Looked for after the trailing "/" is gone and before the leading one is: "build/" is tried
    // on the last component at any depth, while "/build" is tried on the whole relative path.
    pattern.matchesBaseName = line.find('/') == std::string_view::npos;
    if (line.starts_with('/'))
        line.remove_prefix(1); // anchored to the source's folder, as any pattern with a "/"
    if (line.empty())
        return false;
    pattern.glob = std::string(line);
    if (!hasGlobSpecials(line))
        pattern.form = IgnorePattern::Form::Literal;
    else if (line.starts_with('*') && !hasGlobSpecials(line.substr(1)))
        pattern.form = IgnorePattern::Form::Suffix;
    if (pattern.form != IgnorePattern::Form::Glob)
        return true;
    pattern.literalStart = line.substr(0, GLOB_SPECIALS.firstIn(line));
    // If none of these bytes is there, as in the unclosed "[ab", npos + 1 wraps to 0 and the whole
    // line is taken. That turns away no real match, since such a glob has none.
    pattern.literalEnd = line.substr(GLOB_END_SPECIALS.lastIn(line) + 1);
    if (pattern.literalEnd.starts_with('/'))
        pattern.literalEnd.erase(0, 1); // "**/" before it may stand for nothing

    return true;
}

void IgnoreList::addText(std::string_view text) {
    if (text.starts_with(BYTE_ORDER_MARK))
        text.remove_prefix(BYTE_ORDER_MARK.size());
    // Room for a pattern on every line, so that the patterns are not moved as they come,
    // nor the tables of names and suffixes made anew as they grow.
    const std::size_t lines =
        static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    patterns_.reserve(patterns_.size() + lines);
    byName_.reserve(byName_.size() + lines);
    bySuffix_.reserve(bySuffix_.size() + lines);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        addLine(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

void IgnoreList::addLine(std::string_view line) {
    IgnorePattern pattern;
    if (!compileIgnoreLine(line, pattern))
        return;
    const auto index = static_cast<std::uint32_t>(patterns_.size());
    // The glob is never empty after a successful compile, so substr(1) stays in range.
    const std::string_view suffix = std::string_view(pattern.glob).substr(1);
    if (pattern.matchesBaseName && pattern.form == IgnorePattern::Form::Literal) {
        insert(byName_, pattern.glob, index);
    } else if (pattern.matchesBaseName && pattern.form == IgnorePattern::Form::Suffix &&
               suffix.starts_with('.') && suffix.find('.', 1) == std::string_view::npos) {
        // Only suffixes with a single dot, since match looks up what follows from the last dot:
        // for "x.tar.gz" it asks for ".gz" and would never find "*.tar.gz" here.
        insert(bySuffix_, suffix, index);
    } else {
        triedOnFolders_.push_back(index);
        if (!pattern.foldersOnly)
            triedOnFiles_.push_back(index);
    }
    // Last, because the index is the size before this, and suffix is a view into the glob that is
    // moved away here.
    patterns_.push_back(std::move(pattern));
}

void IgnoreList::insert(ByKey& keys, std::string_view key, std::uint32_t index) {
    const Keyed keyed{std::hash<std::string_view>{}(key), index};
    // Sorted by hash and then by index, so a newer pattern comes after the older ones of its hash.
    keys.insert(std::upper_bound(keys.begin(), keys.end(), keyed), keyed);
}

void IgnoreList::takeLast(const ByKey& keys, std::string_view key, std::size_t keyStart,
                          EntryKind kind, std::int64_t& best) const {
    const std::size_t hash = std::hash<std::string_view>{}(key);
    // Index 0 is the lowest there is, so this finds the first entry of the hash. The walk back
    // from the last one then meets the latest pattern first and can stop at the one that holds.
    const auto first = std::lower_bound(keys.begin(), keys.end(), Keyed{hash, 0});
    auto last = first;
    while (last != keys.end() && last->hash == hash)
        ++last;
    while (last != first) {
        const IgnorePattern& pattern = patterns_[(--last)->index];
        if (std::string_view(pattern.glob).substr(keyStart) != key ||
            (pattern.foldersOnly && kind != EntryKind::Folder))
            continue; // another key of the same hash, or a pattern for folders alone
        best = std::max(best, static_cast<std::int64_t>(last->index));
        return;
    }
}

IgnoreMatch IgnoreList::match(std::string_view relativePath, EntryKind kind) const {
    const std::string_view baseName = lastPathComponent(relativePath);
    std::int64_t best = -1; // the latest pattern that matches
    if (!byName_.empty())
        takeLast(byName_, baseName, 0, kind, best);
    if (const std::size_t dot = baseName.rfind('.');
        !bySuffix_.empty() && dot != std::string_view::npos)
        takeLast(bySuffix_, baseName.substr(dot), 1, kind, best);
    const Indices& tried = kind == EntryKind::File ? triedOnFiles_ : triedOnFolders_;
    // Numbers below best could not change the answer. With "*.log", "!keep.log" and "build*" as 0
    // to 2, "keep.log" gets best 1 from its name, the suffix's 0 does not lower it, only 2 is
    // tried here and fails, and the result is Include.
    for (auto index = tried.rbegin(); index != tried.rend() && *index > best; ++index) {
        const IgnorePattern& pattern = patterns_[*index];
        if (patternMatches(pattern, pattern.matchesBaseName ? baseName : relativePath)) {
            best = *index;
            break;
        }
    }
    if (best < 0)
        return IgnoreMatch::None;
    return patterns_[static_cast<std::size_t>(best)].negated ? IgnoreMatch::Include
                                                             : IgnoreMatch::Ignore;
}

} // namespace zemlo

namespace zemlo {

IgnoreMatch matchPath(const std::vector<IgnoreSource>& sources, std::string_view path,
                      EntryKind kind) {
    for (const IgnoreSource& source : sources) {
        std::string_view relative = path;
        // The "/" test keeps "src/gen" from speaking of "src/generated/a", and the size test keeps
        // it from speaking of the folder itself.
        if (!source.folder.empty()) {
            if (!path.starts_with(source.folder) || path.size() <= source.folder.size() ||
                path[source.folder.size()] != '/')
                continue; // the source speaks of another folder
            relative.remove_prefix(source.folder.size() + 1);
        }
        // Include ends the search just as Ignore does, so a "!" in an earlier source overrules a
        // later one.
        if (const IgnoreMatch said = source.patterns->match(relative, kind);
            said != IgnoreMatch::None)
            return said;
    }
    return IgnoreMatch::None;
}

bool leavesOut(const std::vector<IgnoreSource>& sources, std::string_view path, EntryKind kind) {
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
        // For "a/b/c" this asks about "a" and then "a/b". A "!" pattern for the file cannot bring
        // it back once a folder above is ignored. A leading "/" gives an empty prefix, which is
        // passed over.
        if (slash > 0 &&
            matchPath(sources, path.substr(0, slash), EntryKind::Folder) == IgnoreMatch::Ignore)
            return true;
    }
    return matchPath(sources, path, kind) == IgnoreMatch::Ignore;
}

} // namespace zemlo
