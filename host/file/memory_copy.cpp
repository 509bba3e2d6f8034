/*
 * Reads a file whole and writes its bytes to a memfd that a MemoryCopy owns. The descriptor is the
 * only state: moving hands it over and leaves -1 behind, and the destructor closes it unless it is
 * -1.
 */
#include "host/file/memory_copy.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "host/file/retried_calls.h"
#include "host/file/whole_file_reading.h"

namespace {

std::string baseName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool failed(const std::string& path, const char* what, int problem, std::string* error)
{
    *error = path + ": " + what + ": " + std::strerror(problem);
    return false;
}

}  // namespace

MemoryCopy::~MemoryCopy()
{
    if (fd_ >= 0) {
        int ignored = 0;
        closeOnce(fd_, &ignored);
    }
}

MemoryCopy::MemoryCopy(MemoryCopy&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

MemoryCopy& MemoryCopy::operator=(MemoryCopy&& other) noexcept
{
    if (this != &other) {
        // The descriptor held until now moves into old, which closes it at the end of this block.
        MemoryCopy old(std::move(*this));
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool MemoryCopy::make(const std::string& path, MemoryCopy* copy, std::string* error)
{
    int problem = 0;
    const int source = openRetried(path.c_str(), O_RDONLY | O_CLOEXEC, 0, &problem);
    if (source < 0) {
        return failed(path, "cannot open", problem, error);
    }
    std::string bytes;
    const WholeFileRead read = readWholeFile(source, &bytes);
    // Saved at once, since closing the source may change errno.
    const int readProblem = errno;
    closeOnce(source, &problem);
    if (read != WholeFileRead::Done) {
        return failed(path, "cannot read", readProblem, error);
    }
    // Owns the new descriptor from here on, so a failed write closes it on return, and the
    // caller's copy changes only on success.
    MemoryCopy made;
    made.fd_ = memfd_create(baseName(path).c_str(), MFD_CLOEXEC);
    if (made.fd_ < 0) {
        return failed(path, "cannot make its copy in memory", errno, error);
    }
    if (!writeWhole(made.fd_, bytes.data(), bytes.size(), &problem)) {
        return failed(path, "cannot copy it into memory", problem, error);
    }
    *copy = std::move(made);
    return true;
}

std::string MemoryCopy::procPath() const { return "/proc/self/fd/" + std::to_string(fd_); }
