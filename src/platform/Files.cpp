#include "platform/Files.h"

#include "platform/LineEnds.h"
#include "platform/System.h"

namespace zemlo {

LogFile::LogFile(const std::string& name) : file_(system::openForAppending(name)) {}

LogFile::~LogFile() {
    close();
}

void LogFile::write(std::string_view text) {
    if (file_ == system::NO_FILE)
        return;
    translateLineEnds(
        text, [this](std::string_view piece) { text_ += piece; }, [] {});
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
    return InputFile(file);
}

InputFile InputFile::standardInput() {
    return InputFile(system::STANDARD_INPUT);
}

InputFile::InputFile(InputFile&& other) noexcept : file_(other.file_) {
    other.file_ = system::NO_FILE;
}

InputFile::~InputFile() {
    if (file_ != system::NO_FILE)
        system::closeFile(file_);
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
    return system::readSome(file_, buffer, size);
}

std::size_t InputFile::readAt(char* buffer, std::size_t size, std::uint64_t offset) const {
    return system::readAt(file_, buffer, size, offset);
}

std::optional<std::uint64_t> InputFile::regularFileSize() const {
    return system::regularFileSize(file_);
}

} // namespace zemlo
