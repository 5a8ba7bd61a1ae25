/*
 * Checks the two answers drawn from an input file's name: the name of its log and the source mode
 * that its extension selects. Each test hands a table of names to checkNames, which asks both
 * functions about every row, so a name that gets an ordinary log but no mode is covered too.
 */
#include "driver/LogFileName.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zemlo {

// Lets a failed comparison print the mode by name. It has to stand in zemlo itself, since lookup
// by argument type would not find it in the unnamed namespace.
std::ostream& operator<<(std::ostream& stream, SourceMode mode) {
    return stream << (mode == SourceMode::CFamily ? "CFamily" : "Assembler");
}

namespace {

constexpr std::optional<SourceMode> NO_MODE = std::nullopt;
constexpr std::optional<SourceMode> C_FAMILY = SourceMode::CFamily;
constexpr std::optional<SourceMode> ASSEMBLER = SourceMode::Assembler;

struct NameCase {
    std::string inputFileName;
    std::string logFileName;
    std::optional<SourceMode> mode;
};

void checkNames(const std::vector<NameCase>& cases) {
    for (const NameCase& c : cases) {
        SCOPED_TRACE("input \"" + c.inputFileName + "\"");
        EXPECT_EQ(logFileNameFor(c.inputFileName), c.logFileName);
        EXPECT_EQ(modeFromExtension(c.inputFileName), c.mode);
    }
}

// Inputs that differ only in extension share a log name, as prog.c and prog.h do.
TEST(LogFileName, KnownExtensionsGiveWayToLog) {
    checkNames({
        {"prog.c", "prog.log", C_FAMILY},
        {"prog.h", "prog.log", C_FAMILY},
        {"prog.cpp", "prog.log", C_FAMILY},
        {"prog.asm", "prog.log", ASSEMBLER},
        {"prog.inc", "prog.log", ASSEMBLER},
        {"a.c", "a.log", C_FAMILY},
    });
}

// The expected names drop up to three characters after the dot, keep the rest and add "log":
// "html" leaves "l" and gives "llog", "logfile" gives "filelog". Modes depend on case, so "C"
// selects none.
TEST(LogFileName, OtherExtensionsSelectNoMode) {
    checkNames({
        {"prog.html", "prog.llog", NO_MODE},
        {"prog.ASM", "prog.log", NO_MODE},
        {"prog.C", "prog.log", NO_MODE},
        {"prog.CPP", "prog.log", NO_MODE},
        {"prog.Inc", "prog.log", NO_MODE},
        {"prog.txt", "prog.log", NO_MODE},
        {"prog.cc", "prog.log", NO_MODE},
        {"prog.logfile", "prog.filelog", NO_MODE},
        {"a.b", "a.log", NO_MODE},
        {"a.", "a.log", NO_MODE},
        // The first dot counts: the extension holds the second one.
        {"prog.tar.c", "prog..clog", NO_MODE},
        {"prog..c", "prog.log", NO_MODE},
    });
}

// A dot in a folder's name is passed over: a/b.c/d has no extension, so it gets ".log" appended
// and no mode.
TEST(LogFileName, OnlyTheLastPathComponentCounts) {
    checkNames({
        {"./prog.c", "./prog.log", C_FAMILY},
        {"../src/prog.c", "../src/prog.log", C_FAMILY},
        {"old.v2/prog.asm", "old.v2/prog.log", ASSEMBLER},
        {"a/b/c/prog.inc", "a/b/c/prog.log", ASSEMBLER},
        {"old.v2/prog", "old.v2/prog.log", NO_MODE},
        {"a/b.c/d", "a/b.c/d.log", NO_MODE},
        {"src/prog.html", "src/prog.llog", NO_MODE},
    });
}

TEST(LogFileName, NamesWithoutADotGetLogAppended) {
    checkNames({
        {"prog", "prog.log", NO_MODE},
        {"", ".log", NO_MODE},
        {"Makefile", "Makefile.log", NO_MODE},
        // A dot at the first character of the component is not looked at.
        {".profile", ".profile.log", NO_MODE},
        {"dir/.hidden", "dir/.hidden.log", NO_MODE},
        {".hidden.c", ".hidden.log", C_FAMILY},
        {"dir/.hidden.asm", "dir/.hidden.log", ASSEMBLER},
        {"dir/", "dir/.log", NO_MODE},
    });
}

// Replacing the extension would turn notes.log and a.loglog into themselves, and the log would
// overwrite its input, so these get ".log" appended instead.
TEST(LogFileName, NeverTheInputItself) {
    checkNames({
        {"notes.log", "notes.log.log", NO_MODE},
        {"dir/notes.log", "dir/notes.log.log", NO_MODE},
        {"a.loglog", "a.loglog.log", NO_MODE},
        // Names close to those log into a file of their own.
        {"notes.lo", "notes.log", NO_MODE},
        {"notes.LOG", "notes.log", NO_MODE},
        {"a.xyzlog", "a.loglog", NO_MODE},
    });
}

} // namespace
} // namespace zemlo
