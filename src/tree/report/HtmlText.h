#pragma once

#include "common/TextSink.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zemlo {

// The length of the UTF-8 sequence that text begins with, 1 to 4, or 0 when its first
// bytes are no valid sequence (an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t utf8SequenceLength(std::string_view text);

// Text to stand between tags or in a quoted attribute: & < > " ' become character
// references, a byte that is not UTF-8 becomes U+FFFD and a control character "?", so that
// any name shows as the text it is.
std::string escapedHtml(std::string_view text);

// A time as the page shows it, to the minute: "2026-12-25 18:40 UTC".
std::string utcDateText(std::int64_t secondsSince1970);

// Passes JSON on into a <script> element: each "<" becomes \u003c, which JSON reads back as
// the same character, so that no name in it can end the element or open a comment.
class ScriptDataSink final : public TextSink {
public:
    explicit ScriptDataSink(TextSink& out) : out_(out) {}
    void write(std::string_view text) override;

private:
    TextSink& out_;
};

} // namespace zemlo
