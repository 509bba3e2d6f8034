#include "host/session/file_calls.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

// A call that keeps failing with EAGAIN is tried this often before its
// error counts: a file that is never ready must not hang the host.
constexpr int kMaxTries = 1000;

bool transient(int error) { return error == EINTR || error == EAGAIN; }

// Before a call that said EAGAIN is made again: a pipe or a terminal set
// non-blocking by someone else waits in poll, not in a spin; a regular
// file (always ready) gets a short pause.
void waitBeforeRetry(int fd, short events)
{
    pollfd ready{fd, events, 0};
    if (fd < 0 || poll(&ready, 1, -1) < 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

}  // namespace

int retried(const std::function<int()>& call)
{
    for (int tries = 1;; ++tries) {
        const int result = call();
        if (result >= 0 || !transient(errno) || tries >= kMaxTries) {
            return result;
        }
        if (errno == EAGAIN) {
            waitBeforeRetry(-1, 0);
        }
    }
}

ssize_t readSome(int fd, void* buffer, std::size_t size)
{
    for (int tries = 1;; ++tries) {
        const ssize_t got = read(fd, buffer, size);
        if (got >= 0 || !transient(errno) || tries >= kMaxTries) {
            return got;
        }
        if (errno == EAGAIN) {
            waitBeforeRetry(fd, POLLIN);
        }
    }
}

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    int tries = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
            tries = 0;
            continue;
        }
        if (put < 0 && transient(errno) && ++tries < kMaxTries) {
            if (errno == EAGAIN) {
                waitBeforeRetry(fd, POLLOUT);
            }
            continue;
        }
        if (put == 0) {
            errno = ENOSPC;  // a write that moves nothing and says nothing: a full device
        }
        return false;
    }
    return true;
}
