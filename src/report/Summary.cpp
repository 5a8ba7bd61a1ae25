/*
 * Formats the closing totals of a run and sends them to two sinks, console and log, whose wording
 * differs slightly in places. The four counts are always written; rate and price follow only on
 * request, the price being worked out from the rate and the program line count alone. Nothing is
 * kept between calls.
 */
#include "report/Summary.h"

#include "common/LineBuilder.h"

namespace zemlo {
namespace {

constexpr std::string_view LOG_SEPARATOR = "-------------------------";
constexpr std::string_view COMMENTED_TEXT = " lines are commented";
constexpr std::string_view EMPTY_TEXT = " lines are empty";
// Ends in a space that the log's text lacks, so the two can't share one constant.
constexpr std::string_view CONSOLE_PROGRAM_TEXT = " are program lines ";
constexpr std::string_view LOG_PROGRAM_TEXT = " are program lines";
constexpr std::string_view CHECKED_TEXT = " lines are checked";
constexpr std::string_view RATE_START = "Rate ";
// No leading space, unlike the log's: a rate of 15 reads "Rate 15cents" here and "Rate 15 cents"
// there.
constexpr std::string_view CONSOLE_RATE_END = "cents per progr.line ";
constexpr std::string_view LOG_RATE_END = " cents per progr.line ";
constexpr std::string_view PRICE_START = " Price this software is $";

constexpr std::int64_t THOUSAND = 1000;

void writeCountLine(std::int64_t count, std::string_view text, TextSink& sink) {
    LineBuilder().number(count).text(text).lineEnd().writeTo(sink);
}

void writeRateLine(std::int32_t rateCents, std::string_view end, TextSink& sink) {
    LineBuilder().text(RATE_START).number(rateCents).text(end).lineEnd().writeTo(sink);
}

// One comma at most, however large the price: 1234567 dollars are "1234,567".
LineBuilder priceLine(std::int64_t dollars) {
    LineBuilder line;
    line.text(PRICE_START);
    if (dollars < THOUSAND)
        line.number(dollars);
    else
        line.number(dollars / THOUSAND).byte(',').threeDigits(dollars % THOUSAND);
    line.lineEnd();
    return line;
}

} // namespace

std::int64_t priceDollars(std::int32_t rateCents, std::int64_t programLines) {
    // The 64-bit operand widens the product, which must itself fit before the division.
    // Multiplying first keeps the cents until the end: 15 * 250 = 3750 gives 37.
    return rateCents * programLines / 100;
}

void writeSummary(const LineCounters& counters, std::int32_t rateCents, bool priceRequested,
                  std::string_view inputFileName, TextSink& console, TextSink& log) {
    log.write(LOG_SEPARATOR);
    log.write(inputFileName);
    log.write("\n");

    writeCountLine(counters.commentedLines, COMMENTED_TEXT, console);
    writeCountLine(counters.commentedLines, COMMENTED_TEXT, log);
    writeCountLine(counters.emptyLines, EMPTY_TEXT, console);
    writeCountLine(counters.emptyLines, EMPTY_TEXT, log);
    writeCountLine(counters.programLines, CONSOLE_PROGRAM_TEXT, console);
    writeCountLine(counters.programLines, LOG_PROGRAM_TEXT, log);
    writeCountLine(counters.checkedLines, CHECKED_TEXT, console);
    writeCountLine(counters.checkedLines, CHECKED_TEXT, log);
    if (!priceRequested)
        return;

    writeRateLine(rateCents, CONSOLE_RATE_END, console);
    writeRateLine(rateCents, LOG_RATE_END, log);
    // Built once and written twice, so both sinks get the same price line.
    const LineBuilder price = priceLine(priceDollars(rateCents, counters.programLines));
    price.writeTo(console);
    price.writeTo(log);
}

} // namespace zemlo
