#include "host/session/session_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "host/file/retried_calls.h"
#include "host/session/file_identity.h"
#include "host/session/whole_file_reading.h"

namespace {

// A step of putting a file back is tried this often before it counts as
// failed: a rollback that gives up leaves the user's file changed.
constexpr int kRestoreTries = 3;

std::string kindOf(mode_t mode)
{
    return S_ISDIR(mode) ? "a folder" : S_ISFIFO(mode) ? "a FIFO" : S_ISSOCK(mode) ? "a socket" : "a device";
}

std::string reason() { return std::strerror(errno); }

// `prefix` and the name of `target`, in its folder; cut to the longest name
// a folder may hold.
std::string besideTarget(const std::string& target, const std::string& prefix)
{
    std::string name = prefix + nameIn(target);
    if (name.size() > NAME_MAX) {
        name.resize(NAME_MAX);
    }
    return folderOf(target) + "/" + name;
}

std::string newCopyPath(const std::string& target) { return besideTarget(target, ".modeler-host-new."); }

// Every byte of `bytes`, or false with errno.
bool writeBytes(int fd, const std::string& bytes)
{
    int problem = 0;
    if (writeWhole(fd, bytes.data(), bytes.size(), &problem)) {
        return true;
    }
    errno = problem;
    return false;
}

bool removed(const std::string& path)
{
    return retriedCall([&] { return unlink(path.c_str()); }) == 0 || errno == ENOENT;
}

// Makes `path` (which must not exist) holding exactly `bytes`, on the disk;
// `mode`, when given (not -1), exactly. Nothing is left at `path` on failure.
bool makeFile(const std::string& path, const std::string& bytes, int mode)
{
    const int fd = retriedCall(
        [&] { return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666); });
    if (fd < 0) {
        return false;
    }
    const bool written = (mode < 0 || retriedCall([&] { return fchmod(fd, static_cast<mode_t>(mode)); }) == 0) &&
                         writeBytes(fd, bytes) &&
                         // A file system that cannot sync (EINVAL) holds it as well as it can.
                         (retriedCall([&] { return fsync(fd); }) == 0 || errno == EINVAL);
    int problem = errno;
    // Once synced, a close cut short has lost nothing.
    const bool closed = close(fd) == 0 || errno == EINTR || errno == EAGAIN;
    problem = written && !closed ? errno : problem;
    if (!written || !closed) {
        unlink(path.c_str());
        errno = problem;
        return false;
    }
    return true;
}

bool readFile(const std::string& path, std::string* bytes)
{
    const int fd = retriedCall([&] { return open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0) {
        return false;
    }
    const bool read = readWholeFile(fd, bytes) == WholeFileRead::Done;
    const int problem = errno;
    close(fd);
    errno = problem;
    return read;
}

// Makes `target` hold exactly `text` at once: a new file beside it, which
// then takes its name.
bool replaceWith(const std::string& target, const std::string& text, int mode)
{
    const std::string made = newCopyPath(target);
    // One left there by a stopped run only ever holds a session's text.
    if (!removed(made) || !makeFile(made, text, mode)) {
        return false;
    }
    if (retriedCall([&] { return rename(made.c_str(), target.c_str()); }) == 0) {
        return true;
    }
    const int problem = errno;
    unlink(made.c_str());
    errno = problem;
    return false;
}

// Gives the file at `target` its second name `kept`: a hard link, so that
// it comes back as it was (its inode, its permissions); a copy of its bytes
// where the file system has no hard links.
bool keepOriginal(const std::string& target, const std::string& kept, mode_t mode, std::string* why)
{
    if (retriedCall([&] { return link(target.c_str(), kept.c_str()); }) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        *why = kept + " is there already, the file as it was before a run that was stopped; put it back or "
                      "remove it first";
        return false;
    }
    std::string bytes;
    if (!readFile(target, &bytes) || !makeFile(kept, bytes, static_cast<int>(mode))) {
        *why = reason();
        return false;
    }
    return true;
}

// Puts the file kept at `kept` back at `target`: by its name, else by
// copying its bytes over what is there now.
bool putBack(const std::string& target, const std::string& kept)
{
    for (int tries = 0; tries < kRestoreTries; ++tries) {
        if (retriedCall([&] { return rename(kept.c_str(), target.c_str()); }) == 0) {
            return true;
        }
    }
    std::string bytes;
    if (!readFile(kept, &bytes)) {
        return false;
    }
    for (int tries = 0; tries < kRestoreTries; ++tries) {
        const int fd = retriedCall(
            [&] { return open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666); });
        if (fd < 0) {
            continue;
        }
        const bool written = writeBytes(fd, bytes) && (retriedCall([&] { return fsync(fd); }) == 0 || errno == EINVAL);
        const int problem = errno;
        close(fd);
        if (written) {
            removed(kept);  // the bytes are back; a second copy left over harms nothing
            return true;
        }
        errno = problem;
    }
    return false;
}

// Removes a file the session made, by the name it was made by.
bool removeMade(const std::string& target)
{
    for (int tries = 0; tries < kRestoreTries; ++tries) {
        if (removed(target)) {
            return true;
        }
    }
    return false;
}

void append(std::string* list, const std::string& item) { *list += (list->empty() ? "" : "; ") + item; }

}  // namespace

std::string keptCopyPath(const std::string& target) { return besideTarget(target, ".modeler-host-kept."); }

bool PreviousFiles::restore(std::string* error)
{
    std::string failures;
    // Last written first, so a file written twice ends as it first was.
    for (auto it = files_.rbegin(); it != files_.rend(); ++it) {
        if (!it->existed && !removeMade(it->target)) {
            append(&failures, "cannot remove " + it->path + " again: " + reason());
        } else if (it->existed && !putBack(it->target, it->kept)) {
            append(&failures,
                   "cannot put " + it->path + " back as it was (it is kept as " + it->kept + "): " + reason());
        }
    }
    files_.clear();
    if (!failures.empty()) {
        *error = failures;
    }
    return failures.empty();
}

bool PreviousFiles::discard(std::string* error)
{
    std::string failures;
    for (const Previous& file : files_) {
        if (file.existed && !removed(file.kept)) {
            append(&failures, "cannot remove " + file.kept + ", the old " + file.path + ": " + reason());
        }
    }
    files_.clear();
    if (!failures.empty()) {
        *error = failures;
    }
    return failures.empty();
}

bool writeSessionFiles(const Session& session, const std::string& directory, PreviousFiles* previous,
                       std::string* error)
{
    // Every name is checked first, so a refused one leaves all untouched.
    std::vector<FileIdentity> seen;
    for (const SessionFile& file : session.files) {
        const std::string path = directory + "/" + file.name;
        struct stat info {};
        if (stat(path.c_str(), &info) == 0) {
            if (!S_ISREG(info.st_mode)) {
                *error = "cannot write " + path + ": it is " + kindOf(info.st_mode) + ", not a regular file";
                return false;
            }
            if (access(path.c_str(), W_OK) != 0) {
                *error = "cannot write " + path + ": " + reason();
                return false;
            }
        } else if (errno != ENOENT) {
            *error = "cannot write " + path + ": " + reason();
            return false;
        }
        const FileIdentity id = fileIdentity(path);
        for (std::size_t k = 0; k < seen.size(); ++k) {
            if (sameFile(id, seen[k])) {
                *error = "cannot write " + path + ": it is the same file as ";
                *error += directory + "/" + session.files[k].name + ", which the session writes as well";
                return false;
            }
        }
        seen.push_back(id);
    }
    PreviousFiles written;
    const auto fail = [&](const std::string& line) {
        *error = line;
        std::string restoreError;
        if (!written.restore(&restoreError)) {
            *error += "; " + restoreError;
        }
        return false;
    };
    for (const SessionFile& file : session.files) {
        PreviousFiles::Previous before;
        before.path = directory + "/" + file.name;
        before.target = linkTarget(before.path);
        struct stat info {};
        before.existed = stat(before.target.c_str(), &info) == 0;
        std::string why;
        if (before.existed) {
            before.kept = keptCopyPath(before.target);
            if (!keepOriginal(before.target, before.kept, info.st_mode & 07777, &why)) {
                return fail("cannot write " + before.path + ": " + why);
            }
        }
        if (!replaceWith(before.target, file.text, before.existed ? static_cast<int>(info.st_mode & 07777) : -1)) {
            const std::string line = "cannot write " + before.path + ": " + reason();
            if (before.existed && !removed(before.kept)) {
                return fail(line + "; cannot remove " + before.kept + ", a second name of it: " + reason());
            }
            return fail(line);
        }
        written.files_.push_back(before);
    }
    if (previous != nullptr) {
        *previous = written;
        return true;
    }
    return written.discard(error);
}
