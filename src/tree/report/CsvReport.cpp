#include "report/Summary.h"
#include "tree/report/Reports.h"

#include <string>

namespace zemlo {
namespace {

// Rows end in CR LF, and a field holding a comma, a quote or a line break is quoted with
// its quotes doubled, so that every file name reads back as it was.
constexpr std::string_view ROW_END = "\r\n";
constexpr std::string_view HEADER = "path,syntax,checked,commented,empty,program,none,messages";
constexpr std::string_view PRICE_HEADER = ",price";

std::string quotedField(std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(field);
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

void appendNumber(std::string& row, std::int64_t number) {
    row += ',';
    row += std::to_string(number);
}

} // namespace

void writeCsvReport(const TreeReport& report, const ReportSettings& settings, TextSink& out) {
    std::string row(HEADER);
    if (settings.rateCents)
        row += PRICE_HEADER;
    row += ROW_END;
    out.write(row);
    for (const MeasuredFile& file : report.files) {
        const LineCounters& lines = file.counts.lines;
        row = quotedField(file.path);
        row += ',';
        row += syntaxKey(file.mode);
        appendNumber(row, lines.checkedLines);
        appendNumber(row, lines.commentedLines);
        appendNumber(row, lines.emptyLines);
        appendNumber(row, lines.programLines);
        appendNumber(row, linesInNoClass(lines));
        appendNumber(row, file.counts.messages);
        if (settings.rateCents)
            appendNumber(row, priceDollars(*settings.rateCents, lines.programLines));
        row += ROW_END;
        out.write(row);
    }
}

} // namespace zemlo
