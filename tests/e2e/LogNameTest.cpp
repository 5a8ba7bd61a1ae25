// The log file's name and the comment syntax, both taken from the input file's name.

#include "Harness.h"

#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

enum class Syntax { CFamily, Assembler };

// One line that tells the two comment syntaxes apart: a commented line with a trace in
// assembler, a program line in the C family.
const std::string PROBE = "; probe\n";

struct NameRow {
    std::vector<std::string> options;
    std::string inputName; // as typed, the last argument
    std::string inputPath; // where the file lies, relative to the case folder
    std::string logPath;   // relative to the case folder
    Syntax syntax;
    std::string workDir = "";
};

Case caseOf(const NameRow& row) {
    std::vector<std::string> args = row.options;
    args.push_back(row.inputName);
    const bool assembler = row.syntax == Syntax::Assembler;
    const Counts counts = assembler ? Counts{1, 0, 0, 1} : Counts{0, 0, 1, 1};
    const std::string trace = assembler ? crlf(";find in pos=0lRead=1\n") : "";
    std::string name;
    for (const std::string& word : args) {
        name += "«" + word + "» ";
    }
    return Case{.name = name,
                .args = args,
                .files = {{row.inputPath, PROBE}},
                .workDir = row.workDir,
                .out = BANNER + trace + consoleSummary(counts),
                .logs = {{row.logPath, logEntry(row.inputName, counts)}}};
}

void checkRows(const std::vector<NameRow>& rows) {
    for (const NameRow& row : rows) {
        checkCase(caseOf(row));
    }
}

using enum Syntax;

TEST(LogName, KnownExtensionsAreReplacedAndChooseTheSyntax) {
    checkRows({
        {{}, "prog.c", "prog.c", "prog.log", CFamily},
        {{}, "prog.h", "prog.h", "prog.log", CFamily},
        {{}, "prog.cpp", "prog.cpp", "prog.log", CFamily},
        {{}, "prog.asm", "prog.asm", "prog.log", Assembler},
        {{}, "prog.inc", "prog.inc", "prog.log", Assembler},
        {{"-a"}, "prog.c", "prog.c", "prog.log", CFamily},
        {{"-a"}, "prog.h", "prog.h", "prog.log", CFamily},
        {{"-a"}, "prog.cpp", "prog.cpp", "prog.log", CFamily},
    });
}

TEST(LogName, OtherExtensionsLeaveTheSyntaxToTheOptions) {
    std::vector<NameRow> rows = {
        {{}, "prog.ASM", "prog.ASM", "prog.log", CFamily},
        {{"-a"}, "prog.ASM", "prog.ASM", "prog.log", Assembler},
        {{"-a"}, "prog.C", "prog.C", "prog.log", Assembler},
        {{"-a"}, "prog.cc", "prog.cc", "prog.log", Assembler},
        {{}, "prog.txt", "prog.txt", "prog.log", CFamily},
    };
    if (!testingWindowsBuild()) // Windows drops a trailing dot from a file name
        rows.push_back({{"-a"}, "prog.", "prog.", "prog.log", Assembler});
    checkRows(rows);
}

TEST(LogName, LongExtensionsKeepTheirCharactersBeyondTheThird) {
    checkRows({
        {{}, "prog.html", "prog.html", "prog.llog", CFamily},
        {{}, "prog.asmx", "prog.asmx", "prog.xlog", CFamily},
        // The first dot counts, so the extension is tar.c and is not recognised.
        {{"-a"}, "prog.tar.c", "prog.tar.c", "prog..clog", Assembler},
    });
}

TEST(LogName, OnlyTheLastPathComponentCounts) {
    checkRows({
        {{}, "./prog.c", "prog.c", "prog.log", CFamily},
        {{}, "./prog.asm", "prog.asm", "prog.log", Assembler},
        {{}, "../src/prog.c", "src/prog.c", "src/prog.log", CFamily, "bin"},
        {{}, "../src/prog.asm", "src/prog.asm", "src/prog.log", Assembler, "bin"},
        {{}, "old.v2/prog.asm", "old.v2/prog.asm", "old.v2/prog.log", Assembler},
        {{}, "a.b.c/x.y", "a.b.c/x.y", "a.b.c/x.log", CFamily},
        // A dot that begins the component is not looked at.
        {{}, "src/.x.asm", "src/.x.asm", "src/.x.log", Assembler},
    });
}

TEST(LogName, NameWithoutADotGetsLogAppended) {
    checkRows({
        {{}, "prog", "prog", "prog.log", CFamily},
        {{"-a"}, "prog", "prog", "prog.log", Assembler},
        {{}, "old.v2/prog", "old.v2/prog", "old.v2/prog.log", CFamily},
        {{"-a"}, "old.v2/prog", "old.v2/prog", "old.v2/prog.log", Assembler},
        {{}, ".profile", ".profile", ".profile.log", CFamily},
        {{}, ".asm", ".asm", ".asm.log", CFamily},
        {{"-a"}, ".c", ".c", ".c.log", Assembler},
    });
}

TEST(LogName, InputNamedLikeItsLogIsNotWrittenTo) {
    // The input must stay as it was; the harness checks that for every input file.
    checkRows({
        {{}, "notes.log", "notes.log", "notes.log.log", CFamily},
        {{"-a"}, "x/notes.log", "x/notes.log", "x/notes.log.log", Assembler},
        // Windows file names match whatever their case, so there notes.log would be the input.
        {{},
         "notes.LOG",
         "notes.LOG",
         testingWindowsBuild() ? "notes.LOG.log" : "notes.log",
         CFamily},
    });
}

} // namespace
} // namespace zemlo::e2e
