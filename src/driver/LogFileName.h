#pragma once

#include "common/SourceMode.h"

#include <optional>
#include <string>
#include <string_view>

namespace zemlo {

// The log that sits beside the input: the first "." of the name's last path component (not
// looked for at the component's first character) keeps the name up to it, the three
// characters after it give way to "log" (prog.c, prog.cpp -> prog.log; prog.html ->
// prog.llog). A name without such a dot, or one that would log into itself (notes.log),
// gets ".log" appended.
std::string logFileNameFor(std::string_view inputFileName);

// The comment syntax that the input's extension (all after that dot) selects: asm and inc
// give Assembler; c, h and cpp give CFamily; anything else, none. Case-sensitive.
std::optional<SourceMode> modeFromExtension(std::string_view inputFileName);

} // namespace zemlo
