#pragma once

#include <string_view>

namespace zemlo {

// Where a unit writes its text. A '\n' ends a line; the stream behind the sink decides
// how a line end goes out (CR LF and a flush on the console, say).
class TextSink {
public:
    virtual void write(std::string_view text) = 0;
    // Sends on at once whatever the sink still holds; one that holds nothing has nothing to
    // do.
    virtual void flush() {}

protected:
    ~TextSink() = default;
};

// The two console streams, handed to every unit that writes traces or messages.
struct Console {
    TextSink& output;
    TextSink& error;
};

} // namespace zemlo
