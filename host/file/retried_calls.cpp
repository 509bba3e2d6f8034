#include "host/file/retried_calls.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Transient errors in a row before one counts as the failure: a signal storm
// or a descriptor that never becomes ready must not hang the run.
constexpr int kMaxTransient = 100;

bool transient(int error) { return error == EINTR || error == EAGAIN || error == EWOULDBLOCK; }

// Before trying again after EAGAIN: a non-blocking pipe or terminal becomes
// writable when its reader catches up (bounded, so a stuck one is not waited
// on for ever); a regular file returns at once.
void waitReady(int fd, short events)
{
    pollfd ready{fd, events, 0};
    (void)poll(&ready, 1, 100);
}

// After EAGAIN from a call on no descriptor (open, say): a millisecond.
void pauseBriefly() { (void)poll(nullptr, 0, 1); }

void waitWritable(int fd) { waitReady(fd, POLLOUT); }

template <typename Call>
bool retried(Call call, int* problem)
{
    for (int attempt = 0;; ++attempt) {
        if (call()) {
            return true;
        }
        if (!transient(errno) || attempt + 1 >= kMaxTransient) {
            *problem = errno;
            return false;
        }
    }
}

// Writes with `put` (write or pwrite at the offset so far) until every byte is taken.
template <typename Put>
bool putWhole(int fd, const void* data, std::size_t size, int* problem, Put put)
{
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    int transients = 0;
    while (done < size) {
        const ssize_t n = put(bytes + done, size - done, done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            transients = 0;
            continue;
        }
        // Nothing taken: an error, or (for a count > 0) a zero the kernel
        // gives only when it cannot take more just now.
        const int error = n < 0 ? errno : EAGAIN;
        if (!transient(error) || ++transients >= kMaxTransient) {
            *problem = n < 0 ? error : EIO;
            return false;
        }
        if (error != EINTR) {
            waitWritable(fd);
        }
    }
    return true;
}

}  // namespace

bool writeWhole(int fd, const void* data, std::size_t size, int* problem)
{
    return putWhole(fd, data, size, problem,
                    [fd](const char* from, std::size_t count, std::size_t) { return ::write(fd, from, count); });
}

bool writeWholeAt(int fd, const void* data, std::size_t size, off_t offset, int* problem)
{
    return putWhole(fd, data, size, problem, [fd, offset](const char* from, std::size_t count, std::size_t done) {
        return ::pwrite(fd, from, count, offset + static_cast<off_t>(done));
    });
}

int openRetried(const char* path, int flags, mode_t mode, int* problem)
{
    int fd = -1;
    retried([&] { return (fd = ::open(path, flags, mode)) >= 0; }, problem);
    return fd;
}

int openatRetried(int folder, const char* name, int flags, mode_t mode, int* problem)
{
    int fd = -1;
    retried([&] { return (fd = ::openat(folder, name, flags, mode)) >= 0; }, problem);
    return fd;
}

bool mkdirRetried(const char* path, mode_t mode, int* problem)
{
    return retried([&] { return ::mkdir(path, mode) == 0; }, problem);
}

bool unlinkRetried(const char* path, int* problem)
{
    return retried([&] { return ::unlink(path) == 0; }, problem);
}

bool closeOnce(int fd, int* problem)
{
    if (::close(fd) == 0 || transient(errno)) {
        return true;
    }
    *problem = errno;
    return false;
}

int retriedCall(const std::function<int()>& call)
{
    for (int attempt = 1;; ++attempt) {
        const int result = call();
        if (result >= 0 || !transient(errno) || attempt >= kMaxTransient) {
            return result;
        }
        if (errno != EINTR) {
            pauseBriefly();
        }
    }
}

ssize_t readRetried(int fd, void* buffer, std::size_t size)
{
    for (int attempt = 1;; ++attempt) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0 || !transient(errno) || attempt >= kMaxTransient) {
            return got;
        }
        if (errno != EINTR) {
            waitReady(fd, POLLIN);
        }
    }
}
