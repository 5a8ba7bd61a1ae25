#include "driver/CommandLine.h"

#include "driver/RateText.h"

#include <array>

namespace zemlo {
namespace {

constexpr std::string_view ILLEGAL_OPTION = "Error: illegal option:";
constexpr std::string_view TOO_MANY_FILENAMES = "Error: too many filenames \n\n";
constexpr std::string_view NO_INPUT_FILE_GIVEN = "Error: no input file specifed\n\n";
constexpr std::string_view RATE_OUT_OF_RANGE = "Error: rate must be 1-999 cents per line!\n";
constexpr std::string_view USAGE = "Usage:  zemlo [-h]|[-c|-a] [-p] <input-file>\n"
                                   "        -h : help message\n"
                                   "\n";

constexpr std::int32_t MAX_RATE_CENTS = 999;

// The rate of a p option is read from exactly four characters, spaces where the argument
// gave fewer.
constexpr std::size_t RATE_TEXT_LENGTH = 4;
using RateText = std::array<char, RATE_TEXT_LENGTH>;
constexpr RateText BLANK_RATE_TEXT = {' ', ' ', ' ', ' '};

bool isOption(std::string_view argument) {
    return !argument.empty() && (argument[0] == '-' || argument[0] == '/');
}

// The characters after the option letter, up to a space and four at the most.
std::int32_t takeRate(std::string_view argument, RateText& rateText) {
    std::size_t taken = 0;
    for (std::size_t i = 2; i < argument.size() && taken < RATE_TEXT_LENGTH; ++i) {
        if (argument[i] == ' ')
            break;
        rateText[taken++] = argument[i];
    }
    return static_cast<std::int32_t>(taken);
}

void readPriceOption(std::string_view argument, RunSettings& settings, TextSink& output) {
    settings.priceRequested = true; // also when the rate is refused: the price is still shown
    RateText rateText = BLANK_RATE_TEXT;
    const std::int32_t taken = takeRate(argument, rateText);
    // One position past the rate, a space or the end of the text, can close the number.
    const std::int32_t rate =
        textToNumber({rateText.data(), rateText.size()}, taken + 1, 0, output);
    if (rate > MAX_RATE_CENTS)
        output.write(RATE_OUT_OF_RANGE);
    else if (rate > 0)
        settings.rateCents = rate;
}

// Returns false for an illegal option, which ends the examination of the arguments.
bool readOption(std::string_view argument, RunSettings& settings, Console& console) {
    const char letter = argument.size() > 1 ? argument[1] : '\0';
    switch (letter) {
    case 'h':
    case 'H':
    case '?':
        settings.usageRequested = true;
        return true;
    case 'c':
    case 'C':
        settings.mode = SourceMode::CFamily;
        console.output.write({&letter, 1}); // stands directly before whatever comes next
        return true;
    case 'a':
    case 'A':
        settings.mode = SourceMode::Assembler;
        return true;
    case 'p':
    case 'P':
        readPriceOption(argument, settings, console.output);
        return true;
    default:
        console.error.write(ILLEGAL_OPTION);
        console.error.write(argument);
        console.error.write("\n");
        return false;
    }
}

void readFileName(std::string_view argument, RunSettings& settings, Console& console) {
    if (settings.inputFileName == NO_INPUT_FILE) {
        settings.inputFileName = argument;
        return;
    }
    console.error.write(TOO_MANY_FILENAMES);
    settings.usageRequested = true;
}

} // namespace

RunSettings readCommandLine(std::span<const std::string_view> arguments, Console& console) {
    RunSettings settings;
    bool stopRequested = false;
    for (const std::string_view argument : arguments) {
        if (!isOption(argument)) {
            readFileName(argument, settings, console);
            continue;
        }
        if (!readOption(argument, settings, console)) {
            stopRequested = true;
            break;
        }
    }
    if (!settings.usageRequested && settings.inputFileName == NO_INPUT_FILE) {
        console.error.write(NO_INPUT_FILE_GIVEN);
        stopRequested = true;
    }
    if (stopRequested) {
        console.output.write("\n");
        settings.usageRequested = true;
    }
    return settings;
}

void writeUsage(TextSink& output) {
    output.write(USAGE);
}

} // namespace zemlo
