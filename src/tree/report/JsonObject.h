#pragma once

#include "report/Summary.h"
#include "tree/measure/TreeTotals.h"
#include "tree/report/Reports.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace zemlo {

// A text as a JSON string: the library escapes it, and bytes that are not UTF-8 become
// U+FFFD, as its replace mode has it.
inline std::string jsonString(std::string_view text) {
    return nlohmann::json(std::string(text))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One object, written field by field in the order added, without spaces, as the JSON library
// writes one, so that a report of many files is never held in memory whole. Only strings go
// through the library. None of its objects or arrays is ever held: destroying a full one
// allocates, and ends the process when memory runs out.
class JsonObject {
public:
    void add(std::string_view key, std::int64_t number) {
        addKey(key);
        text_ += std::to_string(number);
    }
    void add(std::string_view key, std::string_view text) {
        addKey(key);
        text_ += jsonString(text);
    }
    // A value already written as JSON: an object, a list, a number or a literal.
    void addObject(std::string_view key, const std::string& object) {
        addKey(key);
        text_ += object;
    }
    std::string text() const { return text_ + '}'; }

private:
    void addKey(std::string_view key) {
        text_ += text_.size() == 1 ? "\"" : ",\"";
        text_ += key;
        text_ += "\":";
    }

    std::string text_ = "{";
};

// The report's count fields, price last when asked for.
inline void addCounts(JsonObject& object, const LineCounters& lines, std::int64_t messages,
                      const ReportSettings& settings) {
    object.add("checked", lines.checkedLines);
    object.add("commented", lines.commentedLines);
    object.add("empty", lines.emptyLines);
    object.add("program", lines.programLines);
    object.add("none", linesInNoClass(lines));
    object.add("messages", messages);
    if (settings.rateCents)
        object.add("price", priceDollars(*settings.rateCents, lines.programLines));
}

// The count fields as an object of their own, files first when they are counted.
inline std::string countsObject(std::optional<std::int64_t> files, const LineCounters& lines,
                                std::int64_t messages, const ReportSettings& settings) {
    JsonObject object;
    if (files)
        object.add("files", *files);
    addCounts(object, lines, messages, settings);
    return object.text();
}

inline std::string totalsObject(const SyntaxTotals& totals, const ReportSettings& settings) {
    return countsObject(totals.files, totals.lines, totals.messages, settings);
}

// The totals of each syntax, keyed by its name.
inline std::string totalsPerSyntax(const TreeTotals& totals, const ReportSettings& settings) {
    JsonObject object;
    object.addObject(syntaxKey(SourceMode::CFamily), totalsObject(totals.cFamily, settings));
    object.addObject(syntaxKey(SourceMode::Assembler), totalsObject(totals.assembler, settings));
    return object.text();
}

} // namespace zemlo
