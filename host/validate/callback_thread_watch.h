#pragma once
// Which thread calls the host's callbacks: the boundary allows only the
// drawing thread. Armed, the host's callbacks tell the watch of every call
// (host/abi/host_callbacks.h), and the first call from any other thread is
// kept, whether or not the host refuses it.

#include <string>

// The calling thread becomes the drawing thread; every callback call from
// now on is looked at.
void armCallbackThreadWatch();

// The first callback called from another thread, as a fault names it, or empty.
std::string callbackFromAnotherThread();
