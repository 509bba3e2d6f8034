#include "host/app/standard_streams.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int spares[3] = {-1, -1, -1};
const char* closedIn = nullptr;

bool isOpen(int descriptor) { return fcntl(descriptor, F_GETFD) >= 0; }

// The lowest number a spare takes: near the top of the descriptor limit.
int highNumber()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 3;
    }
    if (limit.rlim_cur != limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    constexpr rlim_t kReach = 1 << 20;  // no higher: a spare far up costs nothing, but stays a plain int
    const rlim_t top = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kReach ? kReach : limit.rlim_cur;
    return top > 16 ? static_cast<int>(top - 8) : 3;
}

void putBack(int standard)
{
    if (spares[standard] >= 0 && isOpen(spares[standard])) {
        dup2(spares[standard], standard);
        return;
    }
    // The lowest number free: `standard` itself, unless a lower one is free too.
    const int nowhere = open("/dev/null", standard == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (nowhere >= 0 && nowhere != standard) {
        dup2(nowhere, standard);
        close(nowhere);
    }
}

}  // namespace

void keepStandardStreams()
{
    const int high = highNumber();
    for (int standard = 0; standard < 3; ++standard) {
        spares[standard] = isOpen(standard) ? fcntl(standard, F_DUPFD_CLOEXEC, high) : -1;
    }
}

void restoreStandardStreams(const char* entryPoint)
{
    for (int standard = 0; standard < 3; ++standard) {
        if (isOpen(standard)) {
            continue;
        }
        putBack(standard);
        if (closedIn == nullptr) {
            closedIn = entryPoint;
        }
    }
}

const char* standardStreamsClosedIn() { return closedIn; }

std::vector<int> standardStreamSpares()
{
    std::vector<int> open;
    for (const int spare : spares) {
        if (spare >= 0) {
            open.push_back(spare);
        }
    }
    return open;
}
