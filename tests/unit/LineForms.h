#pragma once

#include "text/ByteIndex.h"
#include "text/Line.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo::test {

// A text placed inside a larger indexed block, as the reader hands on the lines of a file:
// the Line views the text and carries the block's index and the text's offset in it. The
// bytes around the text hold the key byte, non-blanks, line feeds and comment marks, so a
// search that strayed outside the line would change its answer.
class IndexedText {
public:
    IndexedText(std::string_view text, char keyByte, std::size_t offset) : index_(keyByte) {
        place(text, keyByte, offset);
    }
    // With an index that also marks a pair of bytes and a second key byte.
    IndexedText(std::string_view text, char keyByte, std::size_t offset, ByteIndex::Pair pair,
                char secondKeyByte)
        : index_(keyByte, pair) {
        index_.setSecondKeyByte(secondKeyByte);
        place(text, keyByte, offset);
    }
    IndexedText(const IndexedText&) = delete;
    IndexedText& operator=(const IndexedText&) = delete;

    const Line& line() const { return line_; }

private:
    void place(std::string_view text, char keyByte, std::size_t offset) {
        block_ = filler(keyByte, offset) + std::string(text) + filler(keyByte, 70);
        index_.build(block_);
        line_ = Line(std::string_view(block_).substr(offset, text.size()), index_, offset);
    }

    static std::string filler(char keyByte, std::size_t length) {
        const std::string pattern = std::string(1, keyByte) + "x*/\n/*comment\t" + keyByte + "#";
        std::string bytes;
        while (bytes.size() < length)
            bytes += pattern;
        bytes.resize(length);
        return bytes;
    }

    std::string block_;
    ByteIndex index_;
    Line line_{std::string_view()};
};

// Where in a block an indexed line starts: at the block's start, just off it, and on either
// side of a 64-byte word boundary.
inline const std::vector<std::size_t> INDEX_OFFSETS = {0, 1, 63, 64, 127, 200};

// Calls check with the text as a Line of its own and as an indexed Line at every offset of
// INDEX_OFFSETS, once with keyByte as the index's key and once with a key that the
// searches never ask for; then with indexes that also mark the pairs that begin "comment"
// and "*/" and, as the second key, each byte of the text and one it lacks. form names the
// form for a trace.
template <class Check>
void forEveryLineForm(std::string_view text, char keyByte, const Check& check) {
    check(Line(text), std::string("plain line"));
    for (const char key : {keyByte, '\x7f'}) {
        for (const std::size_t offset : INDEX_OFFSETS) {
            const IndexedText indexed(text, key, offset);
            check(indexed.line(), "indexed line, key " + std::to_string(static_cast<int>(key)) +
                                      ", offset " + std::to_string(offset));
        }
    }
    std::string secondKeys = "\x7f";
    for (const char c : text)
        if (secondKeys.find(c) == std::string::npos)
            secondKeys += c;
    for (const ByteIndex::Pair pair : {ByteIndex::Pair{'c', 'o'}, ByteIndex::Pair{'*', '/'}}) {
        for (const char secondKey : secondKeys) {
            for (const std::size_t offset : {std::size_t{0}, std::size_t{63}}) {
                const IndexedText indexed(text, keyByte, offset, pair, secondKey);
                check(indexed.line(), std::string("indexed line with pair ") + pair.first +
                                          pair.second + ", second key " +
                                          std::to_string(static_cast<int>(secondKey)) +
                                          ", offset " + std::to_string(offset));
            }
        }
    }
}

} // namespace zemlo::test
