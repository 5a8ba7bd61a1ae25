// The pages of --history and --diff in headless Chromium: the chart holds a point per commit,
// or a bar per class, whose values are the CSV report's, and a change's map is coloured by
// what the change did to each file.

#include "Pages.h"
#include "TreeTesting.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace zemlo::e2e {
namespace {

using browser::Attributes;

// A repository of four commits a month apart: a file grows, one is added, one removed.
struct Commit {
    // Serves as author date, committer date and commit message.
    std::string date;
    std::vector<File> written;
    std::vector<std::string> removed{};
};
// Each entry gives the whole new text of the files it writes, not a patch. The lines in the tree
// add up to 3, 5, 6 and 7 after the four commits; the last sum, 5 in src/a.c and 2 in src/b.h, is
// the total that the history test looks for.
const std::vector<Commit> COMMITS = {
    {"2024-01-01T12:00:00+00:00", {{"src/a.c", "int a;\n// one\n"}, {"gone.asm", "mov ax,1\n"}}},
    {"2024-02-01T12:00:00+00:00", {{"src/a.c", "int a;\n// one\nint b;\n\n"}}},
    {"2024-03-01T12:00:00+00:00", {{"src/b.h", "/* new */\nint c;\n"}}, {"gone.asm"}},
    {"2024-04-01T12:00:00+00:00", {{"src/a.c", "int a;\n// one\nint b;\n\nint d;\n"}}},
};

// Runs git through the starter used for zemlo, with the program replaced. The identity comes from
// the command line, HOME is the case's folder and the system configuration is off, so the settings
// of the machine do not reach the repository. Both dates are fixed, since the order of the chart's
// points depends on them.
RunResult git(const CaseFolder& folder, std::vector<std::string> args, const std::string& date) {
    // The -c options belong to git itself and have to stand before the subcommand.
    args.insert(args.begin(), {"-c", "user.name=Tester", "-c", "user.email=tester@example.org"});
    StartedRun run =
        startZemlo({.args = std::move(args),
                    .workDir = folder.path(),
                    .environment = {"GIT_AUTHOR_DATE=" + date, "GIT_COMMITTER_DATE=" + date,
                                    "GIT_CONFIG_NOSYSTEM=1", "HOME=" + folder.path()},
                    .program = ZEMLO_GIT});
    return finishZemlo(run);
}

// The CSV rows as lists of fields; these reports quote nothing here.
std::vector<std::vector<std::string>> csvRows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(csv);
    std::string line;
    while (std::getline(lines, line)) {
        // getline splits at the line feed alone, so a CRLF ending leaves its carriage return in
        // the last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string field;
        while (std::getline(cells, field, ','))
            fields.push_back(field);
        // getline gives no field after a final comma: "a,b," yields two, and the empty third is
        // added here.
        if (!line.empty() && line.back() == ',')
            fields.emplace_back();
        rows.push_back(fields);
    }
    return rows;
}

// Undoes the escaping of an attribute in one pass from left to right. What a reference yields is
// not looked at again: "&amp;lt;" becomes "&lt;", not "<". A reference that is not in the list is
// copied character by character.
std::string unescapedAttribute(std::string_view text) {
    const std::vector<std::pair<std::string_view, char>> references = {
        {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&#39;", '\''}, {"&amp;", '&'}};
    std::string plain;
    while (!text.empty()) {
        const auto reference =
            std::find_if(references.begin(), references.end(),
                         [&](const auto& r) { return text.starts_with(r.first); });
        if (reference == references.end()) {
            plain += text.front();
            text.remove_prefix(1);
            continue;
        }
        plain += reference->second;
        text.remove_prefix(reference->first.size());
    }
    return plain;
}

// GoogleTest makes a new fixture for each test, so each one builds the repository of COMMITS in
// its own folder. A test then gets its page and CSV report from loadWith and reads the chart's
// data with seriesOf.
class ChartsInBrowser : public testing::Test {
protected:
    void SetUp() override {
        chromium = browser::chromiumProgram();
        // A skip here returns from SetUp, and the test's body is then not run.
        if (chromium.empty())
            GTEST_SKIP() << "no Chromium here (set ZEMLO_CHROMIUM): the page is not opened";
        if (!ZEMLO_TREE_HAS_GIT || std::string(ZEMLO_GIT).empty())
            GTEST_SKIP() << "no git here, or a zemlo-tree without it";
        ASSERT_EQ(git(folder, {"init", "-q", "-b", "main"}, COMMITS[0].date).status, 0);
        for (const Commit& commit : COMMITS) {
            for (const File& file : commit.written)
                folder.write(file.path, file.bytes);
            // "git rm" deletes the file and its index entry, so the path must be tracked already:
            // gone.asm comes from the first commit.
            for (const std::string& path : commit.removed)
                ASSERT_EQ(git(folder, {"rm", "-q", path}, commit.date).status, 0);
            ASSERT_EQ(git(folder, {"add", "-A"}, commit.date).status, 0);
            ASSERT_EQ(git(folder, {"commit", "-q", "-m", commit.date}, commit.date).status, 0);
        }
    }

    // The page written with args, and the CSV report of the same run.
    browser::LoadedPage loadWith(const std::vector<std::string>& args, std::string& csv) {
        std::vector<std::string> page = args;
        // The page goes to a file in the case's folder, because the browser opens it from there.
        page.insert(page.end(), {"--format=html", "-o", "page.html"});
        const RunResult written = runProgram(TREE_BINARY, page, folder.path());
        EXPECT_EQ(written.status, 0) << written.err;
        std::vector<std::string> table = args;
        table.emplace_back("--format=csv");
        csv = runProgram(TREE_BINARY, table, folder.path()).out;
        browser::LoadedPage loaded =
            browser::loadPage(chromium, folder.pathOf("profile"), folder.pathOf("page.html"), "");
        // These checks are EXPECT because the ASSERT macros need a function that returns void; a
        // failed one still lets the page be returned.
        EXPECT_EQ(loaded.consoleText, "") << "the page wrote to the console";
        // The error list must be present, empty and still hidden; when it is not, the message
        // shows its contents.
        EXPECT_NE(loaded.dom.find("<ul id=\"page-errors\" hidden=\"\"></ul>"), std::string::npos)
            << browser::textAfter(loaded.dom, "id=\"page-errors\"", "</ul>").value_or("");
        EXPECT_NE(loaded.dom.find(" data-drawn=\""), std::string::npos) << "never drawn";
        return loaded;
    }

    // Gives the chart's data sets as JSON, or an empty array unless the page has exactly one
    // canvas and it carries data-series. Callers assert the size first, so a page without a chart
    // fails there, before anything is indexed.
    static nlohmann::json seriesOf(const browser::LoadedPage& page) {
        const std::vector<Attributes> canvases = browser::elementsNamed(page.dom, "canvas");
        if (canvases.size() != 1 || !canvases[0].contains("data-series"))
            return nlohmann::json::array();
        return nlohmann::json::parse(unescapedAttribute(canvases[0].at("data-series")));
    }

    CaseFolder folder;
    std::string chromium;
};

TEST_F(ChartsInBrowser, AHistoryHasAPointPerCommitWithTheCsvReportsValues) {
    std::string csv;
    const browser::LoadedPage page = loadWith({"--history"}, csv);
    const auto rows = csvRows(csv);
    // The extra row is the header.
    ASSERT_EQ(rows.size(), COMMITS.size() + 1);
    const std::vector<std::string>& header = rows[0];
    // Columns are found by their header name, so the test does not depend on their order.
    const auto column = [&](const std::string& name) {
        return std::find(header.begin(), header.end(), name) - header.begin();
    };
    const nlohmann::json series = seriesOf(page);
    ASSERT_EQ(series.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> lines = {{"lines checked", "checked"},
                                                                    {"program", "program"},
                                                                    {"commented", "commented"},
                                                                    {"empty", "empty"}};
    for (std::size_t set = 0; set < lines.size(); ++set) {
        SCOPED_TRACE(lines[set].first);
        EXPECT_EQ(series[set]["label"], lines[set].first);
        ASSERT_EQ(series[set]["data"].size(), COMMITS.size());
        for (std::size_t commit = 0; commit < COMMITS.size(); ++commit) {
            // Row 0 is the header, so commit 0 is compared with row 1; points and rows must both
            // run from the oldest commit to the newest.
            const std::string& expected =
                rows[commit + 1][static_cast<std::size_t>(column(lines[set].second))];
            // dump() turns the number into text, which is compared with the CSV field as it
            // stands: 3 matches "3", but 3.0 would not.
            EXPECT_EQ(series[set]["data"][commit]["y"].dump(), expected);
            if (commit > 0) {
                // The commits are a month apart, so each point must lie strictly to the right of
                // the one before.
                EXPECT_GT(series[set]["data"][commit]["x"], series[set]["data"][commit - 1]["x"]);
            }
        }
    }
    EXPECT_NE(page.dom.find("<tr class=\"total\"><th scope=\"row\">total</th><td>2</td><td>7</td>"),
              std::string::npos)
        << "the totals of the last commit";
}

TEST_F(ChartsInBrowser, AChangeHasItsAddedAndRemovedLinesAndAMapColouredByIt) {
    std::string csv;
    // main~3 is the first of the four commits, so the change spans all of COMMITS: src/a.c grows
    // from 2 lines to 5, src/b.h appears and gone.asm goes.
    const browser::LoadedPage page = loadWith({"--diff", "main~3", "main"}, csv);
    const auto rows = csvRows(csv);
    // Finds the first total row for a measure. With no such row it returns an empty one, which the
    // size check below reports before any field is read.
    const auto totalRow = [&](const std::string& measure) {
        for (const auto& row : rows)
            if (row.size() > 4 && row[1] == "total" && row[3] == measure)
                return row;
        return std::vector<std::string>{};
    };
    const nlohmann::json series = seriesOf(page);
    ASSERT_EQ(series.size(), 2u);
    // The bars are program, commented, empty and none; the CSV's columns from checked on are
    // checked, commented, empty, program, none.
    for (std::size_t set = 0; set < 2; ++set) {
        const std::string measure = set == 0 ? "added" : "removed";
        SCOPED_TRACE(measure);
        const std::vector<std::string> row = totalRow(measure);
        ASSERT_EQ(row.size(), 11u);
        EXPECT_EQ(series[set]["label"], "lines " + measure);
        // Checked is field 5, so commented, empty, program and none are fields 6 to 9; the bars'
        // order therefore reads 8, 6, 7, 9.
        EXPECT_EQ(series[set]["data"].dump(),
                  "[" + row[8] + "," + row[6] + "," + row[7] + "," + row[9] + "]");
    }
    // Added whole, removed whole, and grown: green, red, and between.
    std::map<std::string, std::string> fills;
    // Only rects that carry both a fill and a path count as files of the map; others on the page
    // are passed over.
    for (const Attributes& rect : browser::elementsNamed(page.dom, "rect"))
        if (rect.contains("fill") && rect.contains("data-path"))
            fills[rect.at("data-path")] = rect.at("fill");
    EXPECT_EQ(fills["src/b.h"], "rgb(26,152,80)");
    EXPECT_EQ(fills["gone.asm"], "rgb(178,24,43)");
    // The shade of a file that grew is left open; it only must not be this grey.
    EXPECT_NE(fills["src/a.c"], "rgb(232,232,232)");
    // The lookups above have put their three paths in the map, so a count of three means that no
    // other path was drawn.
    EXPECT_EQ(fills.size(), 3u);
}

} // namespace
} // namespace zemlo::e2e
