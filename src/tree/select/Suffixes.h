#pragma once

#include "common/SourceMode.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zemlo {

// Which suffixes select which comment syntax: the five that zemlo knows, and those the
// user maps with --ext. Suffixes match whatever their case.
class Suffixes {
public:
    // Takes one --ext value, SUFFIX=SYNTAX with SYNTAX "c" or "asm" (a dot before the
    // suffix is allowed). Returns the reason when the value is refused: no "=", an empty
    // suffix or one holding a dot, another syntax, or one of zemlo's own suffixes mapped to
    // the other syntax, which zemlo would not measure so.
    std::optional<std::string> map(std::string_view value);

    // The syntax that the suffix after the last dot of the path's last component selects.
    std::optional<SourceMode> modeFor(std::string_view path) const;

private:
    std::vector<std::pair<std::string, SourceMode>> mapped_; // suffixes in lower case
};

// The last path component: what follows the last "/" (or "\" on Windows).
std::string_view lastComponent(std::string_view path);

} // namespace zemlo
