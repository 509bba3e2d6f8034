#include "host/session/session_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/session/whole_file_reading.h"

namespace {

std::string kindOf(mode_t mode)
{
    return S_ISDIR(mode) ? "a folder" : S_ISFIFO(mode) ? "a FIFO" : S_ISSOCK(mode) ? "a socket" : "a device";
}

// Opens `path` for reading and writing, making it if missing, only when it
// is a regular file. O_NONBLOCK: opening a FIFO must not wait for its other
// end (it is refused just after); it changes nothing for a regular file.
int openRegular(const std::string& path, std::string* error)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = "cannot write " + path + ": it is " + kindOf(info.st_mode) + ", not a regular file";
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Replaces the whole content of the open file with `bytes`.
bool replaceContent(int fd, const std::string& bytes)
{
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

bool PreviousFiles::restore(std::string* error)
{
    bool ok = true;
    // Last written first, so a name written twice ends as it first was.
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
        if (!it->existed) {
            if (unlink(it->path.c_str()) != 0 && errno != ENOENT && ok) {
                *error = "cannot remove " + it->path + " again: " + std::strerror(errno);
                ok = false;
            }
            continue;
        }
        std::string openError;
        const int fd = openRegular(it->path, &openError);
        const bool restored = fd >= 0 && replaceContent(fd, it->bytes);
        const bool closed = fd >= 0 && close(fd) == 0;
        if ((!restored || !closed) && ok) {
            *error = "cannot put " + it->path + " back as it was: " + (fd < 0 ? openError : std::strerror(errno));
            ok = false;
        }
    }
    files_.clear();
    return ok;
}

bool writeSessionFiles(const Session& session, const std::string& directory, PreviousFiles* previous,
                       std::string* error)
{
    // Every name is checked first, so a refused one leaves all untouched.
    for (const SessionFile& file : session.files) {
        const std::string path = directory + "/" + file.name;
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            *error = "cannot write " + path + ": it is " + kindOf(info.st_mode) + ", not a regular file";
            return false;
        }
    }
    PreviousFiles written;
    for (const SessionFile& file : session.files) {
        PreviousFiles::Previous before;
        before.path = directory + "/" + file.name;
        struct stat info {};
        before.existed = stat(before.path.c_str(), &info) == 0;
        const int fd = openRegular(before.path, error);
        if (fd < 0) {
            std::string ignored;
            written.restore(&ignored);
            return false;
        }
        const bool read = !before.existed || readWholeFile(fd, &before.bytes) == WholeFileRead::Done;
        written.files_.push_back(before);
        const bool replaced = read && replaceContent(fd, file.text);
        const bool closed = close(fd) == 0;
        if (!replaced || !closed) {
            *error = "cannot write " + before.path + ": " + std::strerror(errno);
            std::string ignored;
            written.restore(&ignored);
            return false;
        }
    }
    if (previous != nullptr) {
        *previous = written;
    }
    return true;
}
