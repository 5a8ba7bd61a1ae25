/*
 * Wraps the system's file calls behind plain descriptors, with failures returned as values and
 * their reason left in errno for lastError. Reads and writes go through transferLength, which caps
 * a single call, and loops pick up what an interrupted or partial call left undone. Both forms of
 * writeAll hold a WriteInFlight around their whole loop, so a stop signal falls between writes.
 * Opening for reading also gathers the file's facts, which compare it with the standard streams;
 * prepareStandardStreams must therefore have run before the first file is opened.
 */
#include "platform/System.h"

#include "platform/StopSignals.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <sched.h>
#include <sys/uio.h>
#include <unistd.h>
#endif

namespace zemlo::system {
namespace {

#if defined(_WIN32)
// The tool does its own text-mode translation, the same on every system, so the C
// runtime's must stay out of the way.
constexpr int BINARY = O_BINARY;
using Length = unsigned int;
#else
constexpr int BINARY = 0;
using Length = std::size_t;
#endif

// The most that one read or write call takes; Windows counts in 32 bits.
constexpr std::size_t MAX_TRANSFER = 1 << 30;

// Cuts a large request down instead of refusing it: 3 GiB becomes 1 GiB, and the caller sees a
// short transfer. The cap also fits 32 bits, so the cast loses nothing.
Length transferLength(std::size_t size) {
    return static_cast<Length>(size < MAX_TRANSFER ? size : MAX_TRANSFER);
}

} // namespace

bool sameFileName(std::string_view first, std::string_view second) {
#if defined(_WIN32)
    // Folds ASCII letters only, independent of the locale; the bytes of other letters have to
    // match exactly.
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (first.size() != second.size())
        return false;
    for (std::size_t i = 0; i < first.size(); ++i)
        if (lower(first[i]) != lower(second[i]))
            return false;
    return true;
#else
    return first == second;
#endif
}

void prepareStandardStreams() {
#if defined(_WIN32)
    static_cast<void>(_setmode(STANDARD_OUTPUT, O_BINARY));
    static_cast<void>(_setmode(STANDARD_ERROR, O_BINARY));
#else
    // Goes upwards because open returns the lowest free number. With 0 and 2 closed, the first
    // open yields 0 and a later one yields 2, each already in its place.
    for (const int stream : {STANDARD_INPUT, STANDARD_OUTPUT, STANDARD_ERROR}) {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int nowhere = open("/dev/null", O_RDWR);
        // When the number is already the stream's own, the descriptor must stay open. Otherwise it
        // is copied there and the spare one closed.
        if (nowhere != NO_FILE && nowhere != stream) {
            static_cast<void>(dup2(nowhere, stream));
            closeFile(nowhere);
        }
    }
    // With these ignored, the write itself fails, with EPIPE or EFBIG, and writeAll returns false.
    // isClosedPipe recognises the first of them.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool isTerminal(int file) {
    return isatty(file) == 1;
}

// The limit itself counts as small: 262144 bytes give false, 262145 give true.
bool isWorthReadAhead(std::uint64_t size) {
    constexpr std::uint64_t LARGEST_SINGLE_READ = 256 * 1024; // what a reader takes at once
    return size > LARGEST_SINGLE_READ;
}

void adviseSequentialReading([[maybe_unused]] int file) {
#if !defined(_WIN32)
    static_cast<void>(posix_fadvise(file, 0, 0, POSIX_FADV_SEQUENTIAL)); // a hint only
#endif
}

// The caller's facts are assigned only on success; after NO_FILE they are as they were.
int openForReading(const std::string& name, FileFacts& facts) {
    const int file = open(name.c_str(), O_RDONLY | BINARY);
    if (file == NO_FILE)
        return NO_FILE;
    const std::optional<FileFacts> found = factsOf(file);
    if (!found || found->folder) {
        // A folder opens on some systems, but can never be read as a file.
        closeFile(file);
        // Set after closeFile, since close may change errno itself.
        errno = EISDIR; // what lastError tells of it
        return NO_FILE;
    }
    facts = *found;
    // A pipe or a device is read as it comes; a small file in one read.
    if (facts.regularSize && isWorthReadAhead(*facts.regularSize))
        adviseSequentialReading(file);
    return file;
}

int openForReading(const std::string& name) {
    FileFacts facts;
    return openForReading(name, facts);
}

int openForAppending(const std::string& name) {
#if defined(_WIN32)
    // Append rights alone make the system put every write at the end of the file, as one
    // piece; the C runtime's own append mode seeks first, and parallel runs would then
    // overwrite each other's entries.
    const HANDLE handle = CreateFileA(name.c_str(), FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return NO_FILE;
    // On success the descriptor owns the handle, and closing the descriptor closes both. Only when
    // no descriptor could be made does the handle have to be closed here.
    const int file = _open_osfhandle(reinterpret_cast<intptr_t>(handle), O_WRONLY | O_BINARY);
    if (file == NO_FILE)
        CloseHandle(handle);
    return file;
#else
    // O_APPEND makes the system find the end and write there in one step, so parallel runs don't
    // overwrite each other. The umask narrows the 0666.
    return open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
#endif
}

int openForWriting(const std::string& name) {
#if defined(_WIN32)
    return open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | BINARY, 0666);
#else
    return open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
#endif
}

std::size_t readSome(int file, char* buffer, std::size_t size) {
    for (;;) {
        // An interrupted read that fails with EINTR has taken no bytes, so repeating it loses
        // nothing.
        const auto got = read(file, buffer, transferLength(size));
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            return 0;
    }
}

std::size_t readOnceAt(int file, char* buffer, std::size_t size, std::uint64_t offset) {
#if defined(_WIN32)
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file));
    OVERLAPPED position{};
    // The offset travels in two 32-bit halves: 5 GiB, 0x140000000, gives Offset 0x40000000 and
    // OffsetHigh 1.
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (ReadFile(handle, buffer, transferLength(size), &got, &position) == 0)
        return 0;
    return got;
#else
    for (;;) {
        const auto got = pread(file, buffer, transferLength(size), static_cast<off_t>(offset));
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            return 0;
    }
#endif
}

std::size_t readAt(int file, char* buffer, std::size_t size, std::uint64_t offset) {
    std::size_t total = 0;
    while (total < size) {
        // Buffer and offset advance together: if 10 bytes are wanted from offset 100 and 4 arrive,
        // the next call asks for 6 from 104. A result of 0 ends the loop with what has been
        // gathered.
        const std::size_t got = readOnceAt(file, buffer + total, size - total, offset + total);
        if (got == 0)
            return total;
        total += got;
    }
    return total;
}

std::optional<std::uint64_t> regularFileSize(int file) {
#if defined(_WIN32)
    struct _stati64 status {};
    if (_fstati64(file, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG)
        return std::nullopt;
#else
    struct stat status {};
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
#endif
    return static_cast<std::uint64_t>(status.st_size);
}

namespace {

// Empty when the system cannot tell, as Windows cannot for a pipe or a console.
std::optional<bool> sameFileIfKnown(int first, int second) {
#if defined(_WIN32)
    BY_HANDLE_FILE_INFORMATION firstInfo{};
    BY_HANDLE_FILE_INFORMATION secondInfo{};
    const auto handleOf = [](int file) { return reinterpret_cast<HANDLE>(_get_osfhandle(file)); };
    if (GetFileInformationByHandle(handleOf(first), &firstInfo) == 0 ||
        GetFileInformationByHandle(handleOf(second), &secondInfo) == 0)
        return std::nullopt;
    return firstInfo.dwVolumeSerialNumber == secondInfo.dwVolumeSerialNumber &&
           firstInfo.nFileIndexHigh == secondInfo.nFileIndexHigh &&
           firstInfo.nFileIndexLow == secondInfo.nFileIndexLow;
#else
    struct stat firstStatus {};
    struct stat secondStatus {};
    if (fstat(first, &firstStatus) != 0 || fstat(second, &secondStatus) != 0)
        return std::nullopt;
    // Both numbers are needed, since inode numbers repeat from one file system to another.
    return firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
#endif
}

} // namespace

#if !defined(_WIN32)
namespace {

struct FileIdentity {
    dev_t device = 0;
    ino_t node = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::optional<FileIdentity> identityOf(int file) {
    struct stat status {};
    if (fstat(file, &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

} // namespace
#endif

std::optional<FileFacts> factsOf(int file) {
    FileFacts facts;
#if defined(_WIN32)
    struct _stati64 status {};
    if (_fstati64(file, &status) != 0)
        return std::nullopt;
    facts.folder = (status.st_mode & _S_IFMT) == _S_IFDIR;
    if ((status.st_mode & _S_IFMT) == _S_IFREG)
        facts.regularSize = static_cast<std::uint64_t>(status.st_size);
    facts.standardOutputOrError = sameFile(file, STANDARD_OUTPUT) || sameFile(file, STANDARD_ERROR);
#else
    struct stat status {};
    if (fstat(file, &status) != 0)
        return std::nullopt;
    facts.folder = S_ISDIR(status.st_mode);
    if (S_ISREG(status.st_mode))
        facts.regularSize = static_cast<std::uint64_t>(status.st_size);
    // Looked at once: a tree's run opens thousands of files, and the streams stay put.
    static const std::optional<FileIdentity> output = identityOf(STANDARD_OUTPUT);
    // Initialised once even when several threads arrive together. A stream redirected later would
    // still be compared by its old identity.
    static const std::optional<FileIdentity> error = identityOf(STANDARD_ERROR);
    const FileIdentity identity{status.st_dev, status.st_ino};
    // A stream that could not be looked at is an empty optional, which equals no identity.
    facts.standardOutputOrError = identity == output || identity == error;
#endif
    return facts;
}

// An unknown answer is false here and in differentFiles too, so neither may be used as the
// negation of the other.
bool sameFile(int first, int second) {
    return sameFileIfKnown(first, second).value_or(false);
}

bool differentFiles(int first, int second) {
    return !sameFileIfKnown(first, second).value_or(true);
}

std::size_t availableProcessors() {
#if !defined(_WIN32)
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // The call fails where the machine has more processors than cpu_set_t can hold; the count
    // below then serves instead.
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&allowed));
#endif
    const unsigned processors = std::thread::hardware_concurrency(); // 0 when unknown
    return processors > 0 ? processors : 1;
}

namespace {

// Drops what each call took: of 10 bytes with 4 written, the next call gets the last 6. A result
// of 0 counts as failure, so the loop cannot spin without progress. Empty bytes succeed without a
// call.
bool writeEverything(int file, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = write(file, bytes.data(), transferLength(bytes.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool writeEverything(int file, std::string_view first, std::string_view second) {
#if !defined(_WIN32)
    while (!first.empty() && !second.empty()) {
        // iovec has no const form; writev only reads through these pointers.
        const iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                                {const_cast<char*>(second.data()), second.size()}};
        const auto written = writev(file, parts, 2);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        const auto done = static_cast<std::size_t>(written);
        // Take 5 bytes and then 7. If 3 are written, 2 of the first remain and both parts go round
        // again; if 8 are written, the first is done and the second keeps its last 4, which the
        // single-part loop below sends.
        if (done < first.size()) {
            first.remove_prefix(done);
        } else {
            second.remove_prefix(done - first.size());
            first = {};
        }
    }
#endif
    // Sends whatever remains, and on Windows both parts in turn. The second is not attempted once
    // the first has failed.
    return writeEverything(file, first) && writeEverything(file, second);
}

} // namespace

bool writeAll(int file, std::string_view bytes) {
    // Held outside the loop, so a stop cannot fall between two partial writes. Neither writeAll
    // calls the other, because a WriteInFlight must not be nested on one thread.
    const WriteInFlight whole;
    return writeEverything(file, bytes);
}

bool writeAll(int file, std::string_view first, std::string_view second) {
    const WriteInFlight whole;
    return writeEverything(file, first, second);
}

// Not repeated after EINTR: Linux has freed the number by then, and another thread may already
// have been given it.
void closeFile(int file) {
    static_cast<void>(close(file)); // nothing is left to do when closing fails
}

// Must be read before another call that can set errno, closeFile included.
std::error_code lastError() {
    return {errno, std::generic_category()};
}

bool isClosedPipe(const std::error_code& writeFailure) {
#if defined(_WIN32)
    // The C runtime tells a pipe without a reader as an invalid argument.
    if (writeFailure == std::errc::invalid_argument)
        return true;
#endif
    return writeFailure == std::errc::broken_pipe;
}

} // namespace zemlo::system
