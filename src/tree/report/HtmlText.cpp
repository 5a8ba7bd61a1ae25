#include "tree/report/HtmlText.h"

#include <chrono>

namespace zemlo {
namespace {

constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";
constexpr std::string_view ESCAPED_LESS_THAN = "\\u003c";

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Where the character reference of a byte is, if it needs one.
std::string_view referenceFor(char c) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&#39;";
    default:
        return {};
    }
}

bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

} // namespace

std::size_t utf8SequenceLength(std::string_view text) {
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return 1;
    // The second byte's range rules out overlong forms (after E0, F0), surrogates (after
    // ED) and code points beyond U+10FFFF (after F4).
    std::size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    const auto second = static_cast<unsigned char>(text[1]);
    if (second < secondLow || second > secondHigh)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(static_cast<unsigned char>(text[i])))
            return 0;
    }
    return length;
}

std::string escapedHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = utf8SequenceLength(text);
        if (length == 0) {
            escaped += REPLACEMENT_CHARACTER;
            text.remove_prefix(1);
            continue;
        }
        const char c = text[0];
        if (length > 1)
            escaped += text.substr(0, length);
        else if (const std::string_view reference = referenceFor(c); !reference.empty())
            escaped += reference;
        else
            escaped += isControl(static_cast<unsigned char>(c)) ? '?' : c;
        text.remove_prefix(length);
    }
    return escaped;
}

std::string utcDateText(std::int64_t secondsSince1970) {
    using namespace std::chrono;
    const sys_seconds time{seconds{secondsSince1970}};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    const auto twoDigits = [](auto value) {
        const auto number = static_cast<std::int64_t>(value);
        return std::string(number < 10 ? "0" : "") + std::to_string(number);
    };
    return std::to_string(static_cast<int>(date.year())) + "-" +
           twoDigits(static_cast<unsigned>(date.month())) + "-" +
           twoDigits(static_cast<unsigned>(date.day())) + " " + twoDigits(clock.hours().count()) +
           ":" + twoDigits(clock.minutes().count()) + " UTC";
}

void ScriptDataSink::write(std::string_view text) {
    for (std::size_t lessThan; (lessThan = text.find('<')) != std::string_view::npos;) {
        out_.write(text.substr(0, lessThan));
        out_.write(ESCAPED_LESS_THAN);
        text.remove_prefix(lessThan + 1);
    }
    out_.write(text);
}

} // namespace zemlo
