/*
 * Keeps one descriptor for the whole process and sends each report to it as a single line "at
 * entry frame context", which the waiting parent parses; a negative descriptor drops the reports.
 */
#include "host/validate/check_progress.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {
int channel = -1;
}

void setProgressChannel(int fd) { channel = fd; }

void reportProgress(const char* entryPoint, int frame, const char* context)
{
    if (channel < 0) {
        return;
    }
    char line[256];
    const int length = std::snprintf(line, sizeof line, "at %s %d %s\n", entryPoint, frame, context);
    if (length > 0) {
        // One write below PIPE_BUF: never interleaved with another process's line.
        const ssize_t ignored = write(channel, line, std::strlen(line));
        (void)ignored;
    }
}
