#pragma once

// The editor's debugging output: a switchable line writer to standard error and the
// assertion report. Both switches start on.

// Sets the log switch; while it is off MuLogPrint writes nothing.
void MuLogEnabled(bool enabled);
// Sets whether a failed assertion aborts the process.
void MuShouldAbortOnAssertFailureEnabled(bool enabled);

// While the log switch is on, writes one line to standard error: the local time
// ("HH:mm:ss"), the last path component of `file`, the line number and the function, each
// followed by ":" (the function by ": "), then the printf-style message and a line end.
// A line with characters outside ASCII is not written.
[[gnu::format(printf, 4, 5)]] void MuLogPrint(const char* function, const char* file, int line, const char* format, ...);

// Reports "Failed, requires '<expression>'" through MuLogPrint, then aborts the process
// while the abort-on-assert switch is on; otherwise returns.
void MuAssertFailed(const char* function, const char* expression, const char* file, int line);

// Aborts the process.
[[noreturn]] void MuLogAbort();

// Convenience forms that supply the function, file and line of the call.
#define MuLog(...) MuLogPrint(__func__, __FILE__, __LINE__, __VA_ARGS__)
#define MuAssert(expression) \
    ((expression) ? static_cast<void>(0) : MuAssertFailed(__func__, #expression, __FILE__, __LINE__))
