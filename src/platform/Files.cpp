#include "platform/Files.h"

#include "platform/System.h"
#include "text/LineEnds.h"

namespace zemlo {

LogFile::LogFile(const std::string& name) : file_(system::openForAppending(name)) {}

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
