/*
 * Writes the tree's report as CSV in one of two shapes. Without byDirDepth there is one row per
 * file, in the order of fileOrder; with it, file and folder rows are mixed in tree order and carry
 * a kind, a depth and a file count. Rows are put together field by field in the order of their
 * header, so a column must be changed in both places. The price column is appended last in both
 * shapes, and only with a rate.
 */
#include "report/Summary.h"
#include "tree/report/CsvField.h"
#include "tree/report/FolderTree.h"
#include "tree/report/Reports.h"

#include <string>

namespace zemlo {
namespace {

// Rows end in CR LF, and a field holding a comma, a quote or a line break is quoted with
// its quotes doubled, so that every file name reads back as it was.
constexpr std::string_view HEADER = "path,syntax,checked,commented,empty,program,none,messages";
// With folder rows: a row for each file and three for each folder (its C family, its
// assembler, its total), in tree order.
constexpr std::string_view TREE_HEADER =
    "kind,path,depth,syntax,files,checked,commented,empty,program,none,messages";
constexpr std::string_view PRICE_HEADER = ",price";
// The kinds carry their own comma, so the path follows directly.
constexpr std::string_view FILE_KIND = "file,";
constexpr std::string_view FOLDER_KIND = "folder,";
constexpr std::string_view TOTAL_KEY = "total";

// Tests the same setting as writeHeader, so that the header has a price column exactly when the
// rows do. It must be the last field before the row's end.
void appendPrice(std::string& row, const LineCounters& lines, const ReportSettings& settings) {
    if (settings.rateCents)
        appendCsvNumber(row, priceDollars(*settings.rateCents, lines.programLines));
}

void writeHeader(std::string_view header, const ReportSettings& settings, TextSink& out) {
    std::string row(header);
    if (settings.rateCents)
        row += PRICE_HEADER;
    row += CSV_ROW_END;
    out.write(row);
}

// A row for the shape without folders; its fields follow HEADER, which has no kind, depth or
// files.
std::string fileRow(const MeasuredFile& file, const ReportSettings& settings) {
    std::string row = csvField(file.path);
    row += ',';
    row += syntaxKey(file.mode);
    appendCsvCounts(row, file.counts.lines, file.counts.messages);
    appendPrice(row, file.counts.lines, settings);
    row += CSV_ROW_END;
    return row;
}

// One of a folder's three rows. The caller picks the totals and the matching syntax key, as
// nothing here ties one to the other.
std::string folderRow(const FolderRow& folder, const SyntaxTotals& totals, std::string_view syntax,
                      const ReportSettings& settings) {
    std::string row(FOLDER_KIND);
    row += csvField(folder.path);
    appendCsvNumber(row, static_cast<std::int64_t>(folder.depth));
    row += ',';
    row += syntax;
    appendCsvNumber(row, totals.files);
    appendCsvCounts(row, totals.lines, totals.messages);
    appendPrice(row, totals.lines, settings);
    row += CSV_ROW_END;
    return row;
}

void writeTreeRows(const TreeReport& report, const ReportSettings& settings, TextSink& out) {
    writeHeader(TREE_HEADER, settings, out);
    // The entries of treeOrder point into this tree and into the report, so the tree is kept in a
    // variable that outlives the loop.
    const FolderTree folders = folderTree(report, settings);
    for (const TreeEntry& entry : treeOrder(folders, report, true)) {
        // An entry has either a file or a folder set; the other pointer is null.
        if (entry.file != nullptr) {
            std::string row(FILE_KIND);
            row += csvField(entry.file->path);
            appendCsvNumber(row, static_cast<std::int64_t>(entry.depth));
            row += ',';
            row += syntaxKey(entry.file->mode);
            // A file counts as one in the files column, so that its row has as many fields as a
            // folder's.
            appendCsvNumber(row, 1);
            appendCsvCounts(row, entry.file->counts.lines, entry.file->counts.messages);
            appendPrice(row, entry.file->counts.lines, settings);
            row += CSV_ROW_END;
            out.write(row);
            continue;
        }
        // A folder's totals already include the folders and files below it, also those that
        // settings.top cut from the rows. Adding up the rows of a whole column would count lines
        // more than once.
        const TreeTotals& totals = entry.folder->totals;
        out.write(
            folderRow(*entry.folder, totals.cFamily, syntaxKey(SourceMode::CFamily), settings));
        out.write(
            folderRow(*entry.folder, totals.assembler, syntaxKey(SourceMode::Assembler), settings));
        out.write(folderRow(*entry.folder, totals.total(), TOTAL_KEY, settings));
    }
}

} // namespace

void writeCsvReport(const TreeReport& report, const ReportSettings& settings, TextSink& out) {
    if (settings.byDirDepth) {
        writeTreeRows(report, settings, out);
        return;
    }
    writeHeader(HEADER, settings, out);
    // fileOrder gives indexes into report.files, already sorted and cut.
    for (const std::size_t file : fileOrder(report, settings))
        out.write(fileRow(report.files[file], settings));
}

} // namespace zemlo
