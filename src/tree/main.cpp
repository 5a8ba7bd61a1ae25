#include "platform/AddressSpace.h"
#include "platform/StopSignals.h"
#include "platform/System.h"
#include "tree/TreeCommandLine.h"
#include "tree/TreeRun.h"
#if ZEMLO_WITH_GIT
#include "tree/git/GitMemory.h"
#endif

#include <CLI/CLI.hpp>
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#if defined(__MINGW32__)
// Arguments reach the tool as typed: "*" and "?" are not expanded into file names.
extern "C" {
int _dowildcard = 0;
}
#endif

namespace {

constexpr std::string_view OUT_OF_MEMORY = "zemlo-tree: out of memory\n";
constexpr int EXIT_OUT_OF_MEMORY = 1;

// Parses the arguments; the parser's exceptions end at this edge as a usage error.
int parseAndRun(int argc, char** argv) {
    using namespace zemlo;
    TreeArguments arguments;
    const std::unique_ptr<CLI::App> parser = describeArguments(arguments);
    std::vector<std::string> words = withEmptyOutputNameKept(
        withPriceRatesAttached(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc)));
    std::reverse(words.begin(), words.end()); // the order the parser takes them in
    try {
        parser->parse(words);
    } catch (const CLI::ParseError& error) {
        return reportUsageError(error.what());
    }
    if (arguments.help || arguments.version) {
        const std::string_view text = arguments.help ? TREE_HELP : TREE_VERSION;
        return system::writeAll(system::STANDARD_OUTPUT, text) ? EXIT_TREE_MEASURED
                                                               : EXIT_TREE_PROBLEMS;
    }
    auto checked = checkArguments(arguments, system::availableProcessors());
    if (const auto* reason = std::get_if<std::string>(&checked))
        return reportUsageError(*reason);
    return runTree(std::get<TreeCommand>(checked));
}

} // namespace

int main(int argc, char** argv) {
    zemlo::system::prepareStandardStreams();
    zemlo::system::fitThreadsIntoAddressSpace();
    zemlo::system::returnLargeBlocksWhenFreed();
    zemlo::system::stopOnlyBetweenWrites(); // before the workers start: they write logs
#if ZEMLO_WITH_GIT
    zemlo::git::endRunWhenGitRunsOutOfMemory(OUT_OF_MEMORY, EXIT_OUT_OF_MEMORY);
#endif
    try {
        return parseAndRun(argc, argv);
    } catch (const std::bad_alloc&) {
        static_cast<void>(zemlo::system::writeAll(zemlo::system::STANDARD_ERROR, OUT_OF_MEMORY));
        return EXIT_OUT_OF_MEMORY;
    }
}
