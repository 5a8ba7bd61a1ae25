// Every trace has one text and one stream, whichever way it goes out: straight to the
// console, kept and replayed later, or made into text ahead.

#include "classify/TraceSinks.h"

#include "../support/Transcript.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace zemlo {
namespace {

using test::Transcript;

// A line number of many digits, so that the whole of it shows.
constexpr std::int64_t LINE = 123456789012;

struct TraceCase {
    Trace trace;
    std::string transcript; // for a trace of line LINE
};

const std::vector<TraceCase> EVERY_KIND = {
    {{Trace::Kind::BlockEnded, 0, 0}, "out:$$$\nout:@@@\n"},
    {{Trace::Kind::SemicolonFound, 0, 1022}, "out:;find in pos=1022lRead=123456789012\n"},
    // Positions from the table, and the first past it.
    {{Trace::Kind::SemicolonFound, 0, 0}, "out:;find in pos=0lRead=123456789012\n"},
    {{Trace::Kind::SemicolonFound, 0, 999}, "out:;find in pos=999lRead=123456789012\n"},
    {{Trace::Kind::SemicolonFound, 0, 1000}, "out:;find in pos=1000lRead=123456789012\n"},
    {{Trace::Kind::BlockOpened, '~', 0}, "out:BlckCmntSymb=~\n"},
    // A CR that the line held stays in the text, just before its line end.
    {{Trace::Kind::BlockOpened, '\r', 0}, "out:BlckCmntSymb=\r\n"},
    {{Trace::Kind::DelimiterFound, '@', 0}, "out:find BlckCmntSymb=@\n"},
    {{Trace::Kind::NestedDirective, 0, 0},
     "err:Error:  in 123456789012enclosed block comment are not supposed\n"},
    {{Trace::Kind::StrayDelimiter, 0, 0}, "err:Error:  in 123456789012\n"},
};

std::string kindName(const Trace& trace) {
    return "kind " + std::to_string(static_cast<int>(trace.kind));
}

TEST(ConsoleTraces, WritesEachKindToItsStream) {
    for (const TraceCase& c : EVERY_KIND) {
        SCOPED_TRACE(kindName(c.trace));
        Transcript transcript;
        test::withConsoleTraces(transcript,
                                [&](ConsoleTraces& traces) { traces.write(c.trace, LINE); });
        EXPECT_EQ(transcript.text(), c.transcript);
    }
}

TEST(TraceLog, ReplayedWritesEachKindAsTheConsoleDoes) {
    constexpr std::int64_t LINE_IN_CHUNK = 7;
    for (const TraceCase& c : EVERY_KIND) {
        SCOPED_TRACE(kindName(c.trace));
        TraceLog log(1);
        log.write(c.trace, LINE_IN_CHUNK);
        ASSERT_TRUE(log.complete());
        Transcript transcript;
        test::withConsoleTraces(transcript, [&](ConsoleTraces& traces) {
            replay(log.kept(), LINE - LINE_IN_CHUNK + 1, traces);
        });
        EXPECT_EQ(transcript.text(), c.transcript);
    }
}

TEST(TraceText, HoldsEachKindForStandardOutputAndNoMessage) {
    for (const TraceCase& c : EVERY_KIND) {
        SCOPED_TRACE(kindName(c.trace));
        TraceText text(1024);
        text.write(c.trace, LINE);
        if (traceStream(c.trace.kind) == TraceStream::Error) {
            EXPECT_FALSE(text.complete());
            continue;
        }
        ASSERT_TRUE(text.complete());
        Transcript transcript;
        test::withConsoleTraces(transcript,
                                [&](ConsoleTraces& traces) { traces.writeText(text.text()); });
        EXPECT_EQ(transcript.text(), c.transcript);
    }
}

// Text made ahead with its messages in their places writes what the traces themselves
// write, from the start or from a mark; past its room for messages it is incomplete.
TEST(TextAhead, WritesEveryKindInOrderFromAnyMark) {
    std::vector<std::pair<Trace, std::int64_t>> written;
    for (const std::int64_t line : {LINE, LINE + 1})
        for (const TraceCase& c : EVERY_KIND)
            written.emplace_back(c.trace, line);
    TextAhead made(4096);
    std::vector<TextAhead::Mark> marks;
    for (const auto& [trace, line] : written) {
        marks.push_back(made.mark());
        made.write(trace, line);
    }
    ASSERT_TRUE(made.complete());
    for (std::size_t mark = 0; mark < marks.size(); ++mark) {
        SCOPED_TRACE("from trace " + std::to_string(mark));
        Transcript direct;
        test::withConsoleTraces(direct, [&](ConsoleTraces& traces) {
            for (std::size_t next = mark; next < written.size(); ++next)
                traces.write(written[next].first, written[next].second);
        });
        Transcript transcript;
        test::withConsoleTraces(
            transcript, [&](ConsoleTraces& traces) { traces.writeText(made, marks[mark]); });
        EXPECT_EQ(transcript.lines(), direct.lines());
    }
    TextAhead full(4096);
    for (std::size_t message = 0; message < TextAhead::MOST_MESSAGES; ++message)
        full.write({Trace::Kind::StrayDelimiter, 0, 0}, LINE);
    EXPECT_TRUE(full.complete());
    full.write({Trace::Kind::StrayDelimiter, 0, 0}, LINE);
    EXPECT_FALSE(full.complete());
    TextAhead small(LONGEST_TRACE_TEXT); // room for one trace's text
    small.write({Trace::Kind::SemicolonFound, 0, 0}, LINE);
    EXPECT_TRUE(small.complete());
    small.write({Trace::Kind::SemicolonFound, 0, 0}, LINE);
    EXPECT_FALSE(small.complete());
}

// The traces for standard output wait in the sink, yet reach the console before a message
// that follows them.
TEST(ConsoleTraces, KeepsTheOrderOfBothStreams) {
    Transcript transcript;
    test::withConsoleTraces(transcript, [](ConsoleTraces& traces) {
        traces.write({Trace::Kind::BlockOpened, '!', 0}, 1);
        traces.write({Trace::Kind::StrayDelimiter, 0, 0}, 2);
        traces.write({Trace::Kind::DelimiterFound, '!', 0}, 3);
        traces.writeText("made ahead\r\n");
        traces.write({Trace::Kind::SemicolonFound, 0, 0}, 4);
    });
    EXPECT_EQ(transcript.lines(),
              (std::vector<std::string>{"out:BlckCmntSymb=!\n", "err:Error:  in 2\n",
                                        "out:find BlckCmntSymb=!\n", "out:made ahead\n",
                                        "out:;find in pos=0lRead=4\n"}));
}

TEST(TraceLog, IsIncompleteOnceFull) {
    constexpr std::size_t CAPACITY = 1000;
    TraceLog log(CAPACITY);
    for (std::size_t kept = 0; kept < CAPACITY; ++kept)
        log.write({Trace::Kind::SemicolonFound, 0, 0}, 1);
    EXPECT_TRUE(log.complete());
    log.write({Trace::Kind::SemicolonFound, 0, 0}, 1);
    EXPECT_FALSE(log.complete());
    EXPECT_EQ(log.kept().size(), CAPACITY);
}

// What is appended from another log is kept as far as there is room, and the log is
// incomplete if some of it was not, or if the other one was.
TEST(TraceLog, AppendsWhatFitsAndTellsWhatDidNot) {
    TraceLog from(4);
    for (std::uint16_t position = 0; position < 4; ++position)
        from.write({Trace::Kind::SemicolonFound, 0, position}, position + 1);
    TraceLog roomy(8);
    roomy.append(from, 1);
    EXPECT_TRUE(roomy.complete());
    ASSERT_EQ(roomy.kept().size(), 3U);
    EXPECT_EQ(roomy.kept()[0].trace.position, 1);
    EXPECT_EQ(roomy.kept()[2].line, 4U);
    TraceLog small(2);
    small.append(from, 1);
    EXPECT_FALSE(small.complete());
    EXPECT_EQ(small.kept().size(), 2U);
    from.write({Trace::Kind::SemicolonFound, 0, 0}, 5);
    TraceLog afterFull(8);
    afterFull.append(from, 4);
    EXPECT_FALSE(afterFull.complete());
}

TEST(TraceLog, PutsAnotherLogsFirstTracesBeforeItsOwn) {
    TraceLog other(8);
    for (std::uint16_t position = 0; position < 5; ++position)
        other.write({Trace::Kind::SemicolonFound, 0, position}, 1);
    const auto positions = [](const TraceLog& log) {
        std::vector<int> kept;
        for (const KeptTrace& one : log.kept())
            kept.push_back(one.trace.position);
        return kept;
    };
    TraceLog log(8);
    log.write({Trace::Kind::SemicolonFound, 0, 9}, 2);
    log.keepFirst(other, 3);
    EXPECT_TRUE(log.complete());
    EXPECT_EQ(positions(log), (std::vector<int>{0, 1, 2, 9}));
    TraceLog small(3);
    small.write({Trace::Kind::SemicolonFound, 0, 9}, 2);
    small.keepFirst(other, 3);
    EXPECT_FALSE(small.complete());
    EXPECT_EQ(positions(small), (std::vector<int>{0, 1, 2}));
}

TEST(TraceText, IsIncompleteWithoutRoomForTheLongestTrace) {
    TraceText text(LONGEST_TRACE_TEXT + 4);
    text.write({Trace::Kind::BlockEnded, 0, 0}, 1);
    EXPECT_TRUE(text.complete());
    text.write({Trace::Kind::BlockEnded, 0, 0}, 1);
    EXPECT_FALSE(text.complete());
    text.clear();
    EXPECT_TRUE(text.complete());
    EXPECT_EQ(text.text(), "");
}

} // namespace
} // namespace zemlo
