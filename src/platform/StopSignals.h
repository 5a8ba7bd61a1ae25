#pragma once

// The signals that ask a run to stop: SIGTERM, SIGINT, SIGHUP and SIGQUIT. Left to their
// default action, one that comes while a write to a file is in flight ends the process
// inside it, and the system cuts the write short at a page: the file then ends inside a
// line. Held off while writing, they stop a run only between two writes, so that every
// write the tool makes, of its output, its messages or a log entry, goes out whole.
namespace zemlo::system {

// From here on a stop signal that comes while a write is in flight, on any thread, waits
// for the last such write to end, and then ends the process as it would have ended it: the
// same status to the shell. One that comes between writes ends it at once, and so does a
// second one while the first waits, for a write that cannot go on (into a pipe that nobody
// reads, say). A signal that the run was started with ignored, as nohup ignores SIGHUP,
// stays ignored. SIGKILL cannot be held. Called once, first, before any thread starts; on
// Windows it does nothing.
void stopOnlyBetweenWrites();

// Held over one write, whole: from its start to its end no stop signal ends the process.
// Where a stop already waits, the write is not begun, and the thread waits for the end that
// the last write in flight brings. Not nested on one thread.
class WriteInFlight {
public:
    WriteInFlight();
    ~WriteInFlight();
    WriteInFlight(const WriteInFlight&) = delete;
    WriteInFlight& operator=(const WriteInFlight&) = delete;
};

} // namespace zemlo::system
