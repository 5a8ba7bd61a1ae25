// The tool's own line diff gives the very edits of the library's, which the counts of a
// change were first taken from: on small cases of each of its rules, and on generated
// pairs, small and large, that reach the limits of its search.

#include "tree/git/LineDiff.h"

#include "../support/LibraryEdits.h"
#include "tree/git/GitHandles.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace zemlo::git {
namespace {

using testing_support::libraryEdits;

struct EditCase {
    std::string name;
    std::string before;
    std::string after;
    std::vector<LineEdit> edits;
};

TEST(LineEdits, AsTheLibraryFindsThem) {
    const GitLibrary library;
    const std::vector<EditCase> cases = {
        {"both empty", "", "", {}},
        {"all added", "", "a\nb\n", {{0, 0, 0, 2}}},
        {"all removed", "a\nb", "", {{0, 2, 0, 0}}},
        {"the same", "a\nb\n", "a\nb\n", {}},
        {"a last line gains its line feed", "a\nb", "a\nb\n", {{1, 1, 1, 1}}},
        {"a line added slides down past its copies",
         "a\nx\nx\nb\n",
         "a\nx\nx\nx\nb\n",
         {{3, 0, 3, 1}}},
        {"a removed line slides down likewise", "a\nx\nx\nb\n", "a\nx\nb\n", {{2, 1, 2, 0}}},
        {"a group slides to line up with the other version's",
         "a\nb\nc\na\n",
         "a\nd\na\n",
         {{1, 2, 1, 1}}},
        {"a line without a match is set aside before the search",
         "x\ny\nq\nz\n",
         "x\nz\ny\n",
         {{1, 2, 1, 0}, {4, 0, 2, 1}}},
        {"a NUL is a byte like any other",
         std::string("a\0b\nc\n", 6),
         std::string("a\0c\nc\n", 6),
         {{0, 1, 0, 1}}},
        {"a CR is part of its line", "a\r\nb\n", "a\nb\n", {{0, 1, 0, 1}}},
        {"two edits apart", "a\nb\nc\nd\ne\n", "a\nB\nc\nD\ne\n", {{1, 1, 1, 1}, {3, 1, 3, 1}}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(libraryEdits(c.before, c.after), c.edits);
        EXPECT_EQ(lineEdits(c.before, c.after), c.edits);
    }
}

// Lines drawn from a few kinds, so that most match many times, some ending without a
// line feed.
struct PairMaker {
    std::minstd_rand random;

    std::string line(unsigned kinds) {
        const auto kind = static_cast<unsigned>(random() % kinds);
        return kind % 7 == 6 ? "k" + std::to_string(kind) + "\r\n"
                             : "k" + std::to_string(kind) + "\n";
    }
    std::vector<std::string> lines(std::size_t count, unsigned kinds) {
        std::vector<std::string> made;
        for (std::size_t n = 0; n < count; ++n)
            made.push_back(line(kinds));
        return made;
    }
    // A few stretches of lines replaced, each by a few others.
    std::vector<std::string> edited(std::vector<std::string> lines, std::size_t edits,
                                    unsigned kinds) {
        for (std::size_t n = 0; n < edits; ++n) {
            const std::size_t at = random() % (lines.size() + 1);
            const std::size_t removed = std::min<std::size_t>(random() % 4, lines.size() - at);
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at),
                        lines.begin() + static_cast<std::ptrdiff_t>(at + removed));
            for (std::size_t added = random() % 4; added > 0; --added)
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line(kinds));
        }
        return lines;
    }
    std::string joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines)
            text += line;
        if (random() % 4 == 0)
            text += "no line feed";
        return text;
    }
};

struct GeneratedPairs {
    std::string name;
    std::size_t pairs;
    std::size_t lines;
    std::size_t edits;
    unsigned kinds;
    bool unrelated; // the new version drawn afresh rather than edited
};

TEST(LineEdits, AsTheLibraryFindsThemOnGeneratedPairs) {
    const GitLibrary library;
    const std::vector<GeneratedPairs> cases = {
        {"small files, a few kinds of line", 2000, 30, 4, 4, false},
        {"small files, many kinds", 1000, 30, 4, 40, false},
        {"small unrelated files", 1000, 30, 0, 3, true},
        {"files of a few hundred lines, many edits", 60, 400, 120, 8, false},
        // Edits too many for a shortest one: the search takes the furthest point it reached
        // as the middle.
        {"long files, many edits", 2, 3000, 1000, 60, false},
        {"long unrelated files", 2, 2000, 0, 30, true},
        {"long files, many matchless lines", 2, 3000, 1000, 5000, false},
    };
    PairMaker maker{std::minstd_rand(25)};
    for (const GeneratedPairs& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t n = 0; n < c.pairs; ++n) {
            const std::vector<std::string> old = maker.lines(c.lines, c.kinds);
            const std::vector<std::string> now =
                c.unrelated ? maker.lines(c.lines, c.kinds) : maker.edited(old, c.edits, c.kinds);
            const std::string before = maker.joined(old);
            const std::string after = maker.joined(now);
            ASSERT_EQ(lineEdits(before, after), libraryEdits(before, after)) << "pair " << n;
        }
    }
}

// A file long enough for the search to go on past the cost where a shorter one stops, and
// pairs of lines swapped in a stretch at each end, far enough apart at one end or both
// that a long run of matching lines lies between them: the search takes such a run, from
// the start or from the end, as the middle.
struct SwappedStretches {
    std::string name;
    std::size_t apartAtStart;
    std::size_t apartAtEnd;
};

TEST(LineEdits, AsTheLibraryFindsThemWhereTheSearchTakesALongRun) {
    const GitLibrary library;
    constexpr std::size_t LINES = 34000;
    constexpr std::size_t STRETCH = 3300;
    const std::vector<SwappedStretches> cases = {
        {"long runs at both ends", 25, 25},
        {"long runs at the end only", 10, 25},
    };
    for (const SwappedStretches& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> old;
        for (std::size_t n = 0; n < LINES; ++n)
            old.push_back(std::to_string(n) + "\n");
        std::vector<std::string> now = old;
        for (std::size_t n = 0; n < STRETCH; n += c.apartAtStart)
            std::swap(now[n], now[n + 1]);
        for (std::size_t n = 0; n < STRETCH; n += c.apartAtEnd)
            std::swap(now[LINES - n - 1], now[LINES - n - 2]);
        PairMaker maker{std::minstd_rand(25)};
        const std::string before = maker.joined(old);
        const std::string after = maker.joined(now);
        EXPECT_EQ(lineEdits(before, after), libraryEdits(before, after));
    }
}

} // namespace
} // namespace zemlo::git
