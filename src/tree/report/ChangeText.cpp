/*
 * Writes a change as two tables, as plain text or as Markdown; the two differ only in the
 * TableStyle passed down. The rows' names and totals are gathered once, folders first, then files,
 * then the totals per syntax and in all, and both tables walk that same list. The first table
 * gives one row per name with the files by change, the second gives five rows per name, one for
 * each measure. Cells are matched to headers by position alone.
 */
#include "report/Summary.h"
#include "tree/report/ChangeFolders.h"
#include "tree/report/ChangeReport.h"
#include "tree/report/TableText.h"

#include <string>
#include <vector>

namespace zemlo {
namespace {

constexpr std::string_view C_FAMILY_NAME = "C family";
constexpr std::string_view ASSEMBLER_NAME = "assembler";
constexpr std::string_view TOTAL_NAME = "total";
constexpr std::string_view NAME_HEADER = "name";
constexpr std::string_view LINES_HEADER = "lines";
constexpr std::string_view PRICE_HEADER = "price";
// The order is that of the cells built in writeLinesTable; a header added or moved here needs the
// same done there.
const std::vector<std::string> COUNT_HEADERS = {"files",   "checked", "commented", "empty",
                                                "program", "none",    "messages"};

// What a row is made from, holding its own copies of the totals and the name, so it doesn't depend
// on the folders or files it was taken from. The depth stays 0 except for folders.
struct Named {
    ChangeTotals totals;
    std::string name;
    std::size_t depth = 0;
};

// The files and the totals that the report has rows for, in their order.
std::vector<Named> namedTotals(const ChangeReport& report, const ReportSettings& settings) {
    std::vector<Named> named;
    // The returned vector lives until the loop ends and is used for nothing else, so the paths can
    // be moved out of it. Without byDirDepth it is empty and no folder rows appear.
    for (ChangeFolder& folder : changeFolders(report, settings))
        named.push_back({folder.total(), std::move(folder.path), folder.depth});
    // Files are listed only on request; the totals below come from the report and count them
    // either way.
    if (settings.byFile) {
        for (const ChangedFile& file : report.files) {
            ChangeTotals one;
            one.add(file);
            named.push_back({one, file.path});
        }
    }
    named.push_back({report.cFamily, std::string(C_FAMILY_NAME)});
    named.push_back({report.assembler, std::string(ASSEMBLER_NAME)});
    named.push_back({report.total(), std::string(TOTAL_NAME)});
    return named;
}

// How many files were added, removed, modified and left as they were.
void writeFilesTable(const std::vector<Named>& named, TableStyle style, TextSink& out) {
    std::vector<TableRow> rows;
    TableRow header{{}, std::string(NAME_HEADER)};
    // Header and rows both run through EVERY_CHANGE, which keeps the columns aligned.
    for (const FileChange change : EVERY_CHANGE)
        header.cells.emplace_back(changeName(change));
    rows.push_back(std::move(header));
    for (const Named& one : named) {
        TableRow row{{}, one.name, one.depth};
        for (const FileChange change : EVERY_CHANGE)
            row.cells.push_back(std::to_string(one.totals.filesOf(change)));
        rows.push_back(std::move(row));
    }
    writeTable(rows, out, style);
}

// The lines of each class before and after, and those added, removed and kept.
void writeLinesTable(const std::vector<Named>& named, const ReportSettings& settings,
                     TableStyle style, TextSink& out) {
    std::vector<TableRow> rows;
    TableRow header{COUNT_HEADERS, std::string(NAME_HEADER)};
    // The price comes after the counts and before the measure's name, which stands last under
    // "lines". The rows below push their cells in this same order.
    if (settings.rateCents)
        header.cells.emplace_back(PRICE_HEADER);
    header.cells.emplace_back(LINES_HEADER);
    rows.push_back(std::move(header));
    for (const Named& one : named) {
        // Each name is repeated on five rows. With two files listed and no folders there are five
        // names, so 25 rows below the header.
        for (const ChangeMeasure measure : EVERY_MEASURE) {
            const BufferCounts& counts = countsOf(one.totals.lines, measure);
            const LineCounters& lines = counts.lines;
            TableRow row{{std::to_string(one.totals.filesIn(measure)),
                          std::to_string(lines.checkedLines), std::to_string(lines.commentedLines),
                          std::to_string(lines.emptyLines), std::to_string(lines.programLines),
                          std::to_string(linesInNoClass(lines)), std::to_string(counts.messages)},
                         one.name,
                         one.depth};
            // The price is worked out from program lines only, for each measure separately, so the
            // "added" row prices just the added program lines.
            if (settings.rateCents) {
                std::string price = "$"; // appended: gcc 12 warns wrongly of "$" + string
                price += std::to_string(priceDollars(*settings.rateCents, lines.programLines));
                row.cells.push_back(std::move(price));
            }
            row.cells.emplace_back(measureName(measure));
            rows.push_back(std::move(row));
        }
    }
    writeTable(rows, out, style);
}

void writeTables(const ChangeReport& report, const ReportSettings& settings, TableStyle style,
                 TextSink& out) {
    // Built once for both tables, so they list the same names in the same order.
    const std::vector<Named> named = namedTotals(report, settings);
    writeFilesTable(named, style, out);
    out.write("\n");
    writeLinesTable(named, settings, style, out);
}

} // namespace

void writeChangeText(const ChangeReport& report, const ReportSettings& settings, TextSink& out) {
    writeTables(report, settings, TableStyle::Text, out);
}

void writeChangeMarkdown(const ChangeReport& report, const ReportSettings& settings,
                         TextSink& out) {
    writeTables(report, settings, TableStyle::Markdown, out);
}

} // namespace zemlo
