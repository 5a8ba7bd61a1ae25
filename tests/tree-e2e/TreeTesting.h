#pragma once

// What the end-to-end tests of zemlo-tree share: the binaries, and small sources whose
// counts are plain to see.

#include "Harness.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zemlo::e2e {

inline const std::string TREE_BINARY = ZEMLO_TREE_BINARY;

// One program line in either syntax.
inline const std::string C_LINE = "int x;\n";
inline const std::string ASM_LINE = "mov ax,1\n";

// The CSV row of a file holding one of those lines.
inline std::string oneLineRow(const std::string& quotedPath, const std::string& syntax) {
    return quotedPath + "," + syntax + ",1,0,0,1,0,0\r\n";
}

inline const std::string CSV_HEADER =
    "path,syntax,checked,commented,empty,program,none,messages\r\n";

inline const std::string TEXT_HEADER =
    "files  checked  commented  empty  program  none  messages  name\n";

// A case that runs zemlo-tree.
inline Case treeCase(Case c) {
    c.program = TREE_BINARY;
    return c;
}

// The counts in zemlo's summary, and the lines of its standard error.
inline nlohmann::json zemloCounts(const RunResult& run) {
    // The digits directly before the text: a trace or the "c" of -c may stand before them.
    const auto count = [&](std::string_view ending) -> std::int64_t {
        const std::size_t at = run.out.rfind(ending);
        if (at == std::string::npos)
            return -1;
        std::size_t start = at;
        while (start > 0 && run.out[start - 1] >= '0' && run.out[start - 1] <= '9')
            --start;
        return start == at ? -1 : std::stoll(run.out.substr(start, at - start));
    };
    const std::int64_t checked = count(" lines are checked\r\n");
    const std::int64_t commented = count(" lines are commented\r\n");
    const std::int64_t empty = count(" lines are empty\r\n");
    const std::int64_t program = count(" are program lines \r\n");
    return {{"checked", checked},
            {"commented", commented},
            {"empty", empty},
            {"program", program},
            {"none", checked - commented - empty - program},
            {"messages", std::count(run.err.begin(), run.err.end(), '\n')}};
}

inline void checkTreeCases(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        checkCase(treeCase(c));
}

} // namespace zemlo::e2e
