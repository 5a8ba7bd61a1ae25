#include "platform/Files.h"

#include "platform/System.h"
#include "text/LineEnds.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zemlo {
namespace {

constexpr const char* NOT_A_REGULAR_FILE = "not a regular file";

class FileErrors final : public std::error_category {
public:
    const char* name() const noexcept override { return "zemlo files"; }
    std::string message(int) const override { return NOT_A_REGULAR_FILE; }
};

enum class Access { Reading, Appending };

struct OpenedFile {
    int file;
    system::FileFacts facts;
};

#if !defined(_WIN32)
// The log's writes wait again, as they always did. An input keeps O_NONBLOCK, which a
// regular file's reads never heed, and saves two calls per file.
std::error_code waitingAgain(int file) {
    const int state = fcntl(file, F_GETFL);
    if (state == -1 || fcntl(file, F_SETFL, state & ~O_NONBLOCK) != 0)
        return system::lastError();
    return {};
}
#endif

// Opens the file only when it is a regular one. A plain open of a FIFO waits until the
// other end is opened, for ever when nobody does: this one never waits, and what it opened
// is checked before it is used. A FIFO without a reader fails to open for writing.
std::variant<OpenedFile, std::error_code> openRegularFile(const std::string& name, Access access) {
#if defined(_WIN32)
    // No open waits here: a Windows pipe is no file in a folder.
    const int file =
        access == Access::Reading ? system::openForReading(name) : system::openForAppending(name);
    if (file == system::NO_FILE)
        return system::lastError();
    const std::optional<system::FileFacts> facts = system::factsOf(file);
    if (!facts || !facts->regularSize) {
        system::closeFile(file);
        return notRegularFile();
    }
    return OpenedFile{file, *facts};
#else
    const int flags = access == Access::Reading ? O_RDONLY : O_WRONLY | O_APPEND | O_CREAT;
    const int file = open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (file == system::NO_FILE)
        return system::lastError();
    const std::optional<system::FileFacts> facts = system::factsOf(file);
    std::error_code refused;
    if (!facts)
        refused = system::lastError();
    else if (facts->folder)
        refused = std::make_error_code(std::errc::is_a_directory);
    else if (!facts->regularSize)
        refused = notRegularFile();
    else if (access == Access::Appending)
        refused = waitingAgain(file);
    if (refused) {
        system::closeFile(file);
        return refused;
    }
    if (access == Access::Reading && system::isWorthReadAhead(*facts->regularSize))
        system::adviseSequentialReading(file);
    return OpenedFile{file, *facts};
#endif
}

} // namespace

std::error_code notRegularFile() {
    static const FileErrors errors;
    return {1, errors};
}

LogFile::LogFile(const std::string& name, Target target) : file_(system::NO_FILE) {
    if (target == Target::AnyFile) {
        file_ = system::openForAppending(name);
        return;
    }
    // A log that is not written for this is not reported, as ever for the log.
    const std::variant<OpenedFile, std::error_code> opened =
        openRegularFile(name, Access::Appending);
    if (const OpenedFile* file = std::get_if<OpenedFile>(&opened))
        file_ = file->file;
}

LogFile::~LogFile() {
    // An entry that close did not write is unfinished, cut short by running out of memory:
    // it is dropped, so that the log never holds part of an entry.
    if (file_ != system::NO_FILE)
        system::closeFile(file_);
}

void LogFile::write(std::string_view text) {
    if (file_ == system::NO_FILE)
        return;
    const std::size_t before = text_.size();
    text_.resize(before + 2 * text.size());
    text_.resize(before + copyWithLineEnds(text, text_.data() + before));
}

void LogFile::close() {
    if (file_ == system::NO_FILE)
        return;
    // One write on a file opened for appending: a concurrent run's entry lands before or
    // after this one, never inside it. A failure is not reported, as ever for the log.
    static_cast<void>(system::writeAll(file_, text_));
    system::closeFile(file_);
    file_ = system::NO_FILE;
    text_.clear();
}

std::optional<InputFile> InputFile::open(const std::string& name) {
    system::FileFacts facts;
    const int file = system::openForReading(name, facts);
    if (file == system::NO_FILE)
        return std::nullopt;
    return InputFile(file, facts);
}

std::variant<InputFile, std::error_code> InputFile::openRegular(const std::string& name) {
    const std::variant<OpenedFile, std::error_code> opened = openRegularFile(name, Access::Reading);
    if (const auto* error = std::get_if<std::error_code>(&opened))
        return *error;
    const OpenedFile& file = std::get<OpenedFile>(opened);
    return InputFile(file.file, file.facts);
}

InputFile InputFile::standardInput() {
    // Read on from wherever it stands, as it may be shared with the process that gave it.
    return InputFile(system::STANDARD_INPUT, {});
}

InputFile::InputFile(int file, const system::FileFacts& facts)
    : file_(file), size_(facts.regularSize),
      end_(facts.standardOutputOrError && facts.regularSize ? *facts.regularSize : NO_END) {}

InputFile::InputFile(InputFile&& other) noexcept
    : file_(other.file_), size_(other.size_), end_(other.end_), position_(other.position_),
      ended_(other.ended_) {
    other.file_ = system::NO_FILE;
}

InputFile::~InputFile() {
    if (file_ != system::NO_FILE)
        system::closeFile(file_);
}

std::size_t InputFile::sizeBefore(std::uint64_t offset, std::size_t size) const {
    if (offset >= end_)
        return 0;
    return end_ - offset < size ? static_cast<std::size_t>(end_ - offset) : size;
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
    const std::size_t wanted = ended_ ? 0 : sizeBefore(position_, size);
    if (wanted == 0)
        return 0;
    if (!size_) {
        const std::size_t got = system::readSome(file_, buffer, wanted);
        position_ += got;
        return got;
    }
    // A regular file is read at a position kept here, so that read and readAt never meet
    // in the system's own position, which readAt moves on some systems. A read that stops
    // short where the file ended when it was opened has met its end, and no further read
    // need say so; one that stops short elsewhere, as a file of the system's own that
    // tells no size does, goes on.
    std::size_t got = system::readOnceAt(file_, buffer, wanted, position_);
    if (got != 0 && got < wanted && position_ + got != *size_)
        got += system::readAt(file_, buffer + got, wanted - got, position_ + got);
    position_ += got;
    ended_ = got < wanted;
    return got;
}

std::size_t InputFile::readAt(char* buffer, std::size_t size, std::uint64_t offset) const {
    return system::readAt(file_, buffer, sizeBefore(offset, size), offset);
}

std::optional<std::uint64_t> InputFile::regularFileSize() const {
    if (size_ && *size_ > end_)
        return end_;
    return size_;
}

} // namespace zemlo
