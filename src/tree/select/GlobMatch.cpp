/*
 * Matches a text against a glob byte by byte, with trial and error only at a star. globMatches
 * wraps the glob in a Glob and calls match, which walks until it meets a star; star then calls
 * match again for the rest of the glob at one place in the text after another, so the two recurse
 * once for each run of stars. The object holds just a view and a flag and never changes, so the
 * position travels in the arguments. The two abort outcomes let an outer star stop early.
 */
#include "tree/select/GlobMatch.h"

#include <cstddef>

namespace zemlo {
namespace {

// How a try went: besides a match or not, a failure that no other try can mend, and one
// that only a "**" further out can (a "*" that ran into a "/").
enum class Outcome { Match, NoMatch, AbortAll, AbortToDoubleStar };

constexpr std::string_view GLOB_SPECIALS = "*?[\\";

// These tests know ASCII alone, whatever the locale, so a byte from 0x80 up, such as one of a
// UTF-8 letter, is in no named class.
bool isLower(unsigned char c) {
    return c >= 'a' && c <= 'z';
}
bool isUpper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}
bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool isAlpha(unsigned char c) {
    return isLower(c) || isUpper(c);
}
bool isSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool isPunctuation(unsigned char c) {
    return c > ' ' && c < 0x7f && !isAlpha(c) && !isDigit(c);
}

// A named class, "[:alpha:]" and its kin: empty when the name is none of them.
int inNamedClass(std::string_view name, unsigned char c) {
    if (name == "alnum")
        return isAlpha(c) || isDigit(c);
    if (name == "alpha")
        return isAlpha(c);
    if (name == "blank")
        return c == ' ' || c == '\t';
    if (name == "cntrl")
        return c < ' ' || c == 0x7f;
    if (name == "digit")
        return isDigit(c);
    if (name == "graph")
        return c > ' ' && c < 0x7f;
    if (name == "lower")
        return isLower(c);
    if (name == "print")
        return c >= ' ' && c < 0x7f;
    if (name == "punct")
        return isPunctuation(c);
    if (name == "space")
        return isSpace(c);
    if (name == "upper")
        return isUpper(c);
    if (name == "xdigit")
        return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    // Not 0: an unknown name must fail the whole glob, not count as a class that lacks the byte,
    // which "[^[:foo:]]" would turn into a match.
    return -1;
}

class Glob {
public:
    Glob(std::string_view glob, GlobSlashes slashes)
        : glob_(glob), separate_(slashes == GlobSlashes::Separate) {}

    Outcome match(std::size_t p, std::string_view text) const {
        std::size_t t = 0;
        for (; p < glob_.size(); ++p, ++t) {
            const char g = glob_[p];
            // This also guards the reads of text[t] below. Only a "*" may stand for nothing; the
            // rest need a byte, and an outer star that starts them later leaves even less text, so
            // no other try can help.
            if (t == text.size() && g != '*')
                return Outcome::AbortAll;
            switch (g) {
            case '?':
                if (separate_ && text[t] == '/')
                    return Outcome::NoMatch;
                continue;
            case '*':
                return star(p, text.substr(t));
            case '[': {
                const Outcome inClass = classMatch(p, static_cast<unsigned char>(text[t]));
                if (inClass != Outcome::Match)
                    return inClass;
                continue;
            }
            case '\\':
                // p now stands on the escaped byte, and the loop steps past it. A backslash that
                // ends the glob has nothing to escape and matches nothing.
                if (++p == glob_.size() || glob_[p] != text[t])
                    return Outcome::NoMatch;
                continue;
            default:
                if (g != text[t])
                    return Outcome::NoMatch;
                continue;
            }
        }
        return t == text.size() ? Outcome::Match : Outcome::NoMatch;
    }

private:
    // p is at the first "*" of a run. "**" crosses slashes only between slashes or at the
    // glob's ends; elsewhere it is one "*".
    Outcome star(std::size_t p, std::string_view text) const {
        const std::size_t first = p;
        while (p < glob_.size() && glob_[p] == '*')
            ++p;
        // In plain mode every star crosses slashes, so "**" means the same as "*" and
        // AbortToDoubleStar never comes up.
        bool crossesSlashes = !separate_;
        if (separate_ && p - first >= 2) {
            const bool afterSlash = first == 0 || glob_[first - 1] == '/';
            const std::string_view rest = glob_.substr(p);
            const bool beforeSlash =
                rest.empty() || rest.starts_with('/') || rest.starts_with("\\/");
            if (afterSlash && beforeSlash) {
                // "a/**/b" matches "a/b" too: the "**/" may stand for nothing at all.
                if (rest.starts_with('/') && match(p + 1, text) == Outcome::Match)
                    return Outcome::Match;
                crossesSlashes = true;
            }
        }
        if (p == glob_.size()) {
            if (!crossesSlashes && text.find('/') != std::string_view::npos)
                return Outcome::NoMatch;
            return Outcome::Match;
        }
        if (!crossesSlashes && glob_[p] == '/') {
            // One "*" and a slash: the rest of this component, then the rest of the glob.
            const std::size_t slash = text.find('/');
            if (slash == std::string_view::npos)
                return Outcome::NoMatch;
            return match(p + 1, text.substr(slash + 1));
        }
        // Before a literal byte, only the places that hold it can begin the rest: the others
        // would fail on their first byte.
        const bool literalNext = GLOB_SPECIALS.find(glob_[p]) == std::string_view::npos;
        // The end of the text is not tried: what follows the run is not a star, so it needs at
        // least one byte.
        for (std::size_t t = 0; t < text.size(); ++t) {
            if (literalNext && text[t] != glob_[p]) {
                if (!crossesSlashes && text[t] == '/')
                    return Outcome::AbortToDoubleStar;
                continue;
            }
            const Outcome rest = match(p, text.substr(t));
            if (rest != Outcome::NoMatch) {
                // A match or AbortAll settles it for this star too. AbortToDoubleStar is passed on
                // by a star that stops at slashes, while one that crosses them can take in the
                // slash and tries further on.
                if (!crossesSlashes || rest != Outcome::AbortToDoubleStar)
                    return rest;
            } else if (!crossesSlashes && text[t] == '/') {
                return Outcome::AbortToDoubleStar;
            }
        }
        return Outcome::AbortAll;
    }

    // p is at the "[" and moves to the closing "]".
    Outcome classMatch(std::size_t& p, unsigned char c) const {
        // Past the end reads as 0, which is how an unclosed class is noticed below. A zero byte in
        // the glob reads as the end as well.
        const auto at = [&](std::size_t i) -> unsigned char {
            return i < glob_.size() ? static_cast<unsigned char>(glob_[i]) : 0;
        };
        unsigned char member = at(++p);
        const bool negated = member == '!' || member == '^';
        if (negated)
            member = at(++p);
        unsigned char previous = 0;
        bool matched = false;
        do {
            if (member == 0)
                return Outcome::AbortAll;
            if (member == '\\') {
                member = at(++p);
                if (member == 0)
                    return Outcome::AbortAll;
                matched = matched || c == member;
            } else if (member == '-' && previous != 0 && at(p + 1) != 0 && at(p + 1) != ']') {
                // A "-" with no start before it, or right before "]", is a plain member instead.
                // In "[a-c-e]" the range sets previous back to 0, so the second "-" stands for
                // itself: the class holds a, b, c, "-" and e.
                member = at(++p);
                if (member == '\\' && (member = at(++p)) == 0)
                    return Outcome::AbortAll;
                matched = matched || (c >= previous && c <= member);
                member = 0; // a range is no start of another
            } else if (member == '[' && at(p + 1) == ':') {
                const std::size_t nameStart = p + 2;
                const std::size_t close = glob_.find(']', nameStart);
                if (close == std::string_view::npos)
                    return Outcome::AbortAll;
                if (close == nameStart || glob_[close - 1] != ':') {
                    matched = matched || c == '['; // no ":]": a plain "[" member
                } else {
                    // In "[[:alpha:]]" nameStart is 3 and close is 9, so the name is the 5 bytes
                    // from 3. p then moves to the inner "]", which so does not end the class.
                    const int inClass =
                        inNamedClass(glob_.substr(nameStart, close - 1 - nameStart), c);
                    if (inClass < 0)
                        return Outcome::AbortAll;
                    matched = matched || inClass == 1;
                    p = close;
                    member = 0;
                }
            } else {
                matched = matched || c == member;
            }
            previous = member;
            member = at(++p);
        } while (member != ']');
        // The slash is refused apart from the negation, or "[!a]" would match one in separate
        // mode.
        if (matched == negated || (separate_ && c == '/'))
            return Outcome::NoMatch;
        return Outcome::Match;
    }

    std::string_view glob_;
    bool separate_;
};

} // namespace

bool globMatches(std::string_view glob, std::string_view text, GlobSlashes slashes) {
    return Glob(glob, slashes).match(0, text) == Outcome::Match;
}

} // namespace zemlo
