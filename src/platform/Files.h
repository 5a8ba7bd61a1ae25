#pragma once

#include "common/TextSink.h"
#include "platform/System.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

namespace zemlo {

// A file opened for appending in text mode. Its text is collected and goes out with one
// write when the file is closed, so that runs sharing a log never interleave their
// entries; a log destroyed without close writes nothing. A log that cannot be opened or written
// drops its text, silently: the tool has never reported a failed log.
class LogFile final : public TextSink {
public:
    // Creates the file when it is absent; existing contents are never touched. With
    // RegularFileOnly the open never waits, as it would for a FIFO without a reader, and a
    // log that is not a regular file is left alone, as one that cannot be opened is.
    enum class Target { AnyFile, RegularFileOnly };
    explicit LogFile(const std::string& name, Target target = Target::AnyFile);
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    ~LogFile();

    void write(std::string_view text) override;
    void close();

private:
    int file_;
    std::string text_;
};

// A file opened for reading, raw: the text-mode rules are applied by TextModeLines.
class InputFile {
public:
    // Empty when the file cannot be opened for reading; a folder cannot. When standard
    // output or standard error is this very file, it is read only up to the size it had when
    // it was opened, so that a run never reads back what it writes and always ends.
    static std::optional<InputFile> open(const std::string& name);
    // The same for a file that must be a regular one: the open never waits, as it would for
    // a FIFO without a writer, and what it opened is checked before anything is read. The
    // system's reason when it cannot be opened, or notRegularFile().
    static std::variant<InputFile, std::error_code> openRegular(const std::string& name);
    // Standard input, which is closed when the InputFile is done with.
    static InputFile standardInput();

    InputFile(InputFile&& other) noexcept;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    InputFile& operator=(InputFile&&) = delete;
    ~InputFile();

    // Reads up to size bytes; 0 at the end of the file and when it can be read no further.
    std::size_t read(char* buffer, std::size_t size);

    // Reads size bytes from offset on, fewer only at the end; several threads may call it
    // at once. It does not move the position that read goes on from.
    std::size_t readAt(char* buffer, std::size_t size, std::uint64_t offset) const;

    // Empty unless the file is a regular one, which can be read at any offset: its size
    // when it was opened.
    std::optional<std::uint64_t> regularFileSize() const;

private:
    static constexpr std::uint64_t NO_END = UINT64_MAX;

    InputFile(int file, const system::FileFacts& facts);

    std::size_t sizeBefore(std::uint64_t offset, std::size_t size) const;

    int file_;
    // The size of a regular file when it was opened, which is read at positions of its
    // own, not the system's; empty for anything else.
    std::optional<std::uint64_t> size_;
    std::uint64_t end_; // where reading stops: NO_END, or the size when it was opened
    std::uint64_t position_ = 0;
    bool ended_ = false; // a read met the end
};

// Why something that opened, such as a FIFO or a device, is not read as a regular file.
std::error_code notRegularFile();

} // namespace zemlo
