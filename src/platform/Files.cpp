#include "platform/Files.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zemlo {
namespace {

constexpr int NO_FILE = -1;

// Writes all of bytes, resuming after a signal or a short write. Returns false on failure.
bool writeAll(int fileDescriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fileDescriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

void ignoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

LogFile::LogFile(const std::string& name)
    : fileDescriptor_(::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666)) {}

LogFile::~LogFile() {
    close();
}

void LogFile::write(std::string_view text) {
    if (fileDescriptor_ == NO_FILE)
        return;
    while (!text.empty()) {
        const std::size_t lineFeed = text.find('\n');
        if (lineFeed == std::string_view::npos) {
            text_ += text;
            return;
        }
        text_ += text.substr(0, lineFeed);
        text_ += "\r\n";
        text.remove_prefix(lineFeed + 1);
    }
}

void LogFile::close() {
    if (fileDescriptor_ == NO_FILE)
        return;
    // One write on a file opened for appending: a concurrent run's entry lands before or
    // after this one, never inside it. A failure is not reported, as ever for the log.
    static_cast<void>(writeAll(fileDescriptor_, text_));
    static_cast<void>(::close(fileDescriptor_));
    fileDescriptor_ = NO_FILE;
    text_.clear();
}

std::optional<InputFile> InputFile::open(const std::string& name) {
    const int fileDescriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fileDescriptor == NO_FILE)
        return std::nullopt;
    struct stat status {};
    if (::fstat(fileDescriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        // A folder opens on this system but can never be read as a file.
        static_cast<void>(::close(fileDescriptor));
        return std::nullopt;
    }
    static_cast<void>(::posix_fadvise(fileDescriptor, 0, 0, POSIX_FADV_SEQUENTIAL));
    return InputFile(fileDescriptor);
}

InputFile::InputFile(InputFile&& other) noexcept : fileDescriptor_(other.fileDescriptor_) {
    other.fileDescriptor_ = NO_FILE;
}

InputFile::~InputFile() {
    if (fileDescriptor_ != NO_FILE)
        static_cast<void>(::close(fileDescriptor_));
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::read(fileDescriptor_, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            return 0; // a read error ends the input
    }
}

} // namespace zemlo
