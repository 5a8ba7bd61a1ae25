#include "report/Summary.h"
#include "tree/report/ChangeFolders.h"
#include "tree/report/ChangeReport.h"
#include "tree/report/CsvField.h"

#include <string>

namespace zemlo {
namespace {

// A row per file and per total for each of the five measures; a total's path and change
// are empty, and its syntax is "c", "asm" or "total". With --by-dir, the folders' rows come
// first, three for each measure (c, asm, total), their change "folder".
constexpr std::string_view HEADER =
    "path,syntax,change,lines,files,checked,commented,empty,program,none,messages";
constexpr std::string_view PRICE_HEADER = ",price";
constexpr std::string_view TOTAL_KEY = "total";
constexpr std::string_view FOLDER_CHANGE = "folder";

void writeRows(std::string_view path, std::string_view syntax, std::string_view change,
               const ChangeTotals& totals, const ReportSettings& settings, TextSink& out) {
    for (const ChangeMeasure measure : EVERY_MEASURE) {
        const BufferCounts& counts = countsOf(totals.lines, measure);
        std::string row = csvField(path);
        row += ',';
        row += syntax;
        row += ',';
        row += change;
        row += ',';
        row += measureName(measure);
        appendCsvNumber(row, totals.filesIn(measure));
        appendCsvCounts(row, counts.lines, counts.messages);
        if (settings.rateCents)
            appendCsvNumber(row, priceDollars(*settings.rateCents, counts.lines.programLines));
        row += CSV_ROW_END;
        out.write(row);
    }
}

} // namespace

void writeChangeCsv(const ChangeReport& report, const ReportSettings& settings, TextSink& out) {
    std::string header(HEADER);
    if (settings.rateCents)
        header += PRICE_HEADER;
    header += CSV_ROW_END;
    out.write(header);
    for (const ChangeFolder& folder : changeFolders(report, settings)) {
        writeRows(folder.path, syntaxKey(SourceMode::CFamily), FOLDER_CHANGE, folder.cFamily,
                  settings, out);
        writeRows(folder.path, syntaxKey(SourceMode::Assembler), FOLDER_CHANGE, folder.assembler,
                  settings, out);
        writeRows(folder.path, TOTAL_KEY, FOLDER_CHANGE, folder.total(), settings, out);
    }
    for (const ChangedFile& file : report.files) {
        ChangeTotals one;
        one.add(file);
        writeRows(file.path, syntaxKey(file.mode), changeName(file.change), one, settings, out);
    }
    writeRows("", syntaxKey(SourceMode::CFamily), "", report.cFamily, settings, out);
    writeRows("", syntaxKey(SourceMode::Assembler), "", report.assembler, settings, out);
    writeRows("", TOTAL_KEY, "", report.total(), settings, out);
}

} // namespace zemlo
