#pragma once

namespace zemlo {

// The comment syntax in force for a whole run.
enum class SourceMode {
    CFamily,   // "//" line comments, "/*" ... "*/" block comments
    Assembler, // ";" line comments, "comment" blocks with a delimiter of their own
};

} // namespace zemlo
