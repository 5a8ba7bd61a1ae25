#pragma once

#include <string_view>

namespace zemlo {

// Whether "/" in the text is a character like any other, or ends a path component that
// only "**" may cross.
enum class GlobSlashes { Plain, Separate };

// Whether the text matches the glob as git's ignore files read one: "?" is one byte, "*"
// any run of bytes, "[...]" a class ("!" or "^" first negates it; ranges, "[:alpha:]" and
// the other named classes; "]" first is a member), "\" makes the next byte literal. With
// separate slashes, "*", "?" and classes never match "/", and "**" between slashes (or at
// either end) matches any number of components. A malformed glob, such as an unclosed
// class, matches nothing.
bool globMatches(std::string_view glob, std::string_view text, GlobSlashes slashes);

} // namespace zemlo
