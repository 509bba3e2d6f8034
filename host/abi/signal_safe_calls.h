#pragma once

// The calls the host's signal handlers and its ending of the process make:
// async-signal-safe, neither allocating nor taking a lock.

#include <unistd.h>

#include <cstring>
#include <ctime>

// Seconds on the monotonic clock.
inline double monotonicSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

// `text` to stderr as it is (nothing to be done if the write fails).
inline void putError(const char* text) { (void)!write(STDERR_FILENO, text, std::strlen(text)); }
