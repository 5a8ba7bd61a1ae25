/*
 * Words of a command line become settings here in steps, and each step is checked alone. Two
 * rewrites first settle which words are values of options. Then checkArguments turns a
 * TreeArguments and a count of processors into a variant: a TreeCommand with the settings for
 * measuring, report and output, or a string that tells why it refuses. The last test feeds blocks
 * of a file list to a NameSplitter, which hands on whole names and gives up the remaining one at
 * finish.
 */
#include "tree/TreeCommandLine.h"

#include "tree/select/FileList.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo {
namespace {

using Words = std::vector<std::string>;

// A bare -p or --price gets the rate 10 attached, and the word after it stays a word of its own:
// "-p", "25" becomes "--price=10", "25", so 25 is no rate. An attached value is passed on
// unchecked, even "17q". A bare --by-dir is completed with "all" in the same way, and nothing
// after "--" is touched.
TEST(WithPriceRatesAttached, OnlyAnAttachedValueIsARate) {
    struct AttachCase {
        Words words;
        Words expected;
    };
    const std::vector<AttachCase> cases = {
        {{"-p", "25"}, {"--price=10", "25"}},
        {{"--price", "src"}, {"--price=10", "src"}},
        {{"-p25"}, {"--price=25"}},
        {{"-p3E7h", "x"}, {"--price=3E7h", "x"}},
        {{"--price=17q"}, {"--price=17q"}},
        {{"--", "-p", "-p25"}, {"--", "-p", "-p25"}},
        {{"--by-file", "-j", "2"}, {"--by-file", "-j", "2"}},
        {{"--by-dir", "src", "--by-dir=2"}, {"--by-dir=all", "src", "--by-dir=2"}},
    };
    for (const AttachCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        EXPECT_EQ(withPriceRatesAttached(c.words), c.expected);
    }
}

// Only an empty attached name is split, into the option and an empty word, so that "a.c" after it
// is not taken for the name. Names that are not empty and words after "--" stay as they were.
TEST(WithEmptyOutputNameKept, AnEmptyNameStaysTheOptionsValue) {
    EXPECT_EQ(withEmptyOutputNameKept({"--output=", "a.c"}), (Words{"--output", "", "a.c"}));
    EXPECT_EQ(withEmptyOutputNameKept({"--output=x", "-o", "y"}), (Words{"--output=x", "-o", "y"}));
    EXPECT_EQ(withEmptyOutputNameKept({"--", "--output="}), (Words{"--", "--output="}));
}

// Gives the reason for a refusal, or "(accepted)" if the arguments passed, so that a missing
// refusal shows up as a plain difference of texts and not as an exception from the variant.
std::string refusal(const TreeArguments& arguments) {
    const auto checked = checkArguments(arguments, 4);
    const auto* reason = std::get_if<std::string>(&checked);
    return reason != nullptr ? *reason : "(accepted)";
}

TEST(CheckArguments, UsageErrorsNameTheOption) {
    struct RefusedCase {
        TreeArguments arguments;
        std::string reason;
    };
    // Each row breaks one rule, and the reason quotes the option with the value at fault: of
    // "cc=c" and "hpp" only the second is named. The prices 0 and 1000 lie just outside the range
    // 1 to 999. An output that is given but empty is refused, unlike one not given.
    const std::vector<RefusedCase> cases = {
        {{.extensions = {"cc=c", "hpp"}}, "--ext hpp: expected SUFFIX=SYNTAX, such as cc=c"},
        {{.format = "xml"}, "--format xml: the format must be text, markdown, csv, json or html"},
        {{.nullSeparated = true}, "--null: only with --files-from"},
        {{.paths = {"src"}, .filesFrom = "list"}, "--files-from: no PATH can be named besides it"},
        {{.price = "1000"}, "--price=1000: the rate must be 1 to 999 cents"},
        {{.price = "0"}, "--price=0: the rate must be 1 to 999 cents"},
        {{.output = ""}, "--output: the file needs a name"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(refusal(c.arguments), c.reason);
    }
}

TEST(CheckArguments, SettingsForTheRunAndTheReport) {
    const auto checked = checkArguments(
        {.filesFrom = "-", .nullSeparated = true, .format = "json", .price = "25", .log = true}, 6);
    // The assertion has to come before std::get, which throws if the variant holds the reason for
    // a refusal.
    ASSERT_TRUE(std::holds_alternative<TreeCommand>(checked));
    const TreeCommand& command = std::get<TreeCommand>(checked);
    ASSERT_TRUE(command.measuring.fileList.has_value());
    EXPECT_EQ(command.measuring.fileList->name, "-");
    EXPECT_EQ(command.measuring.fileList->separator, '\0');
    EXPECT_EQ(command.measuring.jobs, 6u); // the processors, when -j is not given
    // True although this call sets neither byFile nor byDir; the plain text report further down
    // lists no files.
    EXPECT_TRUE(command.measuring.listFiles);
    EXPECT_TRUE(command.measuring.measuring.appendLog);
    EXPECT_TRUE(command.measuring.measuring.priceInLog);
    EXPECT_EQ(command.measuring.measuring.rateCents, 25);
    // One price reaches two places: the measuring settings above, for the log, and the report.
    EXPECT_EQ(command.report.rateCents, 25);
    EXPECT_EQ(command.report.format, ReportFormat::Json);

    // With 64 processors and no -j the jobs stop at 16, while the 6 processors above were all
    // used.
    const auto many = checkArguments({}, 64);
    EXPECT_EQ(std::get<TreeCommand>(many).measuring.jobs, 16u); // memory stays bounded

    const auto plain = checkArguments({.jobs = 3}, 6);
    const TreeCommand& text = std::get<TreeCommand>(plain);
    EXPECT_EQ(text.measuring.jobs, 3u);
    EXPECT_FALSE(text.measuring.listFiles); // totals alone
    EXPECT_FALSE(text.measuring.measuring.priceInLog);
    EXPECT_EQ(text.measuring.measuring.rateCents, 10); // as zemlo's log has it without -p
}

// A table's folder rows need only the folders' totals, which a walk sums as it measures;
// every other report that has folder rows lists the files too.
TEST(CheckArguments, WhatTheReportNeedsOfTheFiles) {
    struct NeedCase {
        std::string format;
        bool byFile;
        std::optional<std::string> byDir;
        bool listFiles;
        bool sumsFolders;
    };
    // Folder sums are wanted only for text and markdown with byDir and without byFile. Adding
    // byFile to the markdown row turns sumsFolders from true to false, and csv, json and html list
    // files but never ask for the sums.
    const std::vector<NeedCase> cases = {
        {"text", false, std::nullopt, false, false},
        {"text", true, std::nullopt, true, false},
        {"text", false, "2", true, true},
        {"markdown", false, std::string(ALL_DEPTHS), true, true},
        {"markdown", true, std::string(ALL_DEPTHS), true, false},
        {"csv", false, "1", true, false},
        {"json", false, std::string(ALL_DEPTHS), true, false},
        {"html", false, std::string(ALL_DEPTHS), true, false},
    };
    for (const NeedCase& c : cases) {
        SCOPED_TRACE(c.format + (c.byFile ? " --by-file" : "") + (c.byDir ? " --by-dir" : ""));
        TreeArguments arguments{.format = c.format, .byFile = c.byFile};
        arguments.report.byDir = c.byDir;
        const auto checked = checkArguments(arguments, 4);
        ASSERT_TRUE(std::holds_alternative<TreeCommand>(checked));
        // The runs of git's revisions make their folder rows from the files.
        EXPECT_EQ(std::get<TreeCommand>(checked).measuring.listFiles, c.listFiles);
        EXPECT_EQ(std::get<TreeCommand>(checked).measuring.sumsFolders, c.sumsFolders);
    }
}

TEST(CheckArguments, ThePageNamesTheTreeAsTheCommandLineDid) {
    struct NameCase {
        TreeArguments arguments;
        std::string name;
    };
    // With no path the name is ".", several paths are joined by a blank, and a list is named by
    // its file, or as standard input for "-".
    std::vector<NameCase> cases = {
        {{}, "."},
        {{.paths = {"src", "../lib"}}, "src ../lib"},
        {{.filesFrom = "-"}, "files from standard input"},
        {{.filesFrom = "list.txt", .format = "html", .output = "page.html"}, "files from list.txt"},
    };
    // An ordinary if, not a preprocessor one, so these rows are compiled in either build and the
    // fields for revisions must exist in both. Only their checking depends on the setting.
    if (ZEMLO_WITH_GIT) {
        cases.push_back({{.revision = "v1.0"}, ". at v1.0"});
        cases.push_back({{.paths = {"src"}, .revision = "HEAD~3"}, "src at HEAD~3"});
        cases.push_back({{.change = {"v1.0", "HEAD"}}, "v1.0 to HEAD"});
        cases.push_back(
            {{.paths = {"src", "lib"}, .change = {"old", "new"}}, "old to new in src lib"});
        cases.push_back({{.history = "v1.0..main"}, "history of v1.0..main"});
        cases.push_back({{.paths = {"src"}, .history = "HEAD"}, "history of HEAD in src"});
    }
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto checked = checkArguments(c.arguments, 4);
        ASSERT_TRUE(std::holds_alternative<TreeCommand>(checked));
        EXPECT_EQ(std::get<TreeCommand>(checked).report.treeName, c.name);
        // An empty outputPath means that no output was given. It can't stand for an empty name,
        // since checkArguments refuses that.
        EXPECT_EQ(std::get<TreeCommand>(checked).outputPath, c.arguments.output.value_or(""));
    }
}

TEST(NameSplitter, NamesEndAtTheSeparatorAcrossBlocks) {
    struct SplitCase {
        char separator;
        Words blocks;
        Words names;
    };
    using namespace std::string_literals;
    // A name may be spread over blocks: "sp" is held back until "lit.c\n" completes it as
    // "split.c", and "x.h", which has no separator, comes out only at finish. The rows with NUL
    // need the s suffix, as a plain literal would end at its first NUL when made into a string.
    const std::vector<SplitCase> cases = {
        {'\n', {"a.c\nb.c\n"}, {"a.c", "b.c"}},
        {'\n', {"a.c\nlast.c"}, {"a.c", "last.c"}}, // no separator after the last
        {'\n', {"sp", "lit.c\n", "x.h"}, {"split.c", "x.h"}},
        {'\n', {"\n\na.c\n\n"}, {"a.c"}}, // empty names are dropped
        {'\n', {"with blank.c\n"}, {"with blank.c"}},
        {'\0', {"a\nb.c\0c.c\0"s}, {"a\nb.c", "c.c"}}, // a line feed is a byte of a name
        {'\0', {""}, {}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.blocks));
        Words names;
        NameSplitter splitter(c.separator);
        const auto take = [&](const std::string& name) { names.push_back(name); };
        for (const std::string& block : c.blocks)
            splitter.feed(block, take);
        // Called once after the last block; without it a last name that no separator ends would be
        // lost.
        splitter.finish(take);
        EXPECT_EQ(names, c.names);
    }
}

} // namespace
} // namespace zemlo
