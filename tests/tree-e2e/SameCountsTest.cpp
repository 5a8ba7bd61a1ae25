// Every file's counts, messages and log entry from zemlo-tree equal what zemlo itself gives
// for that file, on a generated tree and on large files of both syntaxes.

#include "TreeTesting.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

namespace zemlo::e2e {
namespace {

using Json = nlohmann::json;

// Lines that move the classifiers between their states, CR LF ends, long lines and a
// 0x1A byte among them, picked at random from a fixed seed.
const std::vector<std::string> C_PIECES = {
    "int x = 1;\n",
    "// a comment\n",
    "\n",
    "   \t\n",
    "/* opens\n",
    "still inside\n",
    "closes */\n",
    "a = b; /* inline */ c = d;\n",
    "/* one */ /* two */\n",
    "x; // tail\n",
    "line with CR\r\n",
    "\"a string with /* inside\";\n",
    std::string(1500, 'x') + "\n",
    "*/ stray end\n",
    "\x1a after the end\n",
};
// The two delimiters, ~ and !, let a block opened with one meet lines carrying the other while it
// is still open. The line of 1100 bytes is longer than 1023, and the quoted semicolon is one that
// does not begin a comment.
const std::vector<std::string> ASM_PIECES = {
    "mov ax, 1\n",
    "; a comment\n",
    "\n",
    "  \t \n",
    "add ax, bx ; tail\n",
    "comment ~\n",
    "inside a block\n",
    "~ closes it\n",
    "comment ! nested opener\n",
    "! stray\n",
    "label: push bx\r\n",
    std::string(1100, 'y') + "\n",
    "db ';', 0\n",
    "\x1a\n",
};

// Appends whole pieces until the text holds at least size bytes, so it overshoots by less than one
// piece and ends at a piece's end; a size of 0 gives an empty text. The plain remainder of
// mt19937's output, whose sequence the standard fixes, yields the same text with every library,
// which a standard distribution would not promise.
std::string generated(const std::vector<std::string>& pieces, std::size_t size,
                      std::mt19937& random, bool withEndOfFile) {
    std::string text;
    while (text.size() < size) {
        const std::string& piece = pieces[random() % pieces.size()];
        // A refused piece still uses up a random number. The loop ends only if some piece lacks
        // the 0x1A byte.
        if (!withEndOfFile && piece.find('\x1a') != std::string::npos)
            continue;
        text += piece;
    }
    return text;
}

std::vector<File> generatedTree() {
    // Seeded afresh in each call, so two calls return the same tree and runs with different jobs
    // or prices can be set side by side.
    std::mt19937 random(14);
    // These two differ only in suffix, so both append to prog.log.
    std::vector<File> files = {{"prog.c", "int main();\n"}, {"prog.h", "/* shared log */\n"}};
    for (int n = 0; n < 24; ++n) {
        const bool assembler = n % 3 == 0;
        // An odd n also has an odd n % 4, so mod1 and mod3 get files only in sub/, and mod0 and
        // mod2 only directly: 5 gives mod1/sub/f5.c and 6 gives mod2/f6.asm.
        const std::string folder = "mod" + std::to_string(n % 4) + "/" + (n % 2 ? "sub/" : "");
        const std::string name = folder + "f" + std::to_string(n) + (assembler ? ".asm" : ".c");
        // Sizes asked for run from 0 to 5999. Only every fifth file may hold a 0x1A byte: 0 and 15
        // in assembler, 5, 10 and 20 in C.
        files.push_back({name, generated(assembler ? ASM_PIECES : C_PIECES, random() % 6000, random,
                                         n % 5 == 0)});
    }
    return files;
}

std::vector<File> largeFiles() {
    // All four texts draw on this one engine. A braced list is evaluated from left to right, so
    // each text is fixed, and second.c differs from large.c.
    std::mt19937 random(4);
    constexpr std::size_t LARGE = 4 * 1024 * 1024 + 300 * 1000;
    return {{"big/large.c", generated(C_PIECES, LARGE, random, false)},
            {"big/large.asm", generated(ASM_PIECES, LARGE, random, false)},
            {"big/second.c", generated(C_PIECES, LARGE, random, false)},
            {"big/small.inc", generated(ASM_PIECES, 5000, random, false)}};
}

// Each file needs a suffix that zemlo-tree measures, since the report must hold as many entries as
// there are files. A failed ASSERT leaves only this function; the calling test goes on.
void checkSameCounts(const std::vector<File>& files, const std::string& jobs) {
    const CaseFolder folder;
    for (const File& file : files)
        folder.write(file.path, file.bytes);
    const RunResult tree = runProgram(TREE_BINARY, {"--format=json", "-j", jobs}, folder.path());
    ASSERT_EQ(tree.status, 0) << tree.err;
    const Json report = Json::parse(tree.out);
    ASSERT_EQ(report["files"].size(), files.size());
    for (const Json& measured : report["files"]) {
        const std::string path = measured["path"];
        SCOPED_TRACE(path);
        const std::string option = measured["syntax"] == "asm" ? "-a" : "-c";
        const RunResult zemlo = runZemlo({option, path}, folder.path());
        Json fields = measured;
        // What is left is compared as a whole object, so a count that only one side has fails as
        // well as one that differs.
        fields.erase("path");
        fields.erase("syntax");
        EXPECT_EQ(fields, zemloCounts(zemlo));
    }
}

// The entries of every log in the folder, each log's entries sorted: files that share a
// log may append in either order.
std::map<std::string, std::vector<std::string>> logEntries(const CaseFolder& folder) {
    std::map<std::string, std::vector<std::string>> logs;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
        if (entry.path().extension() != ".log")
            continue;
        const std::string text = *CaseFolder::readAbsolute(entry.path().string());
        // The key is the path without the case's own folder, so maps from two folders compare. A
        // log without entries still gets its key and differs from one that is absent.
        std::vector<std::string>& entries =
            logs[entry.path().string().substr(folder.path().size())];
        for (std::size_t start = 0; start < text.size();) {
            // Searching from start + 1 passes over the separator that opens the current entry. At
            // the last entry next is npos, and substr stops at the end of the text.
            const std::size_t next = text.find("-------------------------", start + 1);
            entries.push_back(text.substr(start, next - start));
            start = next == std::string::npos ? text.size() : next;
        }
        std::sort(entries.begin(), entries.end());
    }
    return logs;
}

void checkSameLogs(const std::vector<File>& files, const std::vector<std::string>& price) {
    // Logs are appended to, so each side needs a folder of its own; a shared one would mix their
    // entries.
    const CaseFolder byTree;
    const CaseFolder byZemlo;
    for (const File& file : files) {
        byTree.write(file.path, file.bytes);
        byZemlo.write(file.path, file.bytes);
    }
    std::vector<std::string> treeArgs = {"--log", "--format=csv"};
    treeArgs.insert(treeArgs.end(), price.begin(), price.end());
    const RunResult tree = runProgram(TREE_BINARY, treeArgs, byTree.path());
    ASSERT_EQ(tree.status, 0) << tree.err;
    for (const File& file : files) {
        // No -a or -c here: zemlo chooses the syntax by itself.
        std::vector<std::string> args = price;
        args.push_back(file.path);
        ASSERT_EQ(runZemlo(args, byZemlo.path()).status, 0) << file.path;
    }
    const auto expected = logEntries(byZemlo);
    // Without this, two runs that left no log at all would compare equal.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(logEntries(byTree), expected);
}

// The samples that ship with the tool, as a new user would first measure them.
std::vector<File> examples() {
    std::vector<File> files;
    // The order of this iterator is unspecified, which does no harm: counts are matched by path
    // and logs are kept in a map.
    for (const auto& entry : std::filesystem::directory_iterator(ZEMLO_EXAMPLES_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".log"))
            continue; // left by an earlier run of zemlo there
        files.push_back({"examples/" + name, *CaseFolder::readAbsolute(entry.path().string())});
    }
    return files;
}

TEST(TreeSameCounts, TheExamples) {
    checkSameCounts(examples(), "2");
}

TEST(TreeSameCounts, AGeneratedTree) {
    checkSameCounts(generatedTree(), "3");
    checkSameCounts(generatedTree(), "1");
}

TEST(TreeSameCounts, LargeFilesOfBothSyntaxes) {
    checkSameCounts(largeFiles(), "4");
}

TEST(TreeSameCounts, FilesThatEndAtAndAroundTheSizesOfReads) {
    std::vector<File> files;
    // The size is the file's name, so the trace of a failure tells which size it was.
    for (const std::size_t size : SIZES_AROUND_READS)
        files.push_back({"sized/" + std::to_string(size) + ".c", endingInAComment(size).text});
    checkSameCounts(files, "2");
}

TEST(TreeSameLogs, TheLogsZemloLeavesRunOncePerFile) {
    checkSameLogs(generatedTree(), {});
    checkSameLogs(generatedTree(), {"-p25"});
}

TEST(TreeSameLogs, TheExamples) {
    checkSameLogs(examples(), {"-p3E7h"});
}

TEST(TreeSameLogs, LargeFiles) {
    // large.c and large.asm share big/large.log, so two large entries go into one log, in either
    // order.
    checkSameLogs(largeFiles(), {});
}

} // namespace
} // namespace zemlo::e2e
