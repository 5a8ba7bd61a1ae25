#include "driver/RateText.h"

#include "../support/Transcript.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo {
namespace {

using test::Transcript;

struct NumberCase {
    std::string text;
    std::int32_t end;
    std::int32_t start;
    std::int32_t expected;
    std::vector<std::string> output; // what a binary number writes; nothing otherwise
};

// A text closed by the end of the text: end is one past the last byte, which reads as NUL.
std::int32_t closedByItsEnd(const std::string& text) {
    return static_cast<std::int32_t>(text.size()) + 1;
}

const std::vector<std::string> NOTHING{};

std::vector<std::string> result(std::int64_t value) {
    return {"out:result=" + std::to_string(value) + "\n"};
}

void checkNumbers(const std::vector<NumberCase>& cases) {
    for (const NumberCase& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\", end " + std::to_string(c.end) + ", start " +
                     std::to_string(c.start));
        Transcript transcript;
        EXPECT_EQ(textToNumber(c.text, c.end, c.start, transcript.output()), c.expected);
        EXPECT_EQ(transcript.lines(), c.output);
    }
}

TEST(TextToNumber, ReadsRatesLikeAssemblerLiterals) {
    checkNumbers({
        // Decimal, closed by the end of the text or by a space.
        {"25", 3, 0, 25, NOTHING},
        {"25  ", 3, 0, 25, NOTHING},
        {"999", 4, 0, 999, NOTHING},
        {"999 ", 4, 0, 999, NOTHING},
        {"1000", 5, 0, 1000, NOTHING},
        {"99999", 6, 0, 99999, NOTHING},
        {"123456", 7, 0, 0, NOTHING},
        // Binary.
        {"101b", 5, 0, 5, result(5)},
        {"b", 2, 0, 0, result(0)},
        // Octal; a digit above 7 passes the q over, and the decimal reading follows.
        {"12q", 4, 0, 10, NOTHING},
        {"18q", 4, 0, 18, NOTHING},
        // A digit above 1 passes the b over in the same way.
        {"2b", 3, 0, 2, NOTHING},
        // Hexadecimal, with b a digit once an h closes the text.
        {"1Fh", 4, 0, 31, NOTHING},
        {"FFh", 4, 0, 255, NOTHING},
        {"3E7h", 5, 0, 999, NOTHING},
        {"10bh", 5, 0, 267, NOTHING},
        // Without a closing h a letter is no digit and closes a decimal number.
        {"1A", 3, 0, 1, NOTHING},
        {"h", 2, 0, 0, NOTHING},
        {"q", 2, 0, 0, NOTHING},
        // "$" never closes a number.
        {"$25", 4, 0, 25, NOTHING},
        {"25$", 4, 0, 25, NOTHING},
        {"$1Fh", 5, 0, 1, NOTHING},
        {"2.5", 4, 0, 2, NOTHING},
        {"-25", 4, 0, 25, NOTHING},
        {" 25", 4, 0, 25, NOTHING},
        // Nothing closes the digits within end.
        {"25", 2, 0, 0, NOTHING},
        {"25  ", 2, 0, 0, NOTHING},
        // An end not greater than start.
        {"25 ", 1, 1, 0, NOTHING},
        {"25 ", 0, 0, 0, NOTHING},
        {"25 ", 0, 2, 0, NOTHING},
        {"101b", 2, 3, 0, NOTHING},
    });
}

TEST(TextToNumber, RateTextsOfFourBytes) {
    checkNumbers({
        {"1747", 5, 0, 1747, NOTHING},
        {"1234", 5, 0, 1234, NOTHING},
        {"20H ", 4, 0, 32, NOTHING},
        {"101b", 5, 0, 5, result(5)},
        {"0   ", 2, 0, 0, NOTHING},
        {"    ", 1, 0, 0, NOTHING},
        {"1   ", 2, 0, 1, NOTHING},
        {"5   ", 2, 0, 5, NOTHING},
    });
}

TEST(TextToNumber, RadixLimitsAndLetters) {
    checkNumbers({
        {"0b", 3, 0, 0, result(0)},
        {"101B", 5, 0, 5, result(5)},
        {"b1", 3, 0, 0, result(0)},
        {"777777q", 8, 0, 262143, NOTHING},
        {"7777777q", 9, 0, 0, NOTHING},
        {"12Q", 4, 0, 10, NOTHING},
        {"FFFFh", 6, 0, 65535, NOTHING},
        {"ffffh", 6, 0, 65535, NOTHING},
        {"1FH", 4, 0, 31, NOTHING},
        {"10BH", 5, 0, 267, NOTHING},
        // Five hexadecimal digits are too many, so the h is passed over and the end
        // closes the same digits as a decimal number.
        {"12345h", 7, 0, 12345, NOTHING},
        {"1234Ah", 7, 0, 0, NOTHING},
        {"1ab", 4, 0, 1, NOTHING},
        {"2$5", 4, 0, 25, NOTHING},
        {"1 2", 4, 0, 1, NOTHING},
        {"0", 2, 0, 0, NOTHING},
        {"007", 4, 0, 7, NOTHING},
        {"2\xb5", 3, 0, 2, NOTHING},
        {"\xb2\xb5", 3, 0, 0, NOTHING},
        // The first pass starts at start too: here it reaches the h.
        {"$1Fh", 5, 1, 31, NOTHING},
        {"x25", 4, 1, 25, NOTHING},
    });
}

TEST(TextToNumber, MoreThanSixteenDigitsGiveZero) {
    const std::string seventeenOnes = std::string(17, '1') + "b";
    const std::string sixteenZerosAndAOne = std::string(16, '0') + "1b";
    const std::string fortyOnes = std::string(40, '1') + "b";
    const std::string twentyHexDigits = std::string(20, 'F') + "h";
    const std::string seventeenDigits = std::string(17, '1');
    const std::string twentyDecimalDigits = "12345678901234567890 ";
    checkNumbers({
        {seventeenOnes, closedByItsEnd(seventeenOnes), 0, 0, NOTHING},
        {sixteenZerosAndAOne, closedByItsEnd(sixteenZerosAndAOne), 0, 0, NOTHING},
        {fortyOnes, closedByItsEnd(fortyOnes), 0, 0, NOTHING},
        {twentyHexDigits, closedByItsEnd(twentyHexDigits), 0, 0, NOTHING},
        {seventeenDigits, closedByItsEnd(seventeenDigits), 0, 0, NOTHING},
        {twentyDecimalDigits, 21, 0, 0, NOTHING},
        // Sixteen is the most that a binary number may have.
        {std::string(16, '1') + "b", 18, 0, 65535, result(65535)},
    });
}

struct DigitCase {
    char c;
    std::int32_t withoutLetters;
    std::int32_t withLetters;
};

TEST(DigitValue, DigitsAndTheLettersAToF) {
    const DigitCase cases[] = {
        {'0', 0, 0},   {'9', 9, 9},      {'a', -1, 10},    {'f', -1, 15},    {'A', -1, 10},
        {'F', -1, 15}, {'b', -1, 11},    {'/', -1, -1},    {':', -1, -1},    {'@', -1, -1},
        {'G', -1, -1}, {'`', -1, -1},    {'g', -1, -1},    {' ', -1, -1},    {'\0', -1, -1},
        {'$', -1, -1}, {'\xb0', -1, -1}, {'\xc1', -1, -1}, {'\xe1', -1, -1},
    };
    for (const DigitCase& c : cases) {
        SCOPED_TRACE("byte " + std::to_string(static_cast<unsigned char>(c.c)));
        EXPECT_EQ(digitValue(c.c, false), c.withoutLetters);
        EXPECT_EQ(digitValue(c.c, true), c.withLetters);
    }
}

} // namespace
} // namespace zemlo
