#pragma once

// What the end-to-end tests of zemlo-tree share: the binaries, and small sources whose
// counts are plain to see.

#include "Harness.h"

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

inline void checkTreeCases(const std::vector<Case>& cases) {
    for (const Case& c : cases)
        checkCase(treeCase(c));
}

} // namespace zemlo::e2e
