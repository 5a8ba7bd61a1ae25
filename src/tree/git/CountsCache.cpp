#include "tree/git/CountsCache.h"

#include "platform/Files.h"
#include "platform/MappedFile.h"
#include "platform/System.h"
#include "tree/report/Reports.h"
#include "tree/select/Walk.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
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

// A cache's text read where it lies, one field after another, each step false where the
// text is not what a cache holds there.
class CacheFields {
public:
    explicit CacheFields(std::string_view text)
        : at_(text.data()), end_(text.data() + text.size()) {}

    bool done() const { return at_ == end_; }

    // The bytes of word, when they come next.
    bool take(std::string_view word) {
        if (static_cast<std::size_t>(end_ - at_) < word.size() ||
            std::memcmp(at_, word.data(), word.size()) != 0)
            return false;
        at_ += word.size();
        return true;
    }

    bool id(git_oid& id) {
        if (end_ - at_ < static_cast<std::ptrdiff_t>(GIT_OID_HEXSZ))
            return false;
        unsigned bad = 0;
        for (std::size_t n = 0; n < GIT_OID_RAWSZ; ++n) {
            const unsigned high = HEX_VALUES[static_cast<unsigned char>(at_[2 * n])];
            const unsigned low = HEX_VALUES[static_cast<unsigned char>(at_[2 * n + 1])];
            bad |= (high | low) & 16U;
            id.id[n] = static_cast<unsigned char>(high * 16 + low);
        }
        at_ += GIT_OID_HEXSZ;
        return bad == 0;
    }

    // A count: decimal digits, none of them a sign, that fit in 63 bits. Counts are short:
    // they are added up here digit by digit, and only one of more digits than always fit
    // is read by the library's conversion, which tells whether it fits.
    bool number(std::int64_t& number) {
        const char* const start = at_;
        std::int64_t value = 0;
        while (at_ != end_ && isDigit(*at_) && at_ - start < DIGITS_THAT_FIT) {
            value = value * 10 + (*at_ - '0');
            ++at_;
        }
        if (at_ == start)
            return false;
        if (at_ == end_ || !isDigit(*at_)) {
            number = value;
            return true;
        }
        const auto [end, error] = std::from_chars(start, end_, number);
        at_ = end;
        return error == std::errc();
    }

    // A blank, then a count.
    bool nextNumber(std::int64_t& number) { return take(" ") && this->number(number); }

    // The syntax a blob is measured in, as its key spells it, and the blank after it.
    bool syntax(SourceMode& mode) {
        for (const SourceMode known : {SourceMode::CFamily, SourceMode::Assembler}) {
            const std::string_view key = syntaxKey(known);
            if (static_cast<std::size_t>(end_ - at_) > key.size() && at_[key.size()] == ' ' &&
                std::memcmp(at_, key.data(), key.size()) == 0) {
                mode = known;
                at_ += key.size() + 1;
                return true;
            }
        }
        return false;
    }

    bool syntaxTotals(SyntaxTotals& totals) {
        return nextNumber(totals.files) && nextNumber(totals.lines.checkedLines) &&
               nextNumber(totals.lines.commentedLines) && nextNumber(totals.lines.emptyLines) &&
               nextNumber(totals.lines.programLines) && nextNumber(totals.messages);
    }

private:
    // Every number of so many digits fits in 63 bits.
    static constexpr std::ptrdiff_t DIGITS_THAT_FIT = 18;

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    const char* at_;
    const char* end_;
};

// A tree's line after its word: its key's digest, then the files, lines and messages of
// each syntax.
bool readTreeLine(CacheFields& fields, BlobCounts& counts) {
    TreeKey key{};
    TreeTotals totals;
    if (!fields.id(key.digest) || !fields.syntaxTotals(totals.cFamily) ||
        !fields.syntaxTotals(totals.assembler) || !fields.take("\n"))
        return false;
    counts.addTree(key, totals);
    return true;
}

// A blob's line: its id, its syntax, then its lines of each class and its messages.
bool readBlobLine(CacheFields& fields, BlobCounts& counts) {
    BlobKey key{};
    BufferCounts blob;
    if (!fields.id(key.id) || !fields.take(" ") || !fields.syntax(key.mode) ||
        !fields.number(blob.lines.checkedLines) || !fields.nextNumber(blob.lines.commentedLines) ||
        !fields.nextNumber(blob.lines.emptyLines) || !fields.nextNumber(blob.lines.programLines) ||
        !fields.nextNumber(blob.messages) || !fields.take("\n"))
        return false;
    counts.add(key, blob);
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

// Found line by line (a look for the next line feed is quick over a long line), rather than
// by counting every byte, as std::count does.
std::size_t lineCount(std::string_view text) {
    std::size_t lines = 0;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos;
         end = text.find('\n', end + 1))
        ++lines;
    return lines;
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
    // Room for as many of each as there are lines: the blobs and the trees share them.
    const std::size_t room = lineCount(text);
    read.reserve(room, room);
    CacheFields fields(text);
    std::int64_t lines = 0;
    while (!fields.done()) {
        if (fields.take(END_LINE)) {
            std::int64_t said = 0;
            if (!fields.number(said) || !fields.take("\n") || !fields.done() || said != lines)
                return CacheText::NotWhole;
            counts.addAll(std::move(read));
            return CacheText::Read;
        }
        const bool lineRead =
            fields.take(TREE_LINE) ? readTreeLine(fields, read) : readBlobLine(fields, read);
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
