#include "platform/Files.h"

#include "platform/System.h"
#include "text/LineEnds.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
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

// Opens the file only when it is a regular one. A plain open of a FIFO waits until the
// other end is opened, for ever when nobody does: this one never waits, and what it opened
// is checked before it is used. A FIFO without a reader fails to open for writing.
std::variant<int, std::error_code> openRegularFile(const std::string& name, Access access) {
#if defined(_WIN32)
    // No open waits here: a Windows pipe is no file in a folder.
    const int file =
        access == Access::Reading ? system::openForReading(name) : system::openForAppending(name);
    if (file == system::NO_FILE)
        return system::lastError();
    if (!system::regularFileSize(file)) {
        system::closeFile(file);
        return notRegularFile();
    }
    return file;
#else
    const int flags = access == Access::Reading ? O_RDONLY : O_WRONLY | O_APPEND | O_CREAT;
    const int file = open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (file == system::NO_FILE)
        return system::lastError();
    struct stat status {};
    std::error_code refused;
    if (fstat(file, &status) != 0)
        refused = system::lastError();
    else if (S_ISDIR(status.st_mode))
        refused = std::make_error_code(std::errc::is_a_directory);
    else if (!S_ISREG(status.st_mode))
        refused = notRegularFile();
    else if (const int state = fcntl(file, F_GETFL);
             state == -1 || fcntl(file, F_SETFL, state & ~O_NONBLOCK) != 0)
        refused = system::lastError();
    if (refused) {
        system::closeFile(file);
        return refused;
    }
    if (access == Access::Reading)
        static_cast<void>(posix_fadvise(file, 0, 0, POSIX_FADV_SEQUENTIAL)); // a hint only
    return file;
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
    const std::variant<int, std::error_code> opened = openRegularFile(name, Access::Appending);
    if (const int* file = std::get_if<int>(&opened))
        file_ = *file;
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
    const int file = system::openForReading(name);
    if (file == system::NO_FILE)
        return std::nullopt;
    const std::optional<std::uint64_t> size = system::regularFileSize(file);
    const bool readsItsOwnOutput = system::sameFile(file, system::STANDARD_OUTPUT) ||
                                   system::sameFile(file, system::STANDARD_ERROR);
    return InputFile(file, size.has_value(), readsItsOwnOutput && size ? *size : NO_END);
}

std::variant<InputFile, std::error_code> InputFile::openRegular(const std::string& name) {
    const std::variant<int, std::error_code> opened = openRegularFile(name, Access::Reading);
    if (const auto* error = std::get_if<std::error_code>(&opened))
        return *error;
    const int file = std::get<int>(opened);
    const std::uint64_t size = system::regularFileSize(file).value_or(0);
    const bool readsItsOwnOutput = system::sameFile(file, system::STANDARD_OUTPUT) ||
                                   system::sameFile(file, system::STANDARD_ERROR);
    return InputFile(file, true, readsItsOwnOutput ? size : NO_END);
}

InputFile InputFile::standardInput() {
    // Read on from wherever it stands, as it may be shared with the process that gave it.
    return InputFile(system::STANDARD_INPUT, false, NO_END);
}

InputFile::InputFile(InputFile&& other) noexcept
    : file_(other.file_), regular_(other.regular_), end_(other.end_), position_(other.position_) {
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
    const std::size_t wanted = sizeBefore(position_, size);
    if (wanted == 0)
        return 0;
    // A regular file is read at a position kept here, so that read and readAt never meet
    // in the system's own position, which readAt moves on some systems.
    const std::size_t got = regular_ ? system::readAt(file_, buffer, wanted, position_)
                                     : system::readSome(file_, buffer, wanted);
    position_ += got;
    return got;
}

std::size_t InputFile::readAt(char* buffer, std::size_t size, std::uint64_t offset) const {
    return system::readAt(file_, buffer, sizeBefore(offset, size), offset);
}

std::optional<std::uint64_t> InputFile::regularFileSize() const {
    const std::optional<std::uint64_t> size = system::regularFileSize(file_);
    if (size && *size > end_)
        return end_;
    return size;
}

} // namespace zemlo
