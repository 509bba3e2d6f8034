#include "host/file/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "host/file/file_identity.h"
#include "host/file/retried_calls.h"
#include "host/file/whole_file_reading.h"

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
    // One left there by a stopped run only ever holds a new text, never an old one.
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

// Removes a file made in place of none, by the name it was made by.
bool removeMade(const std::string& target)
{
    for (int tries = 0; tries < kRestoreTries; ++tries) {
        if (removed(target)) {
            return true;
        }
    }
    return false;
}

// Refuses `path` with `why`.
bool refuse(std::string* error, const std::string& path, const std::string& why)
{
    *error = "cannot write " + path + ": " + why;
    return false;
}

// A regular file this process may write, or no file at all yet.
bool writableOrAbsent(const std::string& path, std::string* error)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return errno == ENOENT || refuse(error, path, reason());
    }
    if (!S_ISREG(info.st_mode)) {
        return refuse(error, path, "it is " + kindOf(info.st_mode) + ", not a regular file");
    }
    return access(path.c_str(), W_OK) == 0 || refuse(error, path, reason());
}

// Replaces `file` alone, its old file kept in `before`. False with `error`;
// then nothing of it is changed (but a second name that could not be
// removed, which `error` names).
bool replaceOne(const FileReplacement& file, ReplacedFile* before, std::string* error)
{
    before->path = file.path;
    before->target = linkTarget(file.path);
    struct stat info {};
    before->existed = stat(before->target.c_str(), &info) == 0;
    const mode_t mode = info.st_mode & 07777;
    std::string why;
    if (before->existed) {
        before->kept = keptCopyPath(before->target);
        if (!keepOriginal(before->target, before->kept, mode, &why)) {
            return refuse(error, file.path, why);
        }
    }
    if (replaceWith(before->target, file.text, before->existed ? static_cast<int>(mode) : -1)) {
        return true;
    }
    refuse(error, file.path, reason());
    if (before->existed && !removed(before->kept)) {
        *error += "; cannot remove " + before->kept + ", a second name of it: " + reason();
    }
    return false;
}

void append(std::string* list, const std::string& item) { *list += (list->empty() ? "" : "; ") + item; }

}  // namespace

std::string keptCopyPath(const std::string& target) { return besideTarget(target, ".modeler-host-kept."); }

bool ReplacedFiles::restore(std::string* error)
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

bool ReplacedFiles::discard(std::string* error)
{
    std::string failures;
    for (const ReplacedFile& file : files_) {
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

bool checkReplacements(const std::vector<FileReplacement>& files, const std::string& writer, std::string* error)
{
    std::vector<FileIdentity> seen;
    for (const FileReplacement& file : files) {
        if (!writableOrAbsent(file.path, error)) {
            return false;
        }
        const FileIdentity id = fileIdentity(file.path);
        for (std::size_t k = 0; k < seen.size(); ++k) {
            if (sameFile(id, seen[k])) {
                return refuse(error, file.path,
                              "it is the same file as " + files[k].path + ", which " + writer + " writes as well");
            }
        }
        seen.push_back(id);
    }
    return true;
}

bool replaceFiles(const std::vector<FileReplacement>& files, ReplacedFiles* replaced, std::string* error)
{
    ReplacedFiles written;
    for (const FileReplacement& file : files) {
        ReplacedFile before;
        if (!replaceOne(file, &before, error)) {
            std::string restoreError;
            if (!written.restore(&restoreError)) {
                *error += "; " + restoreError;
            }
            return false;
        }
        written.files_.push_back(before);
    }
    *replaced = written;
    return true;
}
