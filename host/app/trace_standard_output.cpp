/*
 * Duplicates descriptor 1 first, then overwrites it with standard error, closing the duplicate on
 * failure.
 */
#include "host/app/trace_standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

int takeStandardOutputForTrace(std::string* error)
{
    // Text still buffered must reach the old stream before descriptor 1 changes.
    std::fflush(stdout);
    // Close-on-exec: whatever the plug-in starts does not inherit the trace.
    const int trace = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (trace < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        *error = "cannot keep standard output for the trace: " + std::string(std::strerror(errno));
        if (trace >= 0) {
            close(trace);
        }
        return -1;
    }
    return trace;
}
