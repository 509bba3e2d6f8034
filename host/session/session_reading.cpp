/*
 * Turns a path or stdin into one descriptor, turns folders away and hands the rest to a
 * size-capped read, so both sources share the same checks and messages.
 */
#include "host/session/session_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/file/retried_calls.h"
#include "host/file/whole_file_reading.h"

bool readSessionText(const std::string& path, std::string* text, std::string* error)
{
    const std::string name = path == "-" ? "<stdin>" : path;
    const int fd = path == "-" ? STDIN_FILENO : retriedCall([&] { return open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0) {
        *error = "session " + name + ": cannot read: " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Opening a folder read-only succeeds, so it has to be caught here; when fstat itself fails,
    // the read below decides.
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        *error = "session " + name + ": is a folder, not a session file";
        close(fd);
        return false;
    }
    const WholeFileRead read = readWholeFile(fd, text, kMaxSessionBytes);
    // The message takes errno before the close below, which could overwrite it.
    if (read == WholeFileRead::Failed) {
        *error = "session " + name + ": cannot read: " + std::strerror(errno);
    } else if (read == WholeFileRead::TooLarge) {
        *error = "session " + name + ": larger than " + std::to_string(kMaxSessionBytes >> 20) +
                 " MiB; no session needs that much";
    }
    if (fd != STDIN_FILENO) {
        close(fd);
    }
    return read == WholeFileRead::Done;
}
