#pragma once
// File calls that see a transient error through: EINTR (a signal came) and
// EAGAIN (try again) say nothing about the file, so the call is made again,
// a bounded number of times, rather than losing what was being written. Each
// returns false with the errno of the failure that stuck in *problem.

#include <sys/types.h>

#include <cstddef>
#include <functional>

// Every byte, through short counts and transient errors.
bool writeWhole(int fd, const void* data, std::size_t size, int* problem);
// The same at `offset`, leaving the file position alone.
bool writeWholeAt(int fd, const void* data, std::size_t size, off_t offset, int* problem);

// open(2); -1 with *problem when it fails.
int openRetried(const char* path, int flags, mode_t mode, int* problem);
// openat(2), relative to the folder open as `folder`.
int openatRetried(int folder, const char* name, int flags, mode_t mode, int* problem);
bool mkdirRetried(const char* path, mode_t mode, int* problem);
bool unlinkRetried(const char* path, int* problem);

// close(2). Linux frees the descriptor whatever close returns, so it is never
// called twice; an interruption there is no failure of the bytes, which
// write(2) had already taken.
bool closeOnce(int fd, int* problem);

// For callers that report through errno: `call` (a file call's result, -1
// with errno on failure) made again while it fails transiently; its last
// result, errno as that left it.
int retriedCall(const std::function<int()>& call);
// read(2) through transient errors: the bytes read, or -1 with errno.
ssize_t readRetried(int fd, void* buffer, std::size_t size);
