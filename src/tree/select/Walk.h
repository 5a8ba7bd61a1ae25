#pragma once

// The selection of the files a run measures: the walk of each PATH, or the names of a
// list; the suffixes that choose a syntax; and git's ignore rules, .zemloignore files and
// the user's own patterns, which leave files out (IgnoreRules.h says in which order).

#include "common/SourceMode.h"
#include "tree/select/IgnoreRules.h"
#include "tree/select/Suffixes.h"

#include <string>
#include <string_view>
#include <system_error>

namespace zemlo {

// What a walk finds.
class WalkVisitor {
public:
    virtual void file(std::string path, SourceMode mode) = 0;
    virtual void problem(std::string path, std::string reason) = 0;

protected:
    ~WalkVisitor() = default;
};

enum class HiddenEntries { Skipped, Walked };

struct WalkSettings {
    const Suffixes& suffixes;
    HiddenEntries hidden = HiddenEntries::Skipped;
    const SelectionRules& rules;
};

// A path named by the user: a folder is walked, recursively, and a file is taken when its
// suffix selects a syntax. In a folder, entries whose names begin with "." are skipped
// unless hidden ones are walked, symbolic links are not followed, and only regular files
// are taken; a link named by the user is followed. Entries that the rules leave out are
// skipped, and with ignore files read ".git" always is; a file named by the user is
// measured whatever the ignore files say, but the user's own patterns apply to it. A path
// that does not exist, and a folder that cannot be read, are problems; the walk goes on
// with the rest.
void walkPath(std::string_view path, const WalkSettings& settings, WalkVisitor& visitor);

// The same for the current folder when no path is named: the files' names have no "./".
void walkCurrentFolder(const WalkSettings& settings, WalkVisitor& visitor);

// Whether the user's own patterns leave out a file named by the user, its path as named;
// its folders are looked at too, as a walk would.
bool userPatternsLeaveOut(const SelectionRules& rules, std::string_view path);

// The text of a failure, as the system's own messages put it.
std::string reasonFor(const std::error_code& error);

} // namespace zemlo
