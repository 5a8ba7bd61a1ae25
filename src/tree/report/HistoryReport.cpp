#include "tree/report/HistoryReport.h"

#include "report/Summary.h"
#include "tree/report/CsvField.h"
#include "tree/report/HtmlPage.h"
#include "tree/report/JsonObject.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

namespace zemlo {
namespace {

// A history is written into one text and handed on in one go: its rows are many, and each
// is a few dozen numbers, which a cell or an object of their own each would cost more than
// writing them.

constexpr std::array<std::string_view, 7> COUNT_NAMES = {"files",   "checked", "commented", "empty",
                                                         "program", "none",    "messages"};
constexpr std::string_view PRICE_NAME = "price";
constexpr std::string_view COMMIT_NAME = "commit";
constexpr std::string_view DATE_NAME = "date";
constexpr std::string_view TABLE_GAP = "  ";
// About the bytes of a row in any format, for the room made at once.
constexpr std::size_t ROW_BYTES = 256;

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

// The numbers of a group, in the order of its columns.
std::size_t numbersOf(const SyntaxTotals& totals, const ReportSettings& settings,
                      std::array<std::int64_t, COUNT_NAMES.size() + 1>& numbers) {
    const LineCounters& lines = totals.lines;
    numbers = {totals.files,       lines.checkedLines,    lines.commentedLines, lines.emptyLines,
               lines.programLines, linesInNoClass(lines), totals.messages,      0};
    if (!settings.rateCents)
        return COUNT_NAMES.size();
    numbers.back() = priceDollars(*settings.rateCents, lines.programLines);
    return numbers.size();
}

// Every number of a row after its commit and date, one after another.
void rowNumbers(const CommitTotals& commit, const ReportSettings& settings,
                std::vector<std::int64_t>& row) {
    row.clear();
    std::array<std::int64_t, COUNT_NAMES.size() + 1> numbers{};
    const SyntaxTotals total = commit.totals.total(); // which the groups refer to
    for (const Group& group : groupsOf(commit.totals, total)) {
        const std::size_t count = numbersOf(group.totals, settings, numbers);
        row.insert(row.end(), numbers.begin(),
                   numbers.begin() + static_cast<std::ptrdiff_t>(count));
    }
}

// A number's digits, in room of its own: a 64-bit number has at most 20 and a sign.
struct Digits {
    std::array<char, 24> text;
    std::size_t size;
    std::string_view view() const { return {text.data(), size}; }
};

Digits digitsOf(std::int64_t number) {
    Digits digits{};
    const auto [end, error] =
        std::to_chars(digits.text.data(), digits.text.data() + digits.text.size(), number);
    static_cast<void>(error); // deliberately unchecked: the room fits every 64-bit number
    digits.size = static_cast<std::size_t>(end - digits.text.data());
    return digits;
}

void writeText(const HistoryReport& report, const ReportSettings& settings, TextSink& out) {
    std::vector<std::string> header = columnNames(settings);
    // The commit and its date read from the left, as in git's own logs: all of them are as
    // wide as the first.
    if (!report.commits.empty()) {
        header[0].append(std::max(report.commits.front().commit.size(), header[0].size()) -
                             header[0].size(),
                         ' ');
        header[1].append(
            std::max(report.commits.front().date.size(), header[1].size()) - header[1].size(), ' ');
    }
    std::vector<std::size_t> widths;
    for (const std::string& name : header)
        widths.push_back(name.size());
    std::vector<std::int64_t> numbers;
    std::vector<std::int64_t> row;
    for (const CommitTotals& commit : report.commits) {
        widths[0] = std::max(widths[0], commit.commit.size());
        widths[1] = std::max(widths[1], commit.date.size());
        rowNumbers(commit, settings, row);
        for (std::size_t column = 0; column < row.size(); ++column)
            widths[column + 2] = std::max(widths[column + 2], digitsOf(row[column]).size);
        numbers.insert(numbers.end(), row.begin(), row.end());
    }
    std::string text;
    text.reserve((report.commits.size() + 1) * ROW_BYTES);
    // Right-aligned in its column, the columns two blanks apart.
    const auto appendCell = [&](std::size_t column, std::string_view cell) {
        if (column != 0)
            text += TABLE_GAP;
        text.append(widths[column] - cell.size(), ' ');
        text += cell;
    };
    for (std::size_t column = 0; column < header.size(); ++column)
        appendCell(column, header[column]);
    text += '\n';
    const std::size_t columns = header.size() - 2;
    for (std::size_t n = 0; n < report.commits.size(); ++n) {
        appendCell(0, report.commits[n].commit);
        appendCell(1, report.commits[n].date);
        for (std::size_t column = 0; column < columns; ++column)
            appendCell(column + 2, digitsOf(numbers[n * columns + column]).view());
        text += '\n';
    }
    out.write(text);
}

// A field as CSV writes it; one without a byte to quote, as ids and dates are, as it is.
void appendCsvField(std::string& text, std::string_view field) {
    const bool plain = std::none_of(field.begin(), field.end(), [](char c) {
        return c == ',' || c == '"' || c == '\r' || c == '\n';
    });
    if (plain)
        text += field;
    else
        text += csvField(field);
}

void writeCsv(const HistoryReport& report, const ReportSettings& settings, TextSink& out) {
    std::string text;
    text.reserve((report.commits.size() + 1) * ROW_BYTES);
    for (const std::string& name : columnNames(settings)) {
        text += text.empty() ? "" : ",";
        text += name;
    }
    text += CSV_ROW_END;
    std::vector<std::int64_t> row;
    for (const CommitTotals& commit : report.commits) {
        appendCsvField(text, commit.commit);
        text += ',';
        appendCsvField(text, commit.date);
        rowNumbers(commit, settings, row);
        for (const std::int64_t number : row) {
            text += ',';
            text += digitsOf(number).view();
        }
        text += CSV_ROW_END;
    }
    out.write(text);
}

// A text as a JSON string; one of plain printable ASCII, as ids and dates are, as it is.
void appendJsonString(std::string& text, std::string_view value) {
    const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
        return c >= ' ' && c <= '~' && c != '"' && c != '\\';
    });
    if (!plain) {
        text += jsonString(value);
        return;
    }
    text += '"';
    text += value;
    text += '"';
}

// The fields of a group as the tree's report writes them: files first, price last.
void appendJsonTotals(std::string& text, const SyntaxTotals& totals,
                      const ReportSettings& settings) {
    std::array<std::int64_t, COUNT_NAMES.size() + 1> numbers{};
    const std::size_t count = numbersOf(totals, settings, numbers);
    for (std::size_t n = 0; n < count; ++n) {
        text += n == 0 ? "{\"" : ",\"";
        text += n < COUNT_NAMES.size() ? COUNT_NAMES[n] : PRICE_NAME;
        text += "\":";
        text += digitsOf(numbers[n]).view();
    }
    text += '}';
}

void writeJson(const HistoryReport& report, const ReportSettings& settings, TextSink& out) {
    std::string text;
    text.reserve((report.commits.size() + 1) * ROW_BYTES * 2);
    text += "{\"commits\":[";
    bool first = true;
    for (const CommitTotals& commit : report.commits) {
        text += first ? "\n" : ",\n";
        first = false;
        text += "{\"commit\":";
        appendJsonString(text, commit.commit);
        text += ",\"date\":";
        appendJsonString(text, commit.date);
        text += ",\"totals\":{\"";
        text += syntaxKey(SourceMode::CFamily);
        text += "\":";
        appendJsonTotals(text, commit.totals.cFamily, settings);
        text += ",\"";
        text += syntaxKey(SourceMode::Assembler);
        text += "\":";
        appendJsonTotals(text, commit.totals.assembler, settings);
        text += "},\"total\":";
        appendJsonTotals(text, commit.totals.total(), settings);
        text += '}';
    }
    text += "\n]";
    if (settings.rateCents) {
        text += ",\n\"rate\":";
        text += digitsOf(*settings.rateCents).view();
    }
    text += "}\n";
    out.write(text);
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
