// modeler-host: the stand-in modeler host. See --help.

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <thread>

#include "host/abi/entry_point_guard.h"
#include "host/abi/left_behind.h"
#include "host/abi/plugin_exit.h"
#include "host/app/command_line.h"
#include "host/app/host_application.h"
#include "host/app/host_message.h"
#include "host/validate/check_host_mode.h"

namespace {

// What the drawing libraries' set-up and the host's threads need: a small
// `ulimit -s` (64 KiB, say) would crash them at start-up.
constexpr rlim_t kRoomyStack = 8u << 20;

// Threads get their stacks mapped, whatever the limit; the main thread's
// grows up to the limit, raised as far as the hard limit lets it. False
// when it stays short, and the run needs a thread of its own.
bool roomyMainStack()
{
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) == 0) {
        pthread_attr_setstacksize(&attributes, kRoomyStack);
        pthread_setattr_default_np(&attributes);
        pthread_attr_destroy(&attributes);
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kRoomyStack) {
        return true;
    }
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? kRoomyStack : std::min(limit.rlim_max, kRoomyStack);
    limit.rlim_cur = wanted;
    return setrlimit(RLIMIT_STACK, &limit) == 0 && wanted >= kRoomyStack;
}

// The line of a run an exception ended: whose it was, and what is left.
int endedByException(const std::string& what)
{
    const char* entryPoint = exceptionEscapedFrom();
    const std::string whose = entryPoint != nullptr ? std::string("the plug-in's entry point ") + entryPoint + " let " +
                                                          what + " escape, which the boundary forbids"
                                                    : what + " in the host's own code";
    const std::string left = leftBehindText();
    std::fprintf(stderr, "modeler-host: %s; the run ends here%s\n", whose.c_str(),
                 left.empty() ? "" : ("; " + left).c_str());
    return entryPoint != nullptr ? kExitBoundaryBroken : kExitRuntimeFailure;
}

// Every size the user controls is bounded before anything is allocated;
// should memory still run out, the user gets a line naming what is left,
// not an abort.
int runGuarded(const HostOptions& options)
{
    try {
        return runHost(options);
    } catch (const std::bad_alloc&) {
        return endedByException("std::bad_alloc (out of memory)");
    } catch (const std::exception& exception) {
        return endedByException(std::string("an exception (") + exception.what() + ")");
    } catch (...) {
        return endedByException("an exception");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // modeler-validate's checks run here, in the host's own image.
    if (isCheckMode(argc, argv)) {
        runCheckMode(argc, argv);
    }
    HostOptions options;
    std::string error;
    if (!parseCommandLine(argc, argv, &options, &error)) {
        say(error);
        return kExitBadInput;
    }
    int status = kExitRuntimeFailure;
    if (roomyMainStack()) {
        status = runGuarded(options);
    } else {
        std::thread run([&] { status = runGuarded(options); });
        run.join();
    }
    // From here an exit with another status is not the host's (plugin_exit.h).
    hostEnds(status);
    return status;
}
