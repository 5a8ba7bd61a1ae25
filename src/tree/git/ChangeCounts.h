#pragma once

#include "tree/report/ChangeReport.h"

#include <optional>
#include <string>
#include <string_view>

namespace zemlo::git {

// What changed between two versions of a file in one syntax: both are classified whole,
// and the lines that a line-level diff of the two (the library's, with no context) adds
// and removes are counted in their classes, the added ones in the new version, the removed
// ones in the old. Empty, with the library's reason, when the diff fails.
std::optional<LineChange> lineChange(std::string_view before, std::string_view after,
                                     SourceMode mode, std::string& failure);

// A file that only one version holds, or that both hold byte for byte.
LineChange addedFile(const BufferCounts& after);
LineChange removedFile(const BufferCounts& before);
LineChange unchangedFile(const BufferCounts& both);

} // namespace zemlo::git
