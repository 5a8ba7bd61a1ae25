// Files that share a log (a.c, a.h and a.asm all log to a.log) append their entries in the
// order of the report's rows, by path, whatever the threads and however the files are
// found: the same tree leaves the same logs, byte for byte, run after run.

#include "TreeTesting.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace zemlo::e2e {
namespace {

// Suffixes that all log to STEM.log, in an order that is not the order of the paths.
const std::vector<std::string> SHARING_SUFFIXES = {".h", ".c", ".inc", ".b.c", ".asm", ".cpp"};

struct Source {
    std::string path;
    bool assembler = false;
    std::int64_t lines = 0; // program lines, one a line, so that every entry differs
};

// Six files to a log, in three folders, and files with a log of their own between them.
std::vector<Source> sources() {
    std::vector<Source> all;
    std::int64_t lines = 1;
    for (const std::string folder : {"", "lib/", "lib/sub/"}) {
        for (int stem = 0; stem < 8; ++stem) {
            for (const std::string& suffix : SHARING_SUFFIXES) {
                const bool assembler = suffix == ".inc" || suffix == ".asm";
                all.push_back({folder + "s" + std::to_string(stem) + suffix, assembler, lines++});
            }
            all.push_back({folder + "alone" + std::to_string(stem) + ".c", false, lines++});
        }
    }
    return all;
}

std::string logNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.find('.', slash == std::string::npos ? 0 : slash + 1);
    return path.substr(0, dot) + ".log";
}

std::vector<File> filesOf(const std::vector<Source>& all) {
    std::vector<File> files;
    for (const Source& source : all)
        files.push_back({source.path, repeat(source.assembler ? ASM_LINE : C_LINE, source.lines)});
    return files;
}

// The CSV rows and the logs of a run that measures each of the paths, which may repeat.
struct Expected {
    std::string out;
    std::vector<ExpectedFile> logs;
};

Expected expectedFor(const std::vector<Source>& all, std::vector<std::string> paths,
                     const std::vector<File>& earlierLogs = {}) {
    std::map<std::string, Source> byPath;
    for (const Source& source : all)
        byPath[source.path] = source;
    std::sort(paths.begin(), paths.end());
    Expected expected{CSV_HEADER, {}};
    std::map<std::string, std::string> logs;
    for (const File& earlier : earlierLogs)
        logs[earlier.path] = earlier.bytes;
    for (const std::string& path : paths) {
        const Source& source = byPath.at(path);
        const std::string lines = std::to_string(source.lines);
        expected.out +=
            path + (source.assembler ? ",asm," : ",c,") + lines + ",0,0," + lines + ",0,0\r\n";
        logs[logNameOf(path)] += logEntry(path, {.program = source.lines, .checked = source.lines});
    }
    for (const auto& [name, bytes] : logs)
        expected.logs.push_back({name, bytes});
    return expected;
}

std::vector<std::string> pathsOf(const std::vector<Source>& all) {
    std::vector<std::string> paths;
    for (const Source& source : all)
        paths.push_back(source.path);
    return paths;
}

TEST(TreeLogOrder, EntriesThatShareALogComeInTheOrderOfTheirPathsWhateverTheThreads) {
    const std::vector<Source> all = sources();
    const std::vector<File> files = filesOf(all);
    const Expected walked = expectedFor(all, pathsOf(all));
    std::vector<std::string> shuffled = pathsOf(all);
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(22));
    std::string list;
    for (const std::string& path : shuffled)
        list += path + "\n";
    std::vector<File> withList = files;
    withList.push_back({"list", list});
    const std::vector<File> earlierLogs = {{"lib/s1.log", "an entry of an earlier run\r\n"}};
    const Expected afterEarlier = expectedFor(all, pathsOf(all), earlierLogs);
    std::vector<std::string> namedTwice = {"lib/s0.h"};
    for (const Source& source : all) {
        if (source.path.starts_with("lib/"))
            namedTwice.push_back(source.path);
    }
    const Expected twice = expectedFor(all, namedTwice);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (const std::string jobs : {"1", "4", "16"}) {
            checkTreeCases({
                {.name = "the walk on " + jobs + " threads",
                 .args = {"--log", "--format=csv", "-j", jobs},
                 .files = files,
                 .out = walked.out,
                 .logs = walked.logs},
                {.name = "a list in no order on " + jobs + " threads",
                 .args = {"--log", "--format=csv", "--files-from=list", "-j", jobs},
                 .files = withList,
                 .out = walked.out,
                 .logs = walked.logs},
                {.name = "after the entries of an earlier run, on " + jobs + " threads",
                 .args = {"--log", "--format=csv", "-j", jobs},
                 .files = files,
                 .earlierLogs = earlierLogs,
                 .out = afterEarlier.out,
                 .logs = afterEarlier.logs},
                {.name = "a file named, then walked again, on " + jobs + " threads",
                 .args = {"--log", "--format=csv", "-j", jobs, "lib/s0.h", "lib"},
                 .files = files,
                 .out = twice.out,
                 .logs = twice.logs},
            });
        }
    }
}

} // namespace
} // namespace zemlo::e2e
