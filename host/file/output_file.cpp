#include "host/file/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "host/file/checked_outputs.h"
#include "host/file/file_identity.h"
#include "host/file/retried_calls.h"

namespace {

// Where an output is opened: its folder, opened once, and its name there.
struct OutputSpot {
    int folder = -1;
    std::string name;
    std::string target;  // the path with the links at its end followed
    ~OutputSpot()
    {
        if (folder >= 0) {
            close(folder);
        }
    }
};

bool sameFolder(int folder, const FileIdentity& checked)
{
    struct stat info {};
    return !checked.placed ||
           (fstat(folder, &info) == 0 && info.st_dev == checked.folderDevice && info.st_ino == checked.folderInode);
}

// Opens the file already at `place`, which must be the one checked (if any).
int openExisting(const OutputSpot& place, const FileIdentity* checked, std::string* why)
{
    int problem = 0;
    const int fd = openatRetried(place.folder, place.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0,
                                 &problem);
    struct stat info {};
    if (fd >= 0 && checked != nullptr &&
        (fstat(fd, &info) != 0 || !checked->exists || info.st_dev != checked->device ||
         info.st_ino != checked->inode)) {
        close(fd);
        *why = "another file took its name after it was checked; not writing over it";
        errno = EEXIST;
        return -1;
    }
    if (fd >= 0) {
        // Emptied through the descriptor of the file checked, never by name.
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) {
            *why = std::strerror(errno);
            close(fd);
            errno = EIO;
            return -1;
        }
        return fd;
    }
    errno = problem;
    *why = problem == ELOOP ? "it is a symbolic link the run did not check; not writing through it"
                            : std::strerror(problem);
    return -1;
}

// A file checked that no folder holds by name: a pipe or socket behind
// /dev/stdout or /proc/self/fd/N, whose link reads "pipe:[N]". Opened by its
// path, and kept only when it is the file checked; never created, never
// emptied by name.
int openNamedElsewhere(const std::string& path, const FileIdentity& checked, std::string* why)
{
    int problem = 0;
    const int fd = openRetried(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC, 0, &problem);
    struct stat info {};
    if (fd < 0) {
        *why = std::strerror(problem);
        return -1;
    }
    if (fstat(fd, &info) != 0 || info.st_dev != checked.device || info.st_ino != checked.inode ||
        S_ISREG(info.st_mode)) {
        close(fd);
        *why = "another file took its name after it was checked; not writing over it";
        return -1;
    }
    return fd;
}

// Opens `path` for writing: its folder once, and in it the file checked, or
// a new one where none is, never through a link at the end that was not
// checked, nor through a dangling one.
int openOutput(const std::string& path, std::string* why)
{
    FileIdentity checked;
    const bool pinned = takePinnedOutput(path, &checked);
    OutputSpot place;
    place.target = pinned ? linkTarget(path) : path;
    place.name = nameIn(place.target);
    int problem = 0;
    place.folder = openRetried(folderOf(place.target).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0, &problem);
    const std::string dangling = "it is a symbolic link to " + place.target +
                                 ", where no file is; not writing through it";
    if (place.folder < 0) {
        *why = problem == ENOENT && place.target != path ? dangling : std::strerror(problem);
        return -1;
    }
    if (pinned && !sameFolder(place.folder, checked)) {
        *why = "its folder was replaced after it was checked; not writing there";
        return -1;
    }
    const int fd = openExisting(place, pinned ? &checked : nullptr, why);
    if (fd >= 0 || errno != ENOENT) {
        return fd;
    }
    struct stat now {};
    if (pinned && checked.exists && stat(path.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
        return openNamedElsewhere(path, checked, why);
    }
    if (place.target != path) {
        *why = dangling;
        return -1;
    }
    const int made = openatRetried(place.folder, place.name.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666, &problem);
    if (made < 0) {
        *why = problem == EEXIST ? "a file took that name after it was checked; not writing over it"
                                 : std::strerror(problem);
    }
    return made;
}

}  // namespace

std::unique_ptr<OutputFile> OutputFile::create(const std::string& path, std::string* error, const char* failing)
{
    std::string why;
    const int fd = openOutput(path, &why);
    if (fd < 0) {
        *error = std::string(failing) + " " + path + ": " + why;
        return nullptr;
    }
    return std::unique_ptr<OutputFile>(new OutputFile(path, fd, true));
}

std::unique_ptr<OutputFile> OutputFile::standardOutput(int fd)
{
    return std::unique_ptr<OutputFile>(new OutputFile("stdout", fd, false));
}

// If fstat fails, regular_ stays false and removeIncomplete() will leave the path alone.
OutputFile::OutputFile(std::string name, int fd, bool owned) : name_(std::move(name)), fd_(fd), owned_(owned)
{
    struct stat info {};
    if (fstat(fd_, &info) == 0) {
        regular_ = S_ISREG(info.st_mode);
        device_ = info.st_dev;
        inode_ = info.st_ino;
    }
    // A regular file takes writes at an offset whatever one lseek says.
    seekable_ = regular_ || lseek(fd_, 0, SEEK_CUR) >= 0;
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0 && owned_) {
        int ignored = 0;
        closeOnce(fd_, &ignored);
    }
}

void OutputFile::append(const void* data, std::size_t size)
{
    if (problem_ == 0) {
        buffer_.append(static_cast<const char*>(data), size);
    }
}

// Returns false so that callers can end with `problem_ == 0 || failure(error)`.
bool OutputFile::failure(std::string* error) const
{
    *error = "cannot write " + name_ + ": " + std::strerror(problem_);
    return false;
}

bool OutputFile::flush(std::string* error)
{
    if (problem_ == 0 && fd_ >= 0 && !buffer_.empty()) {
        if (writeWhole(fd_, buffer_.data(), buffer_.size(), &problem_)) {
            written_ += static_cast<off_t>(buffer_.size());
        }
        // Cleared after a failure too: part of the piece may already be on disk, and sending it
        // again would duplicate it.
        buffer_.clear();
    }
    return problem_ == 0 || failure(error);
}

bool OutputFile::writeAt(off_t offset, const std::string& bytes, std::string* error)
{
    // The buffered bytes go first, so the range being overwritten is already in the file. Patching
    // 8 bytes at offset 40 of 100 written leaves written_ at 100.
    if (!flush(error)) {
        return false;
    }
    if (fd_ >= 0 && writeWholeAt(fd_, bytes.data(), bytes.size(), offset, &problem_)) {
        const off_t end = offset + static_cast<off_t>(bytes.size());
        written_ = end > written_ ? end : written_;
    }
    return problem_ == 0 || failure(error);
}

// Whether the descriptor still holds the file opened, as long as it was
// written: a plug-in may have put another file on it (dup2) or written into
// it by another way (/proc/self/fd/N).
bool OutputFile::stillOwnFile(std::string* error) const
{
    struct stat info {};
    if (!owned_ || !regular_ || fd_ < 0) {
        return true;
    }
    if (fstat(fd_, &info) != 0 || info.st_dev != device_ || info.st_ino != inode_) {
        *error = "cannot write " + name_ + ": its descriptor " + std::to_string(fd_) +
                 " no longer holds the file the host opened (another file was put on it)";
        return false;
    }
    if (info.st_size != written_) {
        *error = "cannot write " + name_ + ": it holds " + std::to_string(info.st_size) +
                 " bytes where the host wrote " + std::to_string(written_) + " (something else wrote into it)";
        return false;
    }
    return true;
}

bool OutputFile::close(std::string* error)
{
    const bool flushed = flush(error) && stillOwnFile(error);
    if (fd_ >= 0 && owned_ && !closeOnce(fd_, &problem_) && flushed) {
        failure(error);
    }
    fd_ = -1;
    return flushed && problem_ == 0;
}

std::string OutputFile::removeIncomplete()
{
    if (!regular_ || !owned_) {
        return "";
    }
    // Only the file made here: another may have taken its name since.
    struct stat info {};
    if (stat(name_.c_str(), &info) != 0 || info.st_dev != device_ || info.st_ino != inode_) {
        return "";
    }
    int problem = 0;
    if (!unlinkRetried(name_.c_str(), &problem)) {
        return std::string(" (left incomplete: cannot remove it: ") + std::strerror(problem) + ")";
    }
    return " (removed)";
}
