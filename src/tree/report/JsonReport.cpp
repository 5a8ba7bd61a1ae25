#include "report/Summary.h"
#include "tree/report/Reports.h"

#include <nlohmann/json.hpp>

namespace zemlo {
namespace {

using Json = nlohmann::ordered_json;

// Each object is written by the library on a line of its own, so that a report of many
// files is never held in memory whole. Bytes of a name that are not UTF-8 become U+FFFD,
// as the library's replace mode has it.
std::string dumped(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void addCounts(Json& object, const LineCounters& lines, std::int64_t messages,
               const ReportSettings& settings) {
    object["checked"] = lines.checkedLines;
    object["commented"] = lines.commentedLines;
    object["empty"] = lines.emptyLines;
    object["program"] = lines.programLines;
    object["none"] = linesInNoClass(lines);
    object["messages"] = messages;
    if (settings.rateCents)
        object["price"] = priceDollars(*settings.rateCents, lines.programLines);
}

Json fileObject(const MeasuredFile& file, const ReportSettings& settings) {
    Json object;
    object["path"] = file.path;
    object["syntax"] = syntaxKey(file.mode);
    addCounts(object, file.counts.lines, file.counts.messages, settings);
    return object;
}

Json totalsObject(const SyntaxTotals& totals, const ReportSettings& settings) {
    Json object;
    object["files"] = totals.files;
    addCounts(object, totals.lines, totals.messages, settings);
    return object;
}

} // namespace

void writeJsonReport(const TreeReport& report, const ReportSettings& settings, TextSink& out) {
    out.write("{\"files\":[");
    bool first = true;
    for (const MeasuredFile& file : report.files) {
        out.write(first ? "\n" : ",\n");
        out.write(dumped(fileObject(file, settings)));
        first = false;
    }
    Json totals;
    totals[std::string(syntaxKey(SourceMode::CFamily))] =
        totalsObject(report.totals.cFamily, settings);
    totals[std::string(syntaxKey(SourceMode::Assembler))] =
        totalsObject(report.totals.assembler, settings);
    out.write("\n],\n\"totals\":");
    out.write(dumped(totals));
    out.write(",\n\"total\":");
    out.write(dumped(totalsObject(report.totals.total(), settings)));
    if (settings.rateCents) {
        out.write(",\n\"rate\":");
        out.write(dumped(Json(*settings.rateCents)));
    }
    out.write("}\n");
}

} // namespace zemlo
