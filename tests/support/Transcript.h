#pragma once

#include "classify/TraceSinks.h"
#include "common/TextSink.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo::test {

// Records two sinks into one transcript, so that a test sees what each stream received and
// in which order the streams received it. Each entry is one line, tagged with its stream
// ("out:" and "err:" unless named otherwise) and ending in its "\n"; lines stand in the
// order in which they were completed. How a unit cuts a line into writes does not show,
// only the lines and their order do. Text that no "\n" has ended yet comes last, one entry
// per stream, without a line end, so an unfinished line is never lost from view.
class Transcript {
public:
    explicit Transcript(std::string_view firstTag = "out", std::string_view secondTag = "err")
        : channels_{Channel(*this, firstTag), Channel(*this, secondTag)} {}
    Transcript(const Transcript&) = delete;
    Transcript& operator=(const Transcript&) = delete;

    TextSink& output() { return channels_[0]; }
    TextSink& error() { return channels_[1]; }
    Console console() { return Console{output(), error()}; }

    std::vector<std::string> lines() const {
        std::vector<std::string> result = completed_;
        for (const Channel& channel : channels_)
            if (!channel.unfinished.empty())
                result.push_back(channel.tag + ":" + channel.unfinished);
        return result;
    }

    // The lines as one text, for tables that show a transcript as one string.
    std::string text() const {
        std::string joined;
        for (const std::string& line : lines())
            joined += line;
        return joined;
    }

    // Everything one stream received, as one text.
    const std::string& outputText() const { return channels_[0].everything; }
    const std::string& errorText() const { return channels_[1].everything; }

private:
    struct Channel final : TextSink {
        Channel(Transcript& transcript, std::string_view channelTag)
            : owner(&transcript), tag(channelTag) {}

        void write(std::string_view text) override {
            everything.append(text);
            for (const char c : text) {
                unfinished.push_back(c);
                if (c != '\n')
                    continue;
                owner->completed_.push_back(tag + ":" + unfinished);
                unfinished.clear();
            }
        }

        Transcript* owner;
        std::string tag;
        std::string unfinished;
        std::string everything;
    };

    std::array<Channel, 2> channels_;
    std::vector<std::string> completed_;
};

// Hands classify the tool's console sink of traces over the transcript's two streams, and
// flushes it when classify returns.
template <class Classify> void withConsoleTraces(Transcript& transcript, Classify classify) {
    Console console = transcript.console();
    ConsoleTraces traces(console);
    classify(traces);
}

} // namespace zemlo::test
