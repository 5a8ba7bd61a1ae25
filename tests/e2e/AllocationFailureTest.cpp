// zemlo's runs in which one allocation fails, each allocation of a run in turn: every such
// run ends in "out of memory" with status 1, or completes with the very bytes of a run that
// had all the memory it asked for.

#include "AllocationSweep.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zemlo::e2e {
namespace {

// One input, with the options before it; its log is named after it.
SweepCase zemloCase(std::string name, std::string inputName, std::function<std::string()> input,
                    std::vector<std::string> options = {}) {
    const std::string logName = std::filesystem::path(inputName).replace_extension(".log");
    options.push_back(inputName);
    return {.name = std::move(name),
            .files =
                [inputName, input] {
                    return std::vector<File>{{inputName, input()}};
                },
            .args = std::move(options),
            .logs = {logName}};
}

const SweepCase CASES[] = {
    zemloCase("SmallCFamily", "small.c", [] { return cFamilyLines(); }, {"-p25"}),
    zemloCase("LargeCFamily", "large.c",
              [] { return repeatedUpTo(LARGE_INPUT_SIZE, cFamilyLines()); }),
    zemloCase("SmallAssembler", "small.asm", [] { return assemblerLines(); }, {"-p25"}),
    zemloCase("LargeAssembler", "large.asm",
              [] { return repeatedUpTo(LARGE_INPUT_SIZE, assemblerLines()); }),
};

class AllocationFailure : public testing::TestWithParam<SweepCase> {};

TEST_P(AllocationFailure, EndsInOutOfMemoryOrACompleteRun) {
    sweepFailingAllocations(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sweep, AllocationFailure, testing::ValuesIn(CASES),
                         [](const auto& row) { return row.param.name; });

} // namespace
} // namespace zemlo::e2e
