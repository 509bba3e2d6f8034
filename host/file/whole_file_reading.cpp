/*
 * Reads a descriptor to its end in 64 KiB pieces, appending each to the caller's string.
 */
#include "host/file/whole_file_reading.h"

#include "host/file/retried_calls.h"

WholeFileRead readWholeFile(int fd, std::string* bytes, std::size_t limit)
{
    char buffer[65536];
    while (true) {
        const ssize_t got = readRetried(fd, buffer, sizeof buffer);
        if (got < 0) {
            return WholeFileRead::Failed;
        }
        if (got == 0) {
            return WholeFileRead::Done;
        }
        bytes->append(buffer, static_cast<std::size_t>(got));
        // Checked after the append, and text already in `bytes` counts too.
        if (bytes->size() > limit) {
            return WholeFileRead::TooLarge;
        }
    }
}
