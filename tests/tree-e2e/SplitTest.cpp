// A tree spread over several runs, as over several machines: each run measures one share
// of a list of names, and the totals of the shares' JSON reports add up to those of one run.

#include "TreeTesting.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zemlo::e2e {
namespace {

using Json = nlohmann::json;

Json totalsOf(const CaseFolder& folder, const std::vector<std::string>& args) {
    const RunResult run = runProgram(TREE_BINARY, args, folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    const Json report = Json::parse(run.out);
    return {{"totals", report["totals"]}, {"total", report["total"]}};
}

// What jq's `reduce` over the shares' reports gives: every number added up.
Json summed(const Json& first, const Json& second) {
    if (first.is_number())
        return first.get<std::int64_t>() + second.get<std::int64_t>();
    Json sum = first;
    for (auto& [key, value] : sum.items())
        value = summed(value, second[key]);
    return sum;
}

TEST(TreeSplit, TwoHalvesOfAListSumToOneRun) {
    const CaseFolder folder;
    std::string firstHalf;
    std::string secondHalf;
    for (int n = 0; n < 40; ++n) {
        const std::string name = "src/f" + std::to_string(n) + (n % 4 ? ".c" : ".asm");
        folder.write(name, repeat(n % 4 ? "int x;\n// note\n\n" : "; c\nmov ax,1\n", n + 1));
        (n % 2 ? firstHalf : secondHalf) += name + "\n";
    }
    folder.write("first.txt", firstHalf);
    folder.write("second.txt", secondHalf);
    const Json whole = totalsOf(folder, {"--format=json", "src"});
    const Json first = totalsOf(folder, {"--format=json", "--files-from=first.txt"});
    const Json second = totalsOf(folder, {"--format=json", "--files-from=second.txt"});
    EXPECT_EQ(summed(first, second), whole);
    EXPECT_EQ(whole["total"]["files"], 40);
}

} // namespace
} // namespace zemlo::e2e
