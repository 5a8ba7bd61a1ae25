/*
 * Checks how a path is matched to the syntax it is measured in, and how extra suffixes are added
 * to that choice. Suffixes starts with the suffixes known without any mapping; map takes a
 * SUFFIX=SYNTAX value and returns nothing on success or the reason for a refusal, and modeFor then
 * answers by the suffixes known so far. Mappings therefore have to be made before the paths are
 * looked up.
 */
#include "tree/select/Suffixes.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace zemlo {
namespace {

constexpr auto C = SourceMode::CFamily;
constexpr auto ASM = SourceMode::Assembler;

struct NameCase {
    std::string path;
    // Empty when the suffix is unknown or the path has none.
    std::optional<SourceMode> expected;
};

void checkNames(const Suffixes& suffixes, const std::vector<NameCase>& cases) {
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(suffixes.modeFor(c.path), c.expected);
    }
}

TEST(SuffixesModeFor, TheLastDotOfTheLastComponentInAnyCase) {
    // Only the text after the last dot counts: x.pb.h is taken by its h, and prog.c.orig is not
    // taken by its c.
    checkNames(Suffixes(), {
                               {"prog.c", C},
                               {"x.pb.h", C},
                               {"src/Main.CPP", C},
                               {"BOOT.ASM", ASM},
                               {"lib/macros.Inc", ASM},
                               {"prog.cc", std::nullopt},
                               {"prog.c.orig", std::nullopt},
                               {"Makefile", std::nullopt},
                               {"src.c/README", std::nullopt}, // a dot in a folder's name
                               {"prog.", std::nullopt},
                               {"", std::nullopt},
                           });
}

TEST(SuffixesMap, MappedSuffixesAddToTheKnownOnes) {
    Suffixes suffixes;
    // One leading dot is dropped from the suffix, its case is ignored, and repeating the same
    // mapping is no error. S=asm therefore covers both start.S and start.s.
    for (const char* value : {"cc=c", ".hpp=c", "S=asm", "cc=c"})
        EXPECT_EQ(suffixes.map(value), std::nullopt) << value;
    checkNames(suffixes, {{"a.cc", C},
                          {"a.HPP", C},
                          {"start.S", ASM},
                          {"start.s", ASM},
                          {"a.c", C},
                          {"a.cxx", std::nullopt}});
}

TEST(SuffixesMap, AMappingCanBeChangedByALaterOne) {
    Suffixes suffixes;
    // The suffix s is not known beforehand, so it may be mapped to either syntax and changed
    // again; the last mapping wins. A suffix such as h, which is known from the start, cannot be
    // moved like this.
    ASSERT_EQ(suffixes.map("s=c"), std::nullopt);
    ASSERT_EQ(suffixes.map("s=asm"), std::nullopt);
    checkNames(suffixes, {{"x.s", ASM}});
}

TEST(SuffixesMap, BadValuesAreRefusedWithTheReason) {
    struct RefusedCase {
        std::string value;
        std::string reason;
    };
    // The dot rule applies after one leading dot is dropped: .=c leaves an empty suffix, and
    // pb.h=c still has a dot inside. Unlike the suffix, the syntax is case-sensitive, so cc=C is
    // refused while INC=c is recognised as the known inc.
    const std::vector<RefusedCase> cases = {
        {"cc", "expected SUFFIX=SYNTAX, such as cc=c"},
        {"=c", "the suffix must be one or more characters without a dot"},
        {".=c", "the suffix must be one or more characters without a dot"},
        {"pb.h=c", "the suffix must be one or more characters without a dot"},
        {"cc=cpp", "the syntax must be c or asm"},
        {"cc=", "the syntax must be c or asm"},
        {"cc=C", "the syntax must be c or asm"},
        {"h=asm", "zemlo itself measures this suffix in the other syntax"},
        {"INC=c", "zemlo itself measures this suffix in the other syntax"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.value);
        // A fresh object for each value keeps one case from influencing the next.
        Suffixes suffixes;
        EXPECT_EQ(suffixes.map(c.value), c.reason);
    }
    Suffixes same;
    EXPECT_EQ(same.map("h=c"), std::nullopt); // what zemlo does anyway
}

} // namespace
} // namespace zemlo
