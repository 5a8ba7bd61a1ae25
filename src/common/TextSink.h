#pragma once

#include <cstddef>
#include <string_view>

namespace zemlo {

// Where a unit writes its text. A '\n' ends a line; the stream behind the sink decides
// how a line end goes out (CR LF and a flush on the console, say).
class TextSink {
public:
    virtual void write(std::string_view text) = 0;
    // Text whose lines end in CR LF already, as the console and the log write them: a
    // stream that writes them so takes it as it is. Elsewhere each CR LF is a '\n' again.
    virtual void writeTranslated(std::string_view text);
    // As writeTranslated, for text after which the sink is about to be flushed, as it is
    // before a message on a stream that flushes this one first: a sink that would only copy
    // the text to send it on at the flush may send it at once.
    virtual void writeTranslatedBeforeFlush(std::string_view text) { writeTranslated(text); }
    // Sends on at once whatever the sink still holds; one that holds nothing has nothing to
    // do.
    virtual void flush() {}

protected:
    ~TextSink() = default;
};

inline void TextSink::writeTranslated(std::string_view text) {
    while (!text.empty()) {
        const std::size_t lineEnd = text.find("\r\n");
        if (lineEnd == std::string_view::npos) {
            write(text);
            return;
        }
        write(text.substr(0, lineEnd));
        write("\n");
        text.remove_prefix(lineEnd + 2);
    }
}

// The two console streams, handed to every unit that writes traces or messages.
struct Console {
    TextSink& output;
    TextSink& error;
};

} // namespace zemlo
