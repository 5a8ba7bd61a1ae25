#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// The few calls into the operating system that the tool makes, one thin wrapper each. This
// is the only code that sees system calls, errno or platform headers.
namespace zemlo::system {

inline constexpr int NO_FILE = -1;
inline constexpr int STANDARD_INPUT = 0;
inline constexpr int STANDARD_OUTPUT = 1;
inline constexpr int STANDARD_ERROR = 2;

// What ends a path component.
#if defined(_WIN32)
inline constexpr std::string_view PATH_SEPARATORS = "/\\";
#else
inline constexpr std::string_view PATH_SEPARATORS = "/";
#endif

// Whether two file names name the same file as far as their spelling tells: on Windows
// letters match whatever their case.
bool sameFileName(std::string_view first, std::string_view second);

// Called first, before anything is opened. Standard input, output and error are open from
// here on: one that was closed is opened on the null device, so that no file the tool opens
// can take its number and receive console text. Standard output and standard error take
// bytes as they are, and a closed pipe or a file-size limit behind either is a failed
// write rather than the end of the process.
void prepareStandardStreams();

bool isTerminal(int file);

// What one look at an open file tells of it.
struct FileFacts {
    bool folder = false;
    std::optional<std::uint64_t> regularSize; // empty unless it is a regular file
    // Whether standard output or standard error is this very file, such as an input that
    // standard output is appended to.
    bool standardOutputOrError = false;
};

// Empty when the system cannot tell, with the reason in lastError. Standard output and
// standard error are looked at once, on the first call: nothing the tool does moves them.
std::optional<FileFacts> factsOf(int file);

// Whether reading a file of this size sequentially is worth a hint to the system: one read
// takes a smaller file whole.
bool isWorthReadAhead(std::uint64_t size);
// Tells the system that the file will be read from start to end; a hint only.
void adviseSequentialReading(int file);

// NO_FILE when the file cannot be opened for reading; a folder cannot.
int openForReading(const std::string& name);
// The same, with the facts of the file opened.
int openForReading(const std::string& name, FileFacts& facts);

// Creates the file when it is absent; every write goes to its end. NO_FILE on failure.
int openForAppending(const std::string& name);

// Creates the file, or empties the one there, for writing from its start. NO_FILE on
// failure.
int openForWriting(const std::string& name);

// Up to size bytes; 0 at the end of the file and when it can be read no further.
std::size_t readSome(int file, char* buffer, std::size_t size);

// Up to size bytes from offset on, as one read of the system's gives them: fewer than
// size at the end of the file, and also before it, as the system sees fit; 0 at the end
// and when the file can be read no further. Otherwise as readAt.
std::size_t readOnceAt(int file, char* buffer, std::size_t size, std::uint64_t offset);

// Up to size bytes from offset on; several threads can read one file at once. Fewer only
// at the end of the file and where it can be read no further. On Windows this moves the
// file's own position, elsewhere it leaves it alone: a caller that mixes it with readSome
// must keep the position itself.
std::size_t readAt(int file, char* buffer, std::size_t size, std::uint64_t offset);

// The size of a regular file; empty for anything else, such as a pipe or a device, which
// can only be read from start to end.
std::optional<std::uint64_t> regularFileSize(int file);

// Whether two open files are one and the same file, such as an input that standard output
// is appended to.
bool sameFile(int first, int second);
// Whether two open files are known to be different ones; Windows cannot tell for a pipe or
// a console, which are then neither the same nor different.
bool differentFiles(int first, int second);

// How many processors this process may run on, which a CPU affinity set with taskset, say,
// can make fewer than the machine has; at least 1.
std::size_t availableProcessors();

// All of bytes, resuming after a signal or a short write; false when a write fails. A stop
// signal that comes meanwhile waits for the end of the call (see StopSignals.h).
bool writeAll(int file, std::string_view bytes);
// All of first, then all of second, in one system call where the system has one for it.
bool writeAll(int file, std::string_view first, std::string_view second);

void closeFile(int file);

// Why the last call above failed on this thread, such as "No such file or directory".
std::error_code lastError();

// Whether a failed write met a pipe whose reader has gone, as `head` leaves it.
bool isClosedPipe(const std::error_code& writeFailure);

} // namespace zemlo::system
