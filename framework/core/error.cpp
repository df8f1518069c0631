#include "framework/core/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/date_time.h"
#include "platform/host_paths.h"

namespace {
bool errorReported = false;
const char OutOfMemoryText[] = "Out of Memory!";
constexpr int FormatBufferSize = 500;
} // namespace

Error Error::format(const char* fmt, ...) {
    char buffer[FormatBufferSize];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);

    // Console output wants CR LF where message boxes use a bare CR.
    size_t length = strlen(buffer);
    size_t crs = 0;
    for (size_t i = 0; i < length; ++i)
        if (buffer[i] == '\r') ++crs;
    Error error;
    if (crs == 0) {
        error.setMessage(buffer);
        return error;
    }
    std::unique_ptr<char[]> expanded(new char[length + crs + 1]);
    char* out = expanded.get();
    for (size_t i = 0; i < length; ++i) {
        *out++ = buffer[i];
        if (buffer[i] == '\r') *out++ = '\n';
    }
    *out = 0;
    error.setMessage(expanded.get());
    return error;
}

Error Error::outOfMemory() {
    Error error;
    // Aliasing a static text with an empty owner: nothing is allocated.
    error.message_ = std::shared_ptr<const char[]>(std::shared_ptr<const char[]>(), OutOfMemoryText);
    report(OutOfMemoryText);
    return error;
}

Error Error::namingFile(const char* fileName, const Error& error) {
    const char* message = error.message() ? error.message() : "";
    if (!fileName || !*fileName || std::strstr(message, fileName) || std::strcmp(message, OutOfMemoryText) == 0)
        return error;
    // Put together as it stands: the message's line ends are in their console form already.
    std::string text = std::string(fileName) + ": " + message;
    if (text.size() >= FormatBufferSize) text.resize(FormatBufferSize - 1);
    Error named;
    named.setMessage(text.c_str());
    return named;
}

void Error::setMessage(const char* text) {
    if (!text) text = "";
    size_t n = strlen(text) + 1;
    std::shared_ptr<char[]> copy(new char[n]);
    memcpy(copy.get(), text, n);
    message_ = std::move(copy);
    report(text);
}

void Error::report(const char* text) {
    bool already = errorReported;
    errorReported = true;
    if (already) return;
    const bool existed = platform::fileExists("qfn.bug");
    FILE* file = platform::openFile("qfn.bug", "a");
    if (!file) return;
    struct stat st;
    const off_t before = fstat(fileno(file), &st) == 0 ? st.st_size : 0;
    std::tm local = platform::localDateTime();
    // asctime's layout: "Sat Dec 12 13:29:37 2026"
    static const char* const Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const bool written = fprintf(file, "------------------------------------------\n") >= 0 &&
                         fprintf(file, "General Error Report\n") >= 0 &&
                         fprintf(file, "at %s %s %2d %02d:%02d:%02d %d\n\n", Days[local.tm_wday % 7],
                                 Months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                                 local.tm_year + 1900) >= 0 &&
                         fprintf(file, "%s\n", text) >= 0 && fflush(file) == 0;
    // A report is there whole or not at all: on a full disk the file goes back to what it was,
    // and a file this report made goes again (an empty one said nothing and looked like one).
    if (!written && existed && ftruncate(fileno(file), before) != 0) {
        // Not even the cut was taken: the file keeps what of the report got in.
    }
    fclose(file);
    if (!written && !existed) platform::removeFile("qfn.bug");
}

bool Error::reported() { return errorReported; }
void Error::resetReportedForTest() { errorReported = false; }
