#pragma once

#include <string>
#include <vector>

namespace zemlo::test {

struct NamedText {
    std::string name;
    std::string text;
};

// Inside a block, runs of one to five "*" before a "/", after 56 to 72 other bytes, so that
// with the lines before them the runs end at every place around a 64-byte word's end; each
// line is followed by one that opens the block again.
inline std::string starRunsAcrossWords() {
    std::string text = "/*\n";
    for (std::size_t stars = 1; stars <= 5; ++stars)
        for (std::size_t before = 56; before <= 72; ++before)
            text += std::string(before, 'x') + std::string(stars, '*') + "/ x\n/*\n";
    return text + "*/\n";
}

// C texts whose lines hold "/" in the places where a run of lines decides them apart from
// the table: the tests that compare a run of lines, or chunks, with one line at a time use
// them all.
inline std::vector<NamedText> slashLineTexts() {
    return {
        {"// at the first non-blank", "// a\n  // b\n\t//\n//\nx;\n"},
        {"// later in a line that begins with /", "/x // y\n/x//\n/ /\n/x/\n/**//\n*/\nx;\n"},
        {"/* later in a line that begins with /", "/x /* y\nstill in\n*/\n/ / *\n/x*\nx;\n"},
        {"/* and */ on one line",
         "/* a */\nin block\n  /* b */ x\n  /* c */\n/* d */ /* e\n*/\n  /* f // g\nx;\n"},
        {"/ *", "  / *\nin block\n*/\n/ *\n  /x *\n  /x\nx;\n"},
        {"*/ at the start of a line in a block", "/*\n*/\n/*\n*/ x\n/*\n  */\n\t*/ y\nx;\n"},
        {"/ as the last byte", "x /\n  /\n/\n/*\n/\n*/\n  /"},
        {"* before /",
         "*/\n  */\n/*\n**/\n***/\n/*\n* /\n*x/\nx**/\nx***/\n/*\nx *// y\n/*\n****/\n*****/\n"},
        {"lone /", "/\n  /\n\t/\t\n/ \n"},
        {"CR LF", "// a\r\n/*\r\n\r\n  \r\n*/\r\n  /\r\n/*/\r\n*\r/\r\n*/\r\n  /*\r\n*/\r\n"},
        {"a CR that stays", "/\r*\n*\r/\nx\r\n/\r/\n"},
        {"blank lines in a block", "/*\n\n   \n\t\n\r\n*/\n\n  \n/*\n\n*/\n"},
        {"lines across 64-byte words",
         std::string(62, ' ') + "//x\n" + std::string(63, ' ') + "/*\n" + std::string(60, 'x') +
             "**/\n" + std::string(63, '*') + "/\n" + std::string(63, ' ') + "/\n" +
             std::string(127, ' ') + "/ x /\n/" + std::string(62, ' ') + "*\n" +
             std::string(64, 'x') + "*/\n" + std::string(64, '\t') + "\n/*" +
             std::string(130, '*') + "/\n*/\nx;\n"},
        {"a line that begins with / in the word after its line feed",
         std::string(63, 'x') + "\n/x*\n*/\n"},
        {"an indented / whose further / is in the next word", std::string(62, ' ') + "/x /\n" +
                                                                  std::string(63, '\t') + "/" +
                                                                  std::string(70, 'x') + "/\nx;\n"},
        {"an indented / whose line feed is in the next word", std::string(62, ' ') + "/x *\n*/\n" +
                                                                  std::string(63, ' ') + "/" +
                                                                  std::string(70, 'x') + "\nx;\n"},
        {"runs of * before / across 64-byte words", starRunsAcrossWords()},
        {"lines in pieces", "/*\n" + std::string(1500, 'x') + "*/\n/" + std::string(1100, ' ') +
                                "/\n  /" + std::string(1100, ' ') + "*\n*/\n// after\n"},
    };
}

} // namespace zemlo::test
