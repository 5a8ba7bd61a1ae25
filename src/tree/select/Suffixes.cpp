/*
 * Chooses the comment syntax for a path from what follows the last dot of its last component. The
 * built-in table is asked first and the list that map() fills second. Both hold lower case and the
 * text looked up is lowered first, so "A.CPP" matches "cpp". map() stores a value only after all
 * its checks have passed, so a refused one leaves earlier mappings as they were.
 */
#include "tree/select/Suffixes.h"

#include "platform/System.h"

#include <algorithm>
#include <array>

namespace zemlo {
namespace {

struct KnownSuffix {
    std::string_view suffix;
    SourceMode mode;
};

// Entries must be in lower case, as knownMode compares them exactly with lowered text.
constexpr std::array<KnownSuffix, 5> KNOWN_SUFFIXES = {{
    {"c", SourceMode::CFamily},
    {"h", SourceMode::CFamily},
    {"cpp", SourceMode::CFamily},
    {"asm", SourceMode::Assembler},
    {"inc", SourceMode::Assembler},
}};

constexpr std::string_view NO_EQUALS = "expected SUFFIX=SYNTAX, such as cc=c";
constexpr std::string_view BAD_SUFFIX = "the suffix must be one or more characters without a dot";
constexpr std::string_view BAD_SYNTAX = "the syntax must be c or asm";
constexpr std::string_view KNOWN_ELSEWHERE =
    "zemlo itself measures this suffix in the other syntax";

// Changes only A to Z, whatever the locale; other bytes, such as those of UTF-8 letters, stay as
// they are.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

std::optional<SourceMode> knownMode(std::string_view lowerSuffix) {
    for (const KnownSuffix& known : KNOWN_SUFFIXES) {
        if (known.suffix == lowerSuffix)
            return known.mode;
    }
    return std::nullopt;
}

std::optional<SourceMode> syntaxNamed(std::string_view name) {
    if (name == "c")
        return SourceMode::CFamily;
    if (name == "asm")
        return SourceMode::Assembler;
    return std::nullopt;
}

} // namespace

// The result is a view into path, and is empty when the path ends in a separator.
std::string_view lastComponent(std::string_view path) {
    const std::size_t separator = path.find_last_of(system::PATH_SEPARATORS);
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::optional<std::string> Suffixes::map(std::string_view value) {
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos)
        return std::string(NO_EQUALS);
    std::string_view suffix = value.substr(0, equals);
    if (suffix.starts_with('.'))
        suffix.remove_prefix(1);
    // modeFor looks up only what follows the last dot, so a suffix such as "tar.gz" could never
    // match.
    if (suffix.empty() || suffix.find('.') != std::string_view::npos)
        return std::string(BAD_SUFFIX);
    const std::optional<SourceMode> mode = syntaxNamed(value.substr(equals + 1));
    if (!mode)
        return std::string(BAD_SYNTAX);
    std::string lower = lowerCase(suffix);
    // Repeating a built-in pair, as in "H=c", is accepted; "H=asm" is refused.
    if (const std::optional<SourceMode> known = knownMode(lower); known && *known != *mode)
        return std::string(KNOWN_ELSEWHERE);
    // Keeps one entry per suffix: the last mapping given wins.
    std::erase_if(mapped_, [&](const auto& entry) { return entry.first == lower; });
    mapped_.emplace_back(std::move(lower), *mode);
    return std::nullopt;
}

std::optional<SourceMode> Suffixes::modeFor(std::string_view path) const {
    const std::string_view name = lastComponent(path);
    const std::size_t dot = name.rfind('.');
    // Only the name is searched, so "v1.2/Makefile" has no suffix.
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string suffix = lowerCase(name.substr(dot + 1));
    if (const std::optional<SourceMode> known = knownMode(suffix))
        return known;
    for (const auto& [mappedSuffix, mode] : mapped_) {
        if (mappedSuffix == suffix)
            return mode;
    }
    return std::nullopt;
}

} // namespace zemlo
