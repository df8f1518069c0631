// The one exception of the system: a message text. The first error of a run is appended to
// the report file "qfn.bug".
#pragma once
#include <memory>

class Error {
public:
    Error() = default;
    // Builds the message printf-style (at most 499 characters, then a line feed inserted after
    // every carriage return) and stores it; returns the error for the caller to throw.
    static Error format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
    // "Out of Memory!" without allocating: the heap is exhausted when it is raised.
    static Error outOfMemory();
    // The error of a file's reader or writer as the player needs it: "NAME: message", or the
    // error as it was when its message names the file already (or it is "Out of Memory!").
    static Error namingFile(const char* fileName, const Error& error);

    // Stores a copy of the text; the first call of the run also writes the report.
    void setMessage(const char* text);
    // Null for an error that never got a message.
    const char* message() const { return message_.get(); }

    // The report flag of this process; for tests.
    static bool reported();
    static void resetReportedForTest();

private:
    static void report(const char* text);
    std::shared_ptr<const char[]> message_;
};

// Runs the work on a file; an Error it raises comes out naming the file (Error::namingFile).
template <class Work>
void withFileNamed(const char* fileName, Work&& work) {
    try {
        work();
    } catch (const Error& e) {
        throw Error::namingFile(fileName, e);
    }
}
