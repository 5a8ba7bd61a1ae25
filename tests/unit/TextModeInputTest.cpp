/*
 * Checks how TextModeLines cuts a stream of bytes into pieces, each a line or a stretch of a long
 * line, whatever the blocks in which the bytes arrive. splitChunks feeds the blocks, calls finish
 * and records the pieces, the return values of feed and the searches that went wrong; piecesMatch
 * compares that record with the expected pieces. The small cases go through checkEveryFeeding,
 * which repeats them with many different cuts. Generated and very large inputs take their expected
 * pieces from referencePieces, a plain restatement of the rules.
 */
#include "text/TextModeInput.h"

#include "common/LineBuffer.h"
#include "text/TextSearch.h"

#include <algorithm>
#include <cstddef>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zemlo {
namespace {

using namespace std::string_literals;

// The tables below write this limit out as 1023, while referencePieces uses the constant. If the
// limit changes, the tables have to be changed by hand.
constexpr auto MAX_PIECE = static_cast<std::size_t>(MAX_PIECE_LENGTH);

// The line-comment character that the splitter's index is built for in these tests.
constexpr char KEY_BYTE = ';';

// What the splitter made of a sequence of chunks: its pieces, what each feed returned, and
// the pieces whose Line answered a search otherwise than their text does.
struct Outcome {
    std::vector<std::string> pieces;
    // One entry for each chunk, in order: true while no 0x1A has been met, false from the chunk
    // that holds the first one.
    std::vector<bool> accepted;
    std::vector<std::string> searchMismatches;
};

// A piece's Line, index or none, must find what a plain scan of its text finds.
void checkSearches(const Line& piece, Outcome& outcome) {
    const std::string_view text = piece.text();
    const std::int32_t length = piece.length();
    // For an empty piece these are 0, 1, 0 and -1. The negative one is skipped, while the 1, which
    // lies past the end, is kept: such a search has to find nothing.
    for (const std::int32_t start : {0, 1, length / 2, length - 1}) {
        if (start < 0)
            continue;
        if (findChar(KEY_BYTE, piece, length, start) ==
                scanForChar(KEY_BYTE, text, length, start) &&
            firstNonBlank(piece, length, start) == scanForNonBlank(text, length, start))
            continue;
        // The number of pieces collected so far is this piece's own index only because the search
        // check runs before the piece is added.
        outcome.searchMismatches.push_back("piece " + std::to_string(outcome.pieces.size()) +
                                           " from " + std::to_string(start));
    }
}

Outcome splitChunks(const std::vector<std::string_view>& chunks) {
    Outcome outcome;
    // The splitter carries an unfinished line from one feed to the next, so each sequence of
    // chunks needs a new one.
    TextModeLines lines(KEY_BYTE);
    auto collect = [&outcome](const Line& piece) {
        checkSearches(piece, outcome);
        // The text is copied into a string of its own, so the record does not depend on memory
        // that the piece's view refers to.
        outcome.pieces.emplace_back(piece.text());
    };
    // Feeding goes on after a feed has returned false, so that chunks behind a 0x1A are shown to
    // add no piece.
    for (const std::string_view chunk : chunks)
        outcome.accepted.push_back(lines.feed(chunk, collect));
    // A last line without a line feed is complete only now; without this call the cd of "ab\ncd"
    // could be missing.
    lines.finish(collect);
    return outcome;
}

// Gives one chunk more than there are cuts; equal cuts give empty chunks, so "abcde" cut at 2 and
// 2 becomes "ab", "" and "cde". The cuts must be in ascending order and not past the end: with 3
// and then 1 the subtraction would wrap round and bytes would be fed twice. The chunks are views,
// so the bytes must outlive them.
std::vector<std::string_view> cutAt(std::string_view bytes, const std::vector<std::size_t>& cuts) {
    std::vector<std::string_view> chunks;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        chunks.push_back(bytes.substr(from, cut - from));
        from = cut;
    }
    chunks.push_back(bytes.substr(from));
    return chunks;
}

// The last chunk may be shorter, and empty input gives no chunk at all, so that finish is called
// without any feed. The size must not be zero, or the loop would never end.
std::vector<std::string_view> cutEvery(std::string_view bytes, std::size_t size) {
    std::vector<std::string_view> chunks;
    for (std::size_t from = 0; from < bytes.size(); from += size)
        chunks.push_back(bytes.substr(from, size));
    return chunks;
}

// A piece for a failure message: its length, and its ends with odd bytes escaped.
std::string describe(std::string_view piece) {
    std::string shown = "[";
    shown += std::to_string(piece.size());
    shown += " bytes \"";
    const auto escape = [&shown](std::string_view part) {
        for (const char c : part) {
            if (c == '\r')
                shown += "\\r";
            else if (c == '\0')
                shown += "\\0";
            else if (c == '\x1a')
                shown += "\\x1a";
            else
                shown.push_back(c);
        }
    };
    // Up to 24 bytes are shown whole. Beyond that the first and last 12 are shown, which cannot
    // overlap, and the length in front tells apart pieces that differ only in the middle.
    if (piece.size() <= 24) {
        escape(piece);
    } else {
        escape(piece.substr(0, 12));
        shown += "...";
        escape(piece.substr(piece.size() - 12));
    }
    return shown + "\"]";
}

std::string describe(const std::vector<std::string>& pieces) {
    std::string shown;
    for (const std::string& piece : pieces)
        shown += describe(piece) + " ";
    // An empty list gets words of its own, because a single empty piece already reads [0 bytes
    // ""].
    return shown.empty() ? "no piece" : shown;
}

// Feeds the chunks and compares; false, with one failure reported, when they differ.
bool piecesMatch(const std::vector<std::string_view>& chunks,
                 const std::vector<std::string>& expected, const std::string& feeding) {
    const Outcome outcome = splitChunks(chunks);
    bool endOfFileSeen = false;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        // Updated before the comparison, because the chunk that contains the 0x1A must itself be
        // answered with false. For "ab\n", "c\x1a" and "e\n" the expected answers are true, false,
        // false.
        endOfFileSeen = endOfFileSeen || chunks[i].find('\x1a') != std::string_view::npos;
        if (outcome.accepted[i] == !endOfFileSeen)
            continue;
        ADD_FAILURE() << feeding << ": feed of chunk " << i << " returned " << outcome.accepted[i];
        return false;
    }
    if (!outcome.searchMismatches.empty()) {
        ADD_FAILURE() << feeding << ": a piece's searches disagree with its text, "
                      << outcome.searchMismatches.front();
        return false;
    }
    if (outcome.pieces == expected)
        return true;
    ADD_FAILURE() << feeding << ":\n  pieces   " << describe(outcome.pieces) << "\n  expected "
                  << describe(expected);
    return false;
}

// The same bytes fed whole, cut once at every position, byte by byte, and in blocks of
// several sizes: the pieces never depend on where the blocks end.
void checkEveryFeeding(std::string_view bytes, const std::vector<std::string>& expected) {
    // The first feeding that fails ends the case; otherwise one defect could be reported again for
    // each cut position.
    if (!piecesMatch({bytes}, expected, "whole"))
        return;
    // Both ends are included, so an empty chunk is also fed before the first byte and after the
    // last one.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
        if (!piecesMatch(cutAt(bytes, {cut}), expected, "cut at " + std::to_string(cut)))
            return;
    // Blocks of 1023 bytes end exactly where the first piece of a long line is full, and blocks of
    // 1024 end one byte later. Blocks of 700 end in the middle of such pieces.
    constexpr std::size_t BLOCK_SIZES[] = {1, 2, 3, 7, 700, 1023, 1024};
    for (const std::size_t size : BLOCK_SIZES)
        if (!piecesMatch(cutEvery(bytes, size), expected, "blocks of " + std::to_string(size)))
            return;
}

struct PieceCase {
    std::string name;
    std::string bytes;
    std::vector<std::string> pieces;
};

void checkCases(const std::vector<PieceCase>& cases) {
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.name);
        checkEveryFeeding(c.bytes, c.pieces);
    }
}

TEST(TextModeLines, LineEnds) {
    // A line feed closes a line and does not open another, so "abc\n" is one piece and empty input
    // is none. A CR is dropped only directly before a line feed: of CR CR LF one CR stays, and a
    // CR at the very end stays too.
    checkCases({
        {"empty input", "", {}},
        {"one line", "abc\n", {"abc"}},
        {"last line without a line feed", "ab\ncd", {"ab", "cd"}},
        {"single byte without a line feed", "x", {"x"}},
        {"empty lines", "\n\n", {"", ""}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"CR LF alone", "\r\n", {""}},
        {"lone CR stays in its line", "a\rb\n", {"a\rb"}},
        {"CR CR LF keeps one CR", "a\r\r\n", {"a\r"}},
        {"CR at the very end", "a\r", {"a\r"}},
        {"CR alone at the very end", "\r", {"\r"}},
        {"CR after the last line feed", "a\n\r", {"a", "\r"}},
        {"LF CR", "a\n\rb\n", {"a", "\rb"}},
        {"CR LF LF", "a\r\n\n", {"a", ""}},
    });
}

TEST(TextModeLines, EndOfFileByte) {
    // Where the byte after 0x1A is a hexadecimal digit, the literal is split, because "\x1acd"
    // would be read as one long escape. The input ends before the 0x1A, so a CR in front of it
    // counts as the last byte and is kept even if a line feed comes after the 0x1A. No empty piece
    // is added when the 0x1A stands at the start of a line.
    checkCases({
        {"0x1A mid-line", "ab\x1a"s + "cd\nef\n", {"ab"}},
        {"0x1A at the start of a line", "ab\n\x1a"s + "cd\n", {"ab"}},
        {"0x1A first", "\x1a"s + "abc\n", {}},
        {"0x1A right after a CR", "a\r\x1a\n", {"a\r"}},
        {"0x1A right after CR LF", "a\r\n\x1a", {"a"}},
        {"0x1A after the last line feed", "a\n\x1a", {"a"}},
        {"second 0x1A",
         "a\x1a"
         "b\x1a"
         "c\n",
         {"a"}},
    });
}

TEST(TextModeLines, EndOfFileByteInALaterChunk) {
    // The c read before the 0x1A still comes out as a piece, although no line feed ever closes it.
    const Outcome outcome = splitChunks({"ab\n",
                                         "c\x1a"
                                         "d",
                                         "e\n", "f\n"});
    EXPECT_EQ(outcome.pieces, (std::vector<std::string>{"ab", "c"}));
    EXPECT_EQ(outcome.accepted, (std::vector<bool>{true, false, false, false}));
}

TEST(TextModeLines, NulEndsTheText) {
    // The s suffix keeps the bytes behind a NUL; a plain literal would end at the first one when
    // turned into a string. The rest of such a line is dropped but its line feed still counts, so
    // "ab\0cd\nef\n" gives ab and ef, and a line that begins with NUL gives an empty piece.
    checkCases({
        {"NUL inside a line", "ab\0cd\nef\n"s, {"ab", "ef"}},
        {"NUL first", "\0abc\n"s, {""}},
        {"NUL in the last line", "ab\ncd\0"s, {"ab", "cd"}},
        {"NUL before CR LF", "a\0\r\nb"s, {"a", "b"}},
        {"NUL after a lone CR", "a\r\0b\n"s, {"a\r"}},
        {"two NULs", "a\0b\0c\n"s, {"a"}},
    });
}

// The content depends on the position, so a piece that starts one byte off shows up. letters(n, k)
// equals the n bytes from position k of a longer text with offset 0: letters(1023, 1023) starts
// with j, because 1023 % 26 is 9.
std::string letters(std::size_t count, std::size_t offset = 0) {
    std::string text(count, ' ');
    for (std::size_t i = 0; i < count; ++i)
        text[i] = static_cast<char>('a' + (i + offset) % 26);
    return text;
}

// Text with blanks and the key byte in it, so that the pieces' searches have work to do.
std::string mixed(std::size_t count, std::size_t offset = 0) {
    // These 17 bytes contain no line feed, CR, NUL or 0x1A, so lines end only where a test puts
    // such a byte. The offset works as in letters.
    static constexpr std::string_view PATTERN = "ab ;\tc;d  e\t\tf;;g";
    std::string text(count, ' ');
    for (std::size_t i = 0; i < count; ++i)
        text[i] = PATTERN[(i + offset) % PATTERN.size()];
    return text;
}

TEST(TextModeLines, PiecesWithBlanksAndKeyBytes) {
    const std::string line2500 = mixed(2500);
    const std::string blanks1022(1022, ' ');
    checkCases({
        {"short lines", " ;a\n\t; b\r\n  ;\n;\n   \n", {" ;a", "\t; b", "  ;", ";", "   "}},
        {"long line",
         line2500 + "\n",
         {line2500.substr(0, 1023), line2500.substr(1023, 1023), line2500.substr(2046)}},
        {"key byte at the piece limit", blanks1022 + ";;\n", {blanks1022 + ";", ";"}},
        {"blanks up to the piece limit",
         std::string(1023, ' ') + "  x\n",
         {std::string(1023, ' '), "  x"}},
        {"many lines",
         mixed(3000) + "\n" + mixed(70, 5) + "\r\n" + mixed(64, 3) + "\n",
         {mixed(1023), mixed(1023, 1023), mixed(954, 2046), mixed(70, 5), mixed(64, 3)}},
    });
}

TEST(TextModeLines, LongLinesComeInPieces) {
    const std::string x1022(1022, 'x');
    const std::string x1023(1023, 'x');
    const std::string long2500 = letters(2500);
    // A piece is closed as soon as it has 1023 bytes, before the next byte is looked at. A line of
    // exactly 1023 bytes therefore leaves its line feed to the next read, which gives an extra
    // empty piece; 1022 bytes and the line feed fit in one read, and without a line feed no empty
    // piece follows. 2046 bytes fill two pieces and add an empty one in the same way.
    checkCases({
        {"1022 bytes", x1022 + "\n", {x1022}},
        {"1023 bytes", x1023 + "\n", {x1023, ""}},
        {"1024 bytes", std::string(1024, 'x') + "\n", {x1023, "x"}},
        {"1023 bytes, no line feed", x1023, {x1023}},
        {"2500 bytes",
         long2500 + "\n",
         {long2500.substr(0, 1023), long2500.substr(1023, 1023), long2500.substr(2046)}},
        {"2500 bytes, no line feed",
         long2500,
         {long2500.substr(0, 1023), long2500.substr(1023, 1023), long2500.substr(2046)}},
        {"2046 bytes", letters(2046) + "\n", {letters(1023), letters(1023, 1023), ""}},
        {"1023 bytes, then a short line", x1023 + "\nab\n", {x1023, "", "ab"}},
        {"5000 bytes",
         letters(5000) + "\n",
         {letters(1023), letters(1023, 1023), letters(1023, 2046), letters(1023, 3069),
          letters(908, 4092)}},
    });
}

TEST(TextModeLines, CarriageReturnsAtThePieceLimit) {
    const std::string x1022(1022, 'x');
    const std::string x1023(1023, 'x');
    // Whether a CR counts towards the limit depends on the byte after it. After 1022 bytes, a CR
    // before a line feed vanishes and the line stays one piece, but a CR before x is the 1023rd
    // byte and closes the piece. The splitter therefore cannot place a CR until it knows what
    // follows, even if that comes in the next chunk.
    checkCases({
        {"1022 bytes, CR LF", x1022 + "\r\n", {x1022}},
        {"1023 bytes, CR LF", x1023 + "\r\n", {x1023, ""}},
        {"1022 bytes, CR, x", x1022 + "\rx\n", {x1022 + "\r", "x"}},
        {"1022 bytes, CR, x, no line feed", x1022 + "\rx", {x1022 + "\r", "x"}},
        {"1022 bytes, CR at the very end", x1022 + "\r", {x1022 + "\r"}},
        {"1023 bytes, CR at the very end", x1023 + "\r", {x1023, "\r"}},
        {"1023 bytes, CR CR LF", x1023 + "\r\r\n", {x1023, "\r"}},
        {"1021 bytes, CR CR LF",
         std::string(1021, 'x') + "\r\r\n",
         {std::string(1021, 'x') + "\r"}},
        {"1022 bytes, CR, 0x1A", x1022 + "\r\x1a", {x1022 + "\r"}},
        {"1023 bytes, 0x1A", x1023 + "\x1a", {x1023}},
    });
}

TEST(TextModeLines, NulInALongLine) {
    const std::string line = letters(1500);
    std::string early = line;
    early[100] = '\0';
    std::string late = line;
    late[1100] = '\0';
    // A NUL shortens the text of its piece but not the read. With the NUL at 100 the first piece
    // still uses up 1023 bytes, and the next starts at 1023. With the NUL at 1100 the second piece
    // keeps 1100 - 1023 = 77 bytes.
    checkCases({
        {"NUL in the first piece", early + "\n", {line.substr(0, 100), line.substr(1023)}},
        {"NUL in the second piece", late + "\n", {line.substr(0, 1023), line.substr(1023, 77)}},
    });
}

// The reading rules written out plainly: the input ends at its first 0x1A; a CR directly
// before an LF is dropped; a read takes bytes up to and including an LF, or 1023 bytes,
// or what is left; a piece's text ends at its first NUL.
std::vector<std::string> referencePieces(std::string_view bytes) {
    // Without a 0x1A, find returns npos and substr keeps everything. The cut comes before the CR
    // rule, so that a line feed behind the 0x1A cannot remove a CR in front of it.
    bytes = bytes.substr(0, bytes.find('\x1a'));
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // CRs are removed before the text is divided, so a dropped CR takes no room in a piece.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text.push_back(bytes[i]);
    }
    std::vector<std::string> pieces;
    std::size_t position = 0;
    while (position < text.size()) {
        std::string stored;
        // The size is tested before the next byte is taken; that leaves the line feed after 1023
        // bytes to a read of its own.
        while (position < text.size() && stored.size() < MAX_PIECE) {
            const char c = text[position++];
            if (c == '\n')
                break;
            stored.push_back(c);
        }
        // Cutting at the NUL only after the read is complete lets the bytes behind it count
        // towards the 1023.
        pieces.push_back(stored.substr(0, stored.find('\0')));
    }
    return pieces;
}

TEST(TextModeLines, AgreesWithThePlainReadingRulesOnGeneratedInputs) {
    // The fixed seed repeats the same inputs on each run with the same standard library; the
    // distributions may give other values with another one.
    std::mt19937 engine(1023);
    // Repeated bytes are drawn more often: of seven draws, three are line feeds and two are CRs on
    // average.
    const std::string oddBytes = "\n\n\n\r\r\0\x1a"s;
    std::uniform_int_distribution<std::size_t> pickOddByte(0, oddBytes.size() - 1);
    std::uniform_int_distribution<std::size_t> shortRun(0, 4);
    // The long runs lie on both sides of the 1023-byte limit, so line ends fall just before, at
    // and just after it.
    std::uniform_int_distribution<std::size_t> longRun(1018, 1028);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        const int segments = percent(engine) % 12;
        for (int s = 0; s < segments; ++s) {
            bytes += mixed(percent(engine) < 15 ? longRun(engine) : shortRun(engine), bytes.size());
            const char oddByte = oddBytes[pickOddByte(engine)];
            // Most inputs run to their end; a few are cut short by a 0x1A.
            const bool keepsEndOfFile = percent(engine) < 20;
            bytes.push_back(oddByte == '\x1a' && !keepsEndOfFile ? '\n' : oddByte);
        }
        bytes += mixed(shortRun(engine));
        std::vector<std::size_t> cuts;
        std::uniform_int_distribution<std::size_t> anywhere(0, bytes.size());
        for (int c = percent(engine) % 6; c > 0; --c)
            cuts.push_back(anywhere(engine));
        // cutAt needs ascending cuts. Equal ones may remain and feed empty chunks.
        std::sort(cuts.begin(), cuts.end());
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(bytes.size()) +
                     " bytes");
        const std::vector<std::string> expected = referencePieces(bytes);
        // The first failing round ends the test, and its trace names the round and the input's
        // size.
        if (!piecesMatch(cutAt(bytes, cuts), expected, "generated cuts") ||
            !piecesMatch(cutEvery(bytes, 1), expected, "byte by byte"))
            break;
    }
}

// A block larger than one index covers is split inside the reader; lines that cross
// the split, a CR LF pair on either side of it included, come out as from any other block.
TEST(TextModeLines, BlocksLargerThanOneIndex) {
    constexpr std::size_t INDEX_SPAN = ByteIndex::MAX_BLOCK_SIZE;
    std::string bytes;
    // Adds lines of 100 bytes as long as they fit in front of the last byte of the first index
    // span.
    while (bytes.size() + 100 <= INDEX_SPAN - 1)
        bytes += mixed(99, bytes.size()) + "\n";
    bytes += mixed(INDEX_SPAN - 1 - bytes.size()) + "\r\n"; // the CR ends the first index span
    // This CR has no line feed behind it, so it has to stay in its line.
    bytes += "; x\r";
    // Stops 1001 to 1099 bytes before the second split, so the long line that follows has the
    // split near the end of its first piece or early in its second.
    while (bytes.size() + 100 <= 2 * INDEX_SPAN - 1000)
        bytes += mixed(97, bytes.size()) + "\r\n";
    // The s suffix matters: a plain "\0" would append nothing. The line is 1500 + 1 + 500 bytes
    // long, so its second piece ends at the NUL after 1500 - 1023 = 477 bytes.
    bytes += mixed(1500) + "\0"s + mixed(500) + "\n"; // a long line across the second split
    bytes += mixed(30) + "\n" + mixed(10);
    const std::vector<std::string> expected = referencePieces(bytes);
    // Makes sure that the input does reach past the second split; a shorter one would pass without
    // testing it.
    ASSERT_GT(bytes.size(), 2 * INDEX_SPAN);
    // Each cut near the span's end also moves the place where the reader divides what follows. The
    // CR LF pair is thus met within one chunk, split between two chunks, and split inside the
    // reader.
    const std::vector<std::pair<std::string, std::vector<std::string_view>>> feedings = {
        {"whole", {bytes}},
        {"cut before the CR", cutAt(bytes, {INDEX_SPAN - 1})},
        {"cut between CR and LF", cutAt(bytes, {INDEX_SPAN})},
        {"cut after the LF", cutAt(bytes, {INDEX_SPAN + 1})},
        {"blocks of 65536", cutEvery(bytes, 65536)},
        {"blocks of 100000", cutEvery(bytes, 100000)},
    };
    // The result is not used: piecesMatch has already reported a failure, and the other feedings
    // are still worth running.
    for (const auto& [name, chunks] : feedings)
        piecesMatch(chunks, expected, name);
}

} // namespace
} // namespace zemlo
