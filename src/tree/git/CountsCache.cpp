#include "tree/git/CountsCache.h"

#include "platform/Files.h"
#include "platform/MappedFile.h"
#include "platform/System.h"
#include "tree/report/Reports.h"
#include "tree/select/Walk.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <vector>

namespace zemlo::git {

const std::string_view CACHE_STAMP = "zemlo-tree 1.0 blob counts 2";

namespace {

constexpr std::string_view END_LINE = "end ";
constexpr std::string_view OTHER_VERSION = "written by another version of zemlo-tree; not used";
constexpr std::string_view NOT_WHOLE = "not a whole cache file; not used";
constexpr std::string_view NEW_SUFFIX = ".new";
constexpr std::string_view TREE_LINE = "tree ";
constexpr std::size_t NUMBERS_PER_BLOB = 5;
constexpr std::size_t NUMBERS_PER_SYNTAX = 6;

// Reads the next field up to a blank or the end of the line, and steps over the blank.
std::string_view nextField(std::string_view& line) {
    const std::size_t end = std::min(line.find(' '), line.size());
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(std::min(end + 1, line.size()));
    return field;
}

bool readNumber(std::string_view field, std::int64_t& number) {
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), number);
    return error == std::errc() && end == field.data() + field.size() && number >= 0;
}

// The value of each hexadecimal digit as the cache writes them, in lower case; 16 for any
// other byte.
constexpr std::array<unsigned char, 256> HEX_VALUES = [] {
    std::array<unsigned char, 256> values{};
    values.fill(16);
    for (unsigned char digit = 0; digit < 10; ++digit)
        values['0' + digit] = digit;
    for (unsigned char digit = 0; digit < 6; ++digit)
        values['a' + digit] = static_cast<unsigned char>(10 + digit);
    return values;
}();

bool readId(std::string_view field, git_oid& id) {
    if (field.size() != GIT_OID_HEXSZ)
        return false;
    unsigned bad = 0;
    for (std::size_t n = 0; n < GIT_OID_RAWSZ; ++n) {
        const unsigned high = HEX_VALUES[static_cast<unsigned char>(field[2 * n])];
        const unsigned low = HEX_VALUES[static_cast<unsigned char>(field[2 * n + 1])];
        bad |= (high | low) & 16U;
        id.id[n] = static_cast<unsigned char>(high * 16 + low);
    }
    return bad == 0;
}

bool readSyntaxTotals(std::string_view& line, SyntaxTotals& totals) {
    std::int64_t numbers[NUMBERS_PER_SYNTAX];
    for (std::int64_t& number : numbers) {
        if (!readNumber(nextField(line), number))
            return false;
    }
    totals = {numbers[0], {numbers[1], numbers[2], numbers[3], numbers[4]}, numbers[5]};
    return true;
}

// A tree's line: its key's digest, then the files, lines and messages of each syntax.
bool readTreeLine(std::string_view line, BlobCounts& counts) {
    TreeKey key{};
    TreeTotals totals;
    if (!readId(nextField(line), key.digest) || !readSyntaxTotals(line, totals.cFamily) ||
        !readSyntaxTotals(line, totals.assembler) || !line.empty())
        return false;
    counts.addTree(key, totals);
    return true;
}

void appendSyntaxTotals(std::string& text, const SyntaxTotals& totals) {
    for (const std::int64_t number :
         {totals.files, totals.lines.checkedLines, totals.lines.commentedLines,
          totals.lines.emptyLines, totals.lines.programLines, totals.messages}) {
        text += ' ';
        text += std::to_string(number);
    }
}

bool readBlobLine(std::string_view line, BlobCounts& counts) {
    BlobKey key{};
    if (!readId(nextField(line), key.id))
        return false;
    const std::string_view syntax = nextField(line);
    if (syntax == syntaxKey(SourceMode::CFamily))
        key.mode = SourceMode::CFamily;
    else if (syntax == syntaxKey(SourceMode::Assembler))
        key.mode = SourceMode::Assembler;
    else
        return false;
    std::int64_t numbers[NUMBERS_PER_BLOB];
    for (std::int64_t& number : numbers) {
        if (!readNumber(nextField(line), number))
            return false;
    }
    if (!line.empty())
        return false;
    const BufferCounts blob{{numbers[0], numbers[1], numbers[2], numbers[3]}, numbers[4]};
    counts.add(key, blob);
    return true;
}

// The file mapped whole, read in place.
std::optional<MappedFile> readWhole(const std::string& name, bool& absent) {
    std::optional<MappedFile> file = MappedFile::open(name);
    if (!file)
        absent = system::lastError() == std::errc::no_such_file_or_directory;
    return file;
}

} // namespace

std::string cacheText(const BlobCounts& counts) {
    std::string text(CACHE_STAMP);
    text += '\n';
    for (const auto& [key, blob] : counts.all()) {
        text += idText(key.id);
        text += ' ';
        text += syntaxKey(key.mode);
        for (const std::int64_t number :
             {blob.lines.checkedLines, blob.lines.commentedLines, blob.lines.emptyLines,
              blob.lines.programLines, blob.messages}) {
            text += ' ';
            text += std::to_string(number);
        }
        text += '\n';
    }
    for (const auto& [key, totals] : counts.allTrees()) {
        text += TREE_LINE;
        text += idText(key.digest);
        appendSyntaxTotals(text, totals.cFamily);
        appendSyntaxTotals(text, totals.assembler);
        text += '\n';
    }
    text += END_LINE;
    text += std::to_string(counts.all().size() + counts.allTrees().size());
    text += '\n';
    return text;
}

CacheText readCacheText(std::string_view text, BlobCounts& counts) {
    const std::size_t stampEnd = text.find('\n');
    if (stampEnd == std::string_view::npos || text.substr(0, stampEnd) != CACHE_STAMP)
        return text.starts_with(CACHE_STAMP.substr(0, CACHE_STAMP.find(' ')))
                   ? CacheText::OtherVersion
                   : CacheText::NotWhole;
    text.remove_prefix(stampEnd + 1);
    BlobCounts read;
    read.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    std::int64_t lines = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return CacheText::NotWhole;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (line.starts_with(END_LINE)) {
            std::int64_t said = 0;
            if (!text.empty() || !readNumber(line.substr(END_LINE.size()), said) || said != lines)
                return CacheText::NotWhole;
            counts.addAll(std::move(read));
            return CacheText::Read;
        }
        const bool lineRead = line.starts_with(TREE_LINE)
                                  ? readTreeLine(line.substr(TREE_LINE.size()), read)
                                  : readBlobLine(line, read);
        if (!lineRead)
            return CacheText::NotWhole;
        ++lines;
    }
    return CacheText::NotWhole;
}

CacheReading readCountsCache(const std::string& name, BlobCounts& counts) {
    bool absent = false;
    const std::optional<MappedFile> text = readWhole(name, absent);
    if (!text) {
        if (absent)
            return {};
        return {reasonFor(system::lastError()) + "; not used", false};
    }
    switch (readCacheText(text->bytes(), counts)) {
    case CacheText::Read:
        return {std::nullopt, true};
    case CacheText::OtherVersion:
        return {std::string(OTHER_VERSION), false};
    case CacheText::NotWhole:
        return {std::string(NOT_WHOLE), false};
    }
    return {};
}

std::optional<std::string> writeCountsCache(const std::string& name, const BlobCounts& counts) {
    const std::string newName = name + std::string(NEW_SUFFIX);
    const int file = system::openForWriting(newName);
    if (file == system::NO_FILE)
        return reasonFor(system::lastError());
    const bool written = system::writeAll(file, cacheText(counts));
    const std::error_code writeError = system::lastError();
    system::closeFile(file);
    std::error_code error;
    if (!written) {
        std::filesystem::remove(newName, error);
        return reasonFor(writeError);
    }
    std::filesystem::rename(newName, name, error);
    if (error) {
        std::filesystem::remove(newName, error);
        return reasonFor(error);
    }
    return std::nullopt;
}

} // namespace zemlo::git
