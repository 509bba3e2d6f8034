/*
 * Passes a descriptor list from ordinary code to a fork handler through a fixed array and an
 * atomic count. keepFromForkedChildren fills the array and registers inForkedChild, which then
 * runs in the child before fork returns there. openDescriptors gives sorted snapshots, so a caller
 * can take the difference of two to find what was opened between them.
 */
#include "host/app/forked_children.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

// Read in the child, where only async-signal-safe calls may be made.
constexpr int kMostDescriptors = 256;
int held[kMostDescriptors];
std::atomic<int> heldCount{0};

bool isPipeOrSocket(int descriptor)
{
    struct stat info {};
    return fstat(descriptor, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

void inForkedChild()
{
    // Opened before anything is closed; when this fails, standard output and error stay as
    // inherited.
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (const int standard : {STDOUT_FILENO, STDERR_FILENO}) {
        if (nowhere >= 0 && isPipeOrSocket(standard)) {
            dup2(nowhere, standard);
        }
    }
    if (nowhere >= 0) {
        close(nowhere);
    }
    const int count = heldCount.load();
    for (int i = 0; i < count; ++i) {
        close(held[i]);
    }
}

}  // namespace

std::vector<int> openDescriptors()
{
    std::vector<int> open;
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) {
        return open;
    }
    const int own = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        // "." and ".." have no digits, so they fail the first test; the listing's own descriptor
        // is closed before returning.
        if (end != entry->d_name && *end == '\0' && number != own) {
            open.push_back(static_cast<int>(number));
        }
    }
    closedir(folder);
    std::sort(open.begin(), open.end());
    return open;
}

void keepFromForkedChildren(const std::vector<int>& descriptors)
{
    static const bool registered = pthread_atfork(nullptr, nullptr, inForkedChild) == 0;
    (void)registered;
    // Zero while the array is rewritten: a fork from another thread meanwhile closes none of them,
    // rather than a mix of old and new numbers.
    heldCount.store(0);
    int count = 0;
    for (const int descriptor : descriptors) {
        if (descriptor <= STDERR_FILENO || count == kMostDescriptors) {
            continue;
        }
        const int flags = fcntl(descriptor, F_GETFD);
        if (flags >= 0) {
            fcntl(descriptor, F_SETFD, flags | FD_CLOEXEC);
        }
        held[count++] = descriptor;
    }
    heldCount.store(count);
}
