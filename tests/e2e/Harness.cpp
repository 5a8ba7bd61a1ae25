// Running one case: a fresh folder, the files the case names, the run, and the comparison
// of every byte the run leaves behind.

#include "Harness.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace zemlo::e2e {

namespace fs = std::filesystem;

namespace {

// Turns a status into words, so a mismatch reads as its cause and not as a bare number. TIMED_OUT
// (2000) also lies above KILLED_BY_SIGNAL (1000), so it has to be tested first; 1009 becomes
// "killed by signal 9" and 3 becomes "exit status 3".
std::string statusText(int status) {
    if (status == TIMED_OUT) {
        return "timed out";
    }
    if (status > KILLED_BY_SIGNAL) {
        return "killed by signal " + std::to_string(status - KILLED_BY_SIGNAL);
    }
    return "exit status " + std::to_string(status);
}

// Links come last because create_symlink makes no parent folders: a link in a subfolder relies on
// the folders and files created before it. A path in both files and earlierLogs ends up with the
// earlier log's bytes, since write truncates.
void prepare(const CaseFolder& folder, const Case& c) {
    for (const std::string& name : c.folders) {
        folder.makeFolder(name);
    }
    if (!c.workDir.empty()) {
        folder.makeFolder(c.workDir);
    }
    for (const File& file : c.files) {
        folder.write(file.path, file.bytes);
    }
    for (const File& file : c.earlierLogs) {
        folder.write(file.path, file.bytes);
    }
    for (const Link& link : c.links) {
        std::error_code error;
        fs::create_symlink(link.target, folder.pathOf(link.path), error);
        EXPECT_FALSE(error) << "cannot create link " << link.path;
    }
}

// Every path a case may leave behind, with the folders that hold them.
std::set<std::string> allowedPaths(const CaseFolder& folder, const Case& c) {
    std::set<std::string> allowed;
    auto allow = [&](const std::string& relative) {
        // Climbs from the path to just below the case folder, adding each step: "a/b/p.log" allows
        // a/b/p.log, a/b and a. The normal form matches the one checkFiles looks up, so "./p.log"
        // and "p.log" are the same entry.
        for (fs::path p = fs::path(folder.pathOf(relative)).lexically_normal();
             p.string().size() > folder.path().size(); p = p.parent_path()) {
            allowed.insert(p.string());
        }
    };
    for (const std::string& name : c.folders) {
        allow(name);
    }
    allow(c.workDir.empty() ? "." : c.workDir);
    for (const File& file : c.files) {
        allow(file.path);
    }
    for (const File& file : c.earlierLogs) {
        allow(file.path);
    }
    for (const Link& link : c.links) {
        allow(link.path);
    }
    for (const ExpectedFile& log : c.logs) {
        // A log that must be absent gets no entry, so the sweep in checkFiles reports it too if it
        // turns up, unless the case lists that path elsewhere.
        if (log.bytes) {
            allow(log.path);
        }
    }
    return allowed;
}

// Compares inputs, logs and links one by one, then sweeps the folder for anything the case did not
// name. Contents of earlierLogs are compared only where logs names the same path.
void checkFiles(const CaseFolder& folder, const Case& c) {
    for (const File& file : c.files) {
        const auto now = folder.read(file.path);
        if (!now) {
            ADD_FAILURE() << "input file " << file.path << " is gone";
            continue;
        }
        expectBytes("input file " + file.path + " (must be unchanged)", *now, file.bytes);
    }
    for (const ExpectedFile& log : c.logs) {
        const auto bytes = folder.read(log.path);
        if (!log.bytes) {
            EXPECT_FALSE(bytes.has_value()) << log.path << " must not exist";
            continue;
        }
        if (!bytes) {
            ADD_FAILURE() << "log file " << log.path << " does not exist";
            continue;
        }
        expectBytes("log file " + log.path, *bytes, *log.bytes);
    }
    for (const Link& link : c.links) {
        std::error_code error;
        // Reads the link itself without following it, so a link replaced by a regular file fails
        // here even if the bytes are right.
        const fs::path target = fs::read_symlink(folder.pathOf(link.path), error);
        EXPECT_TRUE(!error && target == link.target) << link.path << " must stay a link";
    }
    const std::set<std::string> allowed = allowedPaths(folder, c);
    std::error_code error;
    // The iterator does not descend into linked folders, so what lies behind a link is not taken
    // for a leftover.
    for (auto it = fs::recursive_directory_iterator(folder.path(), error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string found = it->path().lexically_normal().string();
        if (!allowed.contains(found)) {
            ADD_FAILURE() << "unexpected file left behind: "
                          << found.substr(folder.path().size() + 1);
        }
    }
}

RunResult runCase(const Case& c, const CaseFolder& folder, Wiring wiring) {
    const std::string binary = c.program.empty() ? std::string(ZEMLO_BINARY) : c.program;
    return runProgram(binary, c.args, folder.pathOf(c.workDir), wiring, c.input);
}

} // namespace

ExpectedFile absent(std::string path) {
    return ExpectedFile{std::move(path), std::nullopt};
}

CaseFolder::CaseFolder() {
    // mkdtemp overwrites the six X in place, so the pattern has to be a writable string; the
    // result is the folder's real name.
    std::string pattern = (fs::temp_directory_path() / "zemlo-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed: errno " << errno;
    }
    root = pattern;
}

CaseFolder::~CaseFolder() {
    std::error_code error;
    // A case may have taken away write permission from a folder; give it back first.
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // is_directory and permissions both follow links, so without the second test a link to a
        // folder elsewhere would have that folder's permissions changed. A folder is visited
        // before its contents, so access is back by the time the iterator enters it.
        if (it->is_directory() && !it->is_symlink()) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
    fs::remove_all(root, error);
}

std::string CaseFolder::pathOf(std::string_view relative) const {
    return root + "/" + std::string(relative);
}

void CaseFolder::write(std::string_view relative, std::string_view bytes) const {
    const fs::path path = pathOf(relative);
    std::error_code error;
    // The error is not looked at here: if the parent is missing, the stream fails to open and the
    // check at the end reports it.
    fs::create_directories(path.parent_path(), error);
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(stream.good()) << "cannot write " << relative;
}

void CaseFolder::makeFolder(std::string_view relative) const {
    std::error_code error;
    fs::create_directories(pathOf(relative), error);
    EXPECT_FALSE(error) << "cannot make folder " << relative;
}

std::optional<std::string> CaseFolder::read(std::string_view relative) const {
    return readAbsolute(pathOf(relative));
}

// Gives nothing for a missing path, a folder or a FIFO, and an empty string for an empty file, so
// callers can tell "absent" from "empty". The type test comes before the open because opening a
// FIFO could block. A link to a regular file yields the target's bytes.
std::optional<std::string> CaseFolder::readAbsolute(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// If both strings have at most 8192 bytes, googletest prints them whole; otherwise only the sizes
// and up to 80 bytes from the first difference are shown.
void expectBytes(std::string_view what, const std::string& actual, const std::string& expected) {
    constexpr std::size_t SHOWN_IN_FULL = 8192;
    if (actual.size() <= SHOWN_IN_FULL && expected.size() <= SHOWN_IN_FULL) {
        EXPECT_EQ(actual, expected) << what;
        return;
    }
    if (actual == expected) {
        return;
    }
    // The search stops at the shorter length, so when one string is the start of the other, that
    // length is the answer: 9000 bytes against the same 9000 plus 5 more differ at byte 9000, with
    // "" shown for the shorter one. substr accepts a position equal to the size.
    const auto firstDifference = static_cast<std::size_t>(
        std::mismatch(actual.begin(),
                      actual.begin() +
                          static_cast<std::ptrdiff_t>(std::min(actual.size(), expected.size())),
                      expected.begin())
            .first -
        actual.begin());
    ADD_FAILURE() << what << ": " << actual.size() << " bytes instead of " << expected.size()
                  << ", first difference at byte " << firstDifference << ": actual "
                  << testing::PrintToString(actual.substr(firstDifference, 80)) << ", expected "
                  << testing::PrintToString(expected.substr(firstDifference, 80));
}

bool testingWindowsBuild() {
    // Judged by the name of the configured binary alone; a case's own program has no influence.
    return std::string_view(ZEMLO_BINARY).ends_with(".exe");
}

// The inner block ends the first CaseFolder before the second run starts, and that run prepares
// its own, so logs written by the first cannot leak into it.
void checkCase(const Case& c) {
    SCOPED_TRACE("case: " + c.name);
    {
        const CaseFolder folder;
        prepare(folder, c);
        const RunResult result = runCase(c, folder, c.wiring);
        EXPECT_EQ(statusText(result.status), statusText(c.status));
        // With a closed or full stream there is no complete output to compare, so the case's out
        // or err is ignored for that stream; the exit status and the files are still checked.
        const bool stdoutCaptured =
            c.wiring != Wiring::StdoutClosedPipe && c.wiring != Wiring::StdoutFull &&
            c.wiring != Wiring::StdoutClosedEarly && c.wiring != Wiring::StdoutClosed;
        const bool stderrCaptured = c.wiring != Wiring::StderrClosedPipe &&
                                    c.wiring != Wiring::StderrFull &&
                                    c.wiring != Wiring::StderrClosed;
        if (stdoutCaptured) {
            expectBytes("standard output", result.out, c.out);
        }
        if (stderrCaptured) {
            expectBytes("standard error", result.err, c.err);
        }
        checkFiles(folder, c);
    }
    if (!c.merged) {
        return;
    }
    SCOPED_TRACE("both streams on one pipe");
    const CaseFolder folder;
    prepare(folder, c);
    // OnePipe replaces the case's own wiring here, and both streams arrive in result.out, so
    // merged is compared with that alone. Status and files must come out the same as in the first
    // run.
    const RunResult result = runCase(c, folder, Wiring::OnePipe);
    EXPECT_EQ(statusText(result.status), statusText(c.status));
    expectBytes("standard output and standard error on one pipe", result.out, *c.merged);
    checkFiles(folder, c);
}

} // namespace zemlo::e2e
