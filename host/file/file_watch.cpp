/*
 * Turns inotify events on a file's folder into one answer per finished change. start opens a
 * non-blocking descriptor, which the object then owns and closes. The caller polls settled, which
 * first empties the queue through drainEvents and then judges the quiet time and the size. No
 * thread or timer runs here, so a change is noticed only when settled is called.
 */
#include "host/file/file_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "host/file/file_identity.h"

namespace {

// Everything a build does to a file: written and closed, renamed over it,
// made anew, removed, or its attributes changed (a touch).
constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_DELETE |
                                  IN_MOVED_FROM;

}  // namespace

std::unique_ptr<FileWatch> FileWatch::start(const std::string& path, std::string* error,
                                            std::chrono::milliseconds quiet)
{
    const std::string folder = folderOf(path);
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, folder.c_str(), kEvents) < 0) {
        *error = "cannot watch " + folder + " for changes of " + nameIn(path) + ": " + std::strerror(errno);
        if (fd >= 0) {
            close(fd);
        }
        return nullptr;
    }
    return std::unique_ptr<FileWatch>(new FileWatch(fd, nameIn(path), path, quiet));
}

FileWatch::FileWatch(int fd, std::string name, std::string path, std::chrono::milliseconds quiet)
    : fd_(fd), name_(std::move(name)), path_(std::move(path)), quiet_(quiet)
{}

FileWatch::~FileWatch() { close(fd_); }

bool FileWatch::drainEvents()
{
    bool ours = false;
    alignas(inotify_event) char buffer[8192];
    // Not readRetried: no event waiting is the answer here, not a wait.
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR);) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // The folder's other files report here too, so events are matched by name. An overflow
            // event carries no name and means events were lost, so it counts as the file's.
            ours = ours || (event->len > 0 && name_ == event->name) || (event->mask & IN_Q_OVERFLOW) != 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return ours;
}

bool FileWatch::settled()
{
    const auto now = std::chrono::steady_clock::now();
    if (drainEvents()) {
        pending_ = true;
        lastChange_ = now;
        lastSize_ = -1;
    }
    // With 200 ms of quiet and a change drained at 0 ms, a call at 200 ms finds, say, 5000 bytes
    // against -1, stores that and starts a second spell; a call at 400 ms that finds 5000 again
    // returns true.
    if (!pending_ || now - lastChange_ < quiet_) {
        return false;
    }
    struct stat info {};
    const long long size = stat(path_.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
    if (size < 0 || size != lastSize_) {
        // Gone, or still growing: another quiet spell from here.
        lastSize_ = size;
        lastChange_ = now;
        return false;
    }
    pending_ = false;
    return true;
}
