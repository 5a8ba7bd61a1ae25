#include "tree/report/ChangeFolders.h"
#include "tree/report/ChangeReport.h"
#include "tree/report/JsonCounts.h"

namespace zemlo {
namespace {

constexpr std::string_view TOTAL_KEY = "total";

ReportJson measureObject(const ChangeTotals& totals, ChangeMeasure measure,
                         const ReportSettings& settings, bool withFiles) {
    const BufferCounts& counts = countsOf(totals.lines, measure);
    return jsonCounts(withFiles ? std::optional(totals.filesIn(measure)) : std::nullopt,
                      counts.lines, counts.messages, settings);
}

ReportJson fileObject(const ChangedFile& file, const ReportSettings& settings) {
    ChangeTotals one;
    one.add(file);
    ReportJson object;
    object["path"] = file.path;
    object["syntax"] = syntaxKey(file.mode);
    object["change"] = changeName(file.change);
    for (const ChangeMeasure measure : EVERY_MEASURE)
        object[std::string(measureName(measure))] = measureObject(one, measure, settings, false);
    return object;
}

// The totals of one measure: per syntax, and in all, as the tree's report has them.
ReportJson measureTotals(const ChangeTotals& cFamily, const ChangeTotals& assembler,
                         ChangeMeasure measure, const ReportSettings& settings) {
    ReportJson object;
    object["totals"][std::string(syntaxKey(SourceMode::CFamily))] =
        measureObject(cFamily, measure, settings, true);
    object["totals"][std::string(syntaxKey(SourceMode::Assembler))] =
        measureObject(assembler, measure, settings, true);
    ChangeTotals total = cFamily;
    total += assembler;
    object["total"] = measureObject(total, measure, settings, true);
    return object;
}

ReportJson changesObject(const ChangeTotals& totals) {
    ReportJson object;
    for (const FileChange change : EVERY_CHANGE)
        object[std::string(changeName(change))] = totals.filesOf(change);
    return object;
}

// With --by-dir, a folder's object: its path and depth, and the five measures and the
// changes of files, as the whole change has them.
void writeFolders(const ChangeReport& report, const ReportSettings& settings, TextSink& out) {
    out.write(",\n\"folders\":[");
    bool first = true;
    for (const ChangeFolder& folder : changeFolders(report, settings)) {
        ReportJson object;
        object["path"] = folder.path;
        object["depth"] = folder.depth;
        for (const ChangeMeasure measure : EVERY_MEASURE)
            object[std::string(measureName(measure))] =
                measureTotals(folder.cFamily, folder.assembler, measure, settings);
        object["changes"] = changesObject(folder.total());
        out.write(first ? "\n" : ",\n");
        out.write(jsonText(object));
        first = false;
    }
    out.write("\n]");
}

} // namespace

void writeChangeJson(const ChangeReport& report, const ReportSettings& settings, TextSink& out) {
    out.write("{\"files\":[");
    bool first = true;
    for (const ChangedFile& file : report.files) {
        out.write(first ? "\n" : ",\n");
        out.write(jsonText(fileObject(file, settings)));
        first = false;
    }
    out.write("\n]");
    if (settings.byDirDepth)
        writeFolders(report, settings, out);
    const ChangeTotals total = report.total();
    for (const ChangeMeasure measure : EVERY_MEASURE) {
        out.write(",\n\"");
        out.write(measureName(measure));
        out.write("\":");
        out.write(jsonText(measureTotals(report.cFamily, report.assembler, measure, settings)));
    }
    ReportJson changes;
    changes[std::string(syntaxKey(SourceMode::CFamily))] = changesObject(report.cFamily);
    changes[std::string(syntaxKey(SourceMode::Assembler))] = changesObject(report.assembler);
    changes[std::string(TOTAL_KEY)] = changesObject(total);
    out.write(",\n\"changes\":");
    out.write(jsonText(changes));
    if (settings.rateCents) {
        out.write(",\n\"rate\":");
        out.write(jsonText(ReportJson(*settings.rateCents)));
    }
    out.write("}\n");
}

} // namespace zemlo
