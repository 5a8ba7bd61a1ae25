#include "tree/report/HtmlText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zemlo {
namespace {

TEST(Utf8SequenceLength, ValidSequencesAndTheFormsThatAreNot) {
    struct LengthCase {
        std::string text;
        std::size_t length;
    };
    const std::vector<LengthCase> cases = {
        {"", 0},
        {"a", 1},
        {"\xC3\xA9x", 2},        // é
        {"\xE2\x82\xAC", 3},     // €
        {"\xF0\x9F\x98\x80", 4}, // an emoji
        {"\xF4\x8F\xBF\xBF", 4}, // U+10FFFF, the last code point
        {"\x80", 0},             // a continuation byte alone
        {"\xC0\xAF", 0},         // overlong "/"
        {"\xC1\xBF", 0},         // overlong
        {"\xE0\x9F\xBF", 0},     // overlong three bytes
        {"\xED\xA0\x80", 0},     // a surrogate
        {"\xF0\x8F\xBF\xBF", 0}, // overlong four bytes
        {"\xF4\x90\x80\x80", 0}, // beyond U+10FFFF
        {"\xF5\x80\x80\x80", 0}, // no such lead byte
        {"\xE2\x82", 0},         // cut short
        {"\xE2\x28\xA1", 0},     // a second byte that continues nothing
        {"\xFF", 0},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(utf8SequenceLength(c.text), c.length);
    }
}

TEST(EscapedHtml, MarkupCharactersBecomeReferencesAndBadBytesReplacements) {
    struct EscapeCase {
        std::string text;
        std::string escaped;
    };
    const std::vector<EscapeCase> cases = {
        {"src/main.c", "src/main.c"},
        {"<script>", "&lt;script&gt;"},
        {"a&amp;b", "a&amp;amp;b"},
        {"\"q\" 'a'", "&quot;q&quot; &#39;a&#39;"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"x\xFFy", "x\xEF\xBF\xBDy"},
        {"\xE2\x82<", "\xEF\xBF\xBD\xEF\xBF\xBD&lt;"}, // each byte of a cut sequence
        {"line\nbreak\x7F", "line?break?"},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(escapedHtml(c.text), c.escaped);
    }
}

TEST(UtcDateText, ToTheMinute) {
    EXPECT_EQ(utcDateText(0), "1970-01-01 00:00 UTC");
    EXPECT_EQ(utcDateText(951782399), "2000-02-28 23:59 UTC");
    EXPECT_EQ(utcDateText(951868800), "2000-03-01 00:00 UTC"); // after a leap day
    EXPECT_EQ(utcDateText(1798223640), "2026-12-25 18:34 UTC");
}

class Collected final : public TextSink {
public:
    void write(std::string_view text) override { bytes += text; }
    std::string bytes;
};

TEST(ScriptDataSink, NoLessThanSignReachesTheScriptElement) {
    Collected out;
    ScriptDataSink data(out);
    data.write("{\"path\":\"</script><!--");
    data.write("<\",\"x\":1}");
    data.write("");
    EXPECT_EQ(out.bytes, "{\"path\":\"\\u003c/script>\\u003c!--\\u003c\",\"x\":1}");
}

} // namespace
} // namespace zemlo
