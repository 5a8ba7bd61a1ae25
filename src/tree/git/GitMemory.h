#pragma once

#include <string_view>

namespace zemlo::git {

// libgit2 takes its memory through this tool from here on: an allocation that fails ends the
// run with `outOfMemory` on standard error and `status`, as a failed allocation of the
// tool's own does. The library cannot be trusted to survive one: some of its paths, its
// start among them, use what they asked for unchecked. Called once, before any thread.
void endRunWhenGitRunsOutOfMemory(std::string_view outOfMemory, int status);

} // namespace zemlo::git
