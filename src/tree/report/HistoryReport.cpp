#include "tree/report/HistoryReport.h"

#include "report/Summary.h"
#include "tree/report/CsvField.h"
#include "tree/report/HtmlPage.h"
#include "tree/report/JsonObject.h"
#include "tree/report/TableText.h"

#include <array>
#include <string>
#include <vector>

namespace zemlo {
namespace {

constexpr std::array<std::string_view, 7> COUNT_NAMES = {"files",   "checked", "commented", "empty",
                                                         "program", "none",    "messages"};
constexpr std::string_view PRICE_NAME = "price";
constexpr std::string_view COMMIT_NAME = "commit";
constexpr std::string_view DATE_NAME = "date";

// The groups of a row: each syntax, then the whole, whose columns have no prefix.
struct Group {
    std::string_view prefix;
    const SyntaxTotals& totals;
};

std::array<Group, 3> groupsOf(const TreeTotals& totals, const SyntaxTotals& total) {
    return {Group{syntaxKey(SourceMode::CFamily), totals.cFamily},
            Group{syntaxKey(SourceMode::Assembler), totals.assembler}, Group{"", total}};
}

// The column names: c_files ... asm_files ... files ..., in the table as in CSV.
std::vector<std::string> columnNames(const ReportSettings& settings) {
    std::vector<std::string> names{std::string(COMMIT_NAME), std::string(DATE_NAME)};
    const TreeTotals none;
    for (const Group& group : groupsOf(none, none.total())) {
        const std::string prefix =
            group.prefix.empty() ? std::string() : std::string(group.prefix) + '_';
        for (const std::string_view name : COUNT_NAMES)
            names.push_back(prefix + std::string(name));
        if (settings.rateCents)
            names.push_back(prefix + std::string(PRICE_NAME));
    }
    return names;
}

std::vector<std::string> numbersOf(const SyntaxTotals& totals, const ReportSettings& settings) {
    const LineCounters& lines = totals.lines;
    std::vector<std::string> numbers{
        std::to_string(totals.files),         std::to_string(lines.checkedLines),
        std::to_string(lines.commentedLines), std::to_string(lines.emptyLines),
        std::to_string(lines.programLines),   std::to_string(linesInNoClass(lines)),
        std::to_string(totals.messages)};
    if (settings.rateCents)
        numbers.push_back(std::to_string(priceDollars(*settings.rateCents, lines.programLines)));
    return numbers;
}

std::vector<std::string> cellsOf(const CommitTotals& commit, const ReportSettings& settings) {
    std::vector<std::string> cells{commit.commit, commit.date};
    const SyntaxTotals total = commit.totals.total();
    for (const Group& group : groupsOf(commit.totals, total)) {
        for (std::string& number : numbersOf(group.totals, settings))
            cells.push_back(std::move(number));
    }
    return cells;
}

void writeText(const HistoryReport& report, const ReportSettings& settings, TextSink& out) {
    std::vector<TableRow> rows;
    rows.push_back({columnNames(settings), ""});
    // The commit and its date read from the left, as in git's own logs: all of them are as
    // wide as the first.
    if (!report.commits.empty()) {
        for (std::size_t column = 0; column < 2; ++column) {
            std::string& name = rows.front().cells[column];
            const std::size_t width = column == 0 ? report.commits.front().commit.size()
                                                  : report.commits.front().date.size();
            name.append(width > name.size() ? width - name.size() : 0, ' ');
        }
    }
    for (const CommitTotals& commit : report.commits)
        rows.push_back({cellsOf(commit, settings), ""});
    writeTable(rows, out);
}

void writeCsv(const HistoryReport& report, const ReportSettings& settings, TextSink& out) {
    std::string row;
    for (const std::string& name : columnNames(settings)) {
        row += row.empty() ? "" : ",";
        row += name;
    }
    row += CSV_ROW_END;
    out.write(row);
    for (const CommitTotals& commit : report.commits) {
        row.clear();
        for (const std::string& cell : cellsOf(commit, settings)) {
            row += row.empty() ? "" : ",";
            row += csvField(cell);
        }
        row += CSV_ROW_END;
        out.write(row);
    }
}

void writeJson(const HistoryReport& report, const ReportSettings& settings, TextSink& out) {
    out.write("{\"commits\":[");
    bool first = true;
    for (const CommitTotals& commit : report.commits) {
        JsonObject object;
        object.add("commit", commit.commit);
        object.add("date", commit.date);
        object.addObject("totals", totalsPerSyntax(commit.totals, settings));
        object.addObject("total", totalsObject(commit.totals.total(), settings));
        out.write(first ? "\n" : ",\n");
        out.write(object.text());
        first = false;
    }
    out.write("\n]");
    if (settings.rateCents) {
        out.write(",\n\"rate\":");
        out.write(std::to_string(*settings.rateCents));
    }
    out.write("}\n");
}

} // namespace

void writeHistoryReport(const HistoryReport& report, const ReportSettings& settings,
                        TextSink& out) {
    switch (settings.format) {
    case ReportFormat::Text:
        writeText(report, settings, out);
        return;
    case ReportFormat::Csv:
        writeCsv(report, settings, out);
        return;
    case ReportFormat::Json:
    case ReportFormat::Markdown: // refused by the command line until the tables are written for it
        writeJson(report, settings, out);
        return;
    case ReportFormat::Html:
        writeHistoryPage(report, settings, out);
        return;
    }
}

} // namespace zemlo
