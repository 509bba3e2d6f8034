#pragma once
// File calls taken up again after a transient error: a signal that cut a
// call short (EINTR) or a file not ready yet (EAGAIN, waited for with poll).
// Any other error is returned as it came, errno set.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

// read(2), taken up again after a transient error; -1 or the bytes read.
ssize_t readSome(int fd, void* buffer, std::size_t size);

// Writes all of `bytes`, however many calls it takes. False with errno
// (ENOSPC where a write moved nothing and said nothing).
bool writeAll(int fd, const std::string& bytes);

// `call` (a file call's result: -1 with errno on failure) made again while it
// fails with EINTR or EAGAIN; its last result.
int retried(const std::function<int()>& call);
