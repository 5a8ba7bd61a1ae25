/*
 * Runs conditions such as commented>=30% through the two steps behind --require: readRequirement
 * turns the text into a Requirement or into a message that says why it is refused, and
 * checkRequirements measures accepted requirements against the totals of a tree. The first three
 * tests take both steps, so a wrong verdict there can come from the reading or from the measuring.
 * The last test looks at refusals alone and compares the whole message.
 */
#include "tree/report/Requirements.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo {
namespace {

// 200 C-family lines (40 commented) in 3 files and 100 assembler lines (50 commented,
// 2 messages) in 1; program lines 100 and 30.
TreeTotals sampleTotals() {
    TreeTotals totals;
    // Each group holds its file count, then the checked, commented, empty and program lines, then
    // the messages. The C lines add up, 40 + 60 + 100 = 200, while the assembler lines leave 100 -
    // 50 - 10 - 30 = 10 that are of no kind; these are the 10 that the none count must find.
    totals.cFamily = {3, {200, 40, 60, 100}, 0};
    totals.assembler = {1, {100, 50, 10, 30}, 2};
    return totals;
}

struct CheckCase {
    std::string condition;
    bool met;
    std::string shown;
};

TEST(CheckRequirements, EachComparisonAndPrefix) {
    const std::vector<CheckCase> cases = {
        {"commented>=30%", true, "30.00%"}, // 90 of 300
        {"commented>30%", false, "30.00%"},
        {"commented<30%", false, "30.00%"},
        {"commented<=30%", true, "30.00%"},
        {"commented==30%", true, "30.00%"},
        {"commented!=30%", false, "30.00%"},
        {"c.commented>=20%", true, "20.00%"},
        {"asm.commented>=50.5%", false, "50.00%"},
        {"asm.commented>=49.99%", true, "50.00%"},
        {"program<=130", true, "130"},
        {"program<130", false, "130"},
        {"c.files==3", true, "3"},
        {"files>4", false, "4"},
        {"messages==0", false, "2"},
        {"asm.messages!=0", true, "2"},
        {"c.messages==0", true, "0"},
        {"none>=10", true, "10"}, // 300 checked, 90 commented, 70 empty, 130 program
        {"empty>=23.33%", true, "23.33%"},
        {"empty>23.34%", false, "23.33%"},
        {"checked==300", true, "300"},
        {"price<=13", true, "13"}, // 130 lines at 10 cents
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.condition);
        // The true allows conditions on the price; with false the price<=13 case would be refused
        // before it could be checked.
        auto requirement = readRequirement(c.condition, true);
        // The streamed message is evaluated only when the assertion fails, so std::get never asks
        // an accepted requirement for its error text.
        ASSERT_TRUE(std::holds_alternative<Requirement>(requirement))
            << std::get<std::string>(requirement);
        const std::vector<Requirement> requirements = {std::get<Requirement>(requirement)};
        const std::vector<CheckOutcome> outcomes =
            checkRequirements(requirements, sampleTotals(), 10);
        ASSERT_EQ(outcomes.size(), 1U);
        EXPECT_EQ(outcomes[0].met, c.met);
        EXPECT_EQ(outcomes[0].shown, c.shown);
    }
}

// Without checked lines a share has nothing to be divided by and counts as 0%. So commented>=15%
// fails on an empty tree, while commented<=15% and asm.empty==0% hold.
TEST(CheckRequirements, AShareOfNoLinesIsNothing) {
    const std::vector<CheckCase> cases = {
        {"commented>=15%", false, "0.00%"},
        {"commented<=15%", true, "0.00%"},
        {"asm.empty==0%", true, "0.00%"},
        {"checked==0", true, "0"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.condition);
        // A condition that was refused makes std::get throw here, which fails the test without a
        // check of its own.
        const std::vector<Requirement> requirements = {
            std::get<Requirement>(readRequirement(c.condition, false))};
        const std::vector<CheckOutcome> outcomes =
            checkRequirements(requirements, TreeTotals{}, std::nullopt);
        EXPECT_EQ(outcomes[0].met, c.met);
        EXPECT_EQ(outcomes[0].shown, c.shown);
    }
}

TEST(CheckRequirements, SeveralConditionsEachWithItsOutcome) {
    std::vector<Requirement> requirements;
    for (const std::string condition : {"commented>=15%", "messages==0", "c.program<=200000"})
        requirements.push_back(std::get<Requirement>(readRequirement(condition, false)));
    // The sample totals give 90 / 300 = 30% commented, 2 messages and 100 C program lines, so only
    // the middle condition fails. That failure must not keep the third one from being checked.
    const std::vector<CheckOutcome> outcomes =
        checkRequirements(requirements, sampleTotals(), std::nullopt);
    ASSERT_EQ(outcomes.size(), 3U);
    EXPECT_TRUE(outcomes[0].met);
    EXPECT_FALSE(outcomes[1].met);
    EXPECT_TRUE(outcomes[2].met);
    // An outcome leads back to its requirement, which keeps the condition as it was written.
    EXPECT_EQ(outcomes[1].requirement->text, "messages==0");
}

// Count names and prefixes are matched exactly, so Commented and cpp. get the list of counts as
// their reason, not the malformed text.
TEST(ReadRequirement, MalformedConditionsAreRefusedWithTheirReason) {
    const std::string malformed =
        ": expected a count, a comparison and a number, such as commented>=15%";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"commented", malformed},
        {"commented=15", malformed},
        {"commented=>15", malformed},
        {">=15", malformed},
        {"commented>=", malformed},
        {"commented>=x", malformed},
        {"commented>=1.2.3", malformed},
        {"commented>=-1", malformed},
        {"commented>=15%%", malformed},
        {"cpp.commented>=1",
         ": the counts are files, checked, commented, empty, program, none, messages and price"},
        {"Commented>=1",
         ": the counts are files, checked, commented, empty, program, none, messages and price"},
        {"files>=10%", ": a share (%) is of lines, not of files or price"},
        {"price>=1", ": price needs --price"},
    };
    for (const auto& [condition, reason] : cases) {
        SCOPED_TRACE(condition);
        // The price is not asked for here, which is what makes price>=1 a refusal although its
        // form is right.
        auto requirement = readRequirement(condition, false);
        ASSERT_TRUE(std::holds_alternative<std::string>(requirement));
        EXPECT_EQ(std::get<std::string>(requirement), "--require=" + condition + reason);
    }
}

} // namespace
} // namespace zemlo
