#pragma once
// A plug-in that forks (in init, say, to start a helper) would hand its
// child the host's standard output and error and its output descriptors: a
// child that lives on keeps a pipe the host writes open, so
// `$(modeler-host …)` or `modeler-host … | cat` never returns, and it could
// write into an output. In a child forked from the host's process (through
// the C library's fork, which runs pthread_atfork's handlers), standard
// output and error, when they are pipes or sockets, become /dev/null and the
// descriptors handed here are closed. The descriptors are also made
// close-on-exec, so a program the plug-in starts never inherits them.
// A child made by a direct clone system call, or by posix_spawn (which runs
// no fork handlers; system() and popen() use it), is not seen: it keeps
// what it inherits, short of the close-on-exec descriptors.

#include <vector>

// The descriptors open now in this process, in order.
std::vector<int> openDescriptors();

// From here on a forked child lets go of standard output and error (when
// they are pipes or sockets) and of `descriptors` (the host's own, past what
// the plug-in opened); each of them is made close-on-exec now. Replaces the
// descriptors handed before.
void keepFromForkedChildren(const std::vector<int>& descriptors);
