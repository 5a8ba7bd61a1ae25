#pragma once

// End-to-end harness: each case is one row that names the arguments, the files the run finds,
// and every byte the run must leave behind: standard output, standard error, the exit status
// and the log files. The built binary runs in a fresh temporary folder with no standard input.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemlo::e2e {

// Where the tool's standard output and standard error go during a run.
enum class Wiring {
    SeparatePipes,     // one pipe per stream, both captured
    OnePipe,           // both streams on one pipe, so the bytes show the order of the two
    StdoutClosedPipe,  // standard output is a pipe whose read end was closed before the run
    StdoutClosedEarly, // standard output is a pipe closed after its first 10 bytes, as by head
    StdoutFull,        // standard output is /dev/full: every write fails
    StderrClosedPipe,
    StderrFull,
    StdoutClosed, // the descriptor itself is closed, as by the shell's >&-
    StderrClosed,
};

struct File {
    std::string path; // relative to the case folder
    std::string bytes;
};

struct Link {
    std::string path; // relative to the case folder
    std::string target;
};

// A file the run must leave with exactly these bytes, or, without bytes, must not create.
struct ExpectedFile {
    std::string path;
    std::optional<std::string> bytes;
};

ExpectedFile absent(std::string path);

struct Case {
    std::string name{};
    std::vector<std::string> args{};
    std::vector<File> files{};       // input files; must be unchanged after the run
    std::vector<File> earlierLogs{}; // log contents left by earlier runs
    std::vector<std::string> folders{};
    std::vector<Link> links{};
    std::string workDir{}; // the run's working folder, relative to the case folder
    Wiring wiring = Wiring::SeparatePipes;
    std::string out{};
    std::string err{};
    int status = 0;
    std::vector<ExpectedFile> logs{};
    std::optional<std::string> merged{}; // both streams on one pipe, when the order matters
    std::string program{};               // the binary to run; empty: zemlo
    std::string input{}; // a file given as standard input, relative to workDir; or none
};

// Whether the binary under test is the Windows build, run through a launcher such as wine.
// Its file names follow Windows rules: no "*" or "?", no trailing dot, letters match
// whatever their case, and names such as "nul" are devices.
bool testingWindowsBuild();

// Runs the case (twice when it has a merged expectation) and reports every difference.
// Besides the expected files, nothing may appear in the case folder.
void checkCase(const Case& c);

// Exit status of a process that did not exit normally.
inline constexpr int KILLED_BY_SIGNAL = 1000; // plus the signal number
inline constexpr int TIMED_OUT = 2000;

struct RunResult {
    std::string out; // with Wiring::OnePipe: both streams in the order written
    std::string err;
    int status = 0;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class CaseFolder {
public:
    CaseFolder();
    ~CaseFolder();
    CaseFolder(const CaseFolder&) = delete;
    CaseFolder& operator=(const CaseFolder&) = delete;

    const std::string& path() const { return root; }
    std::string pathOf(std::string_view relative) const;
    void write(std::string_view relative, std::string_view bytes) const;
    void makeFolder(std::string_view relative) const;
    std::optional<std::string> read(std::string_view relative) const;
    static std::optional<std::string> readAbsolute(const std::string& path);

private:
    std::string root;
};

// environment: "NAME=value" entries that the run gets besides this process's environment,
// in place of any entries of the same names.
RunResult runZemlo(const std::vector<std::string>& args, const std::string& workDir,
                   Wiring wiring = Wiring::SeparatePipes,
                   const std::vector<std::string>& environment = {});

// The same for another binary, such as zemlo-tree, with standard input read from the file
// inputPath (relative to workDir) unless that is empty.
RunResult runProgram(const std::string& binary, const std::vector<std::string>& args,
                     const std::string& workDir, Wiring wiring = Wiring::SeparatePipes,
                     const std::string& inputPath = {});

// A run with more around it than a case row holds.
struct Launch {
    std::vector<std::string> args;
    std::string workDir;
    std::vector<std::string> limits{}; // resource limits as prlimit takes them: "--stack=131072"
    std::string stdoutFile{};          // standard output goes to this file, not to a pipe
    bool stdoutAppends = false;        // that file opened as the shell's >> does, else as >
    std::vector<std::string> environment{}; // as for runZemlo
    std::string program{};                  // the binary to run; empty: zemlo
    std::string input{}; // a file given as standard input, relative to workDir; or none
};

// A run started and not yet waited for. Its standard output, unless it goes to a file, and
// its standard error are read by finishZemlo.
struct StartedRun {
    int pid = -1;
    int out = -1;
    int err = -1;
};

StartedRun startZemlo(const Launch& launch);
RunResult finishZemlo(StartedRun& run);

// Compares bytes; long ones are reported by size and first difference instead of in full.
void expectBytes(std::string_view what, const std::string& actual, const std::string& expected);

// Builders of expected bytes. The tool writes every line end as CR LF.

std::string crlf(std::string_view text); // every "\n" becomes "\r\n"
std::string repeat(std::string_view text, std::int64_t times);

extern const std::string BANNER;
extern const std::string USAGE;

struct Counts {
    std::int64_t commented = 0;
    std::int64_t empty = 0;
    std::int64_t program = 0;
    std::int64_t checked = 0;
};

std::string consoleSummary(Counts counts);
std::string logEntry(std::string_view inputName, Counts counts);
std::string consolePrice(std::int64_t rate, std::string_view price);
std::string logPrice(std::int64_t rate, std::string_view price);

// A C source of exactly some size whose last line, a comment, ends at its last byte, and
// its counts.
struct SizedSource {
    std::string text;
    Counts counts;
};
SizedSource endingInAComment(std::size_t size); // size at least 3

// Sizes just before, at and just after those that a small file's block and a larger file's
// reads take.
inline constexpr std::size_t SIZES_AROUND_READS[] = {
    3, 4095, 4096, 4097, 64 * 1024, 256 * 1024 - 1, 256 * 1024, 256 * 1024 + 1, 512 * 1024};

} // namespace zemlo::e2e
