/*
 * Gathers a run's output in memory and hands it to a descriptor in pieces, with problem_ as the
 * state every step consults. Once a write sets problem_, append() drops its data and flush()
 * writes nothing, so each later call only reports that first reason. The device and inode noted at
 * construction let removeIncomplete() recognise the file afterwards.
 */
#include "host/file/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "host/file/retried_calls.h"

std::unique_ptr<OutputFile> OutputFile::create(const std::string& path, std::string* error, const char* failing)
{
    int problem = 0;
    const int fd = openRetried(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666, &problem);
    if (fd < 0) {
        *error = std::string(failing) + " " + path + ": " + std::strerror(problem);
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

bool OutputFile::close(std::string* error)
{
    const bool flushed = flush(error);
    // closeOnce stands before `flushed` so the descriptor is released even after a failed flush,
    // whose message is then kept.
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
