// exit, _exit and _Exit of modeler-host itself: exported from the
// executable, they come first in the plug-in's symbol lookup, so a plug-in
// that ends the process from an entry point ends it through the host
// (host/abi/plugin_exit.h). Every other call goes on to the C library's
// exit, or straight to the kernel as _exit does.

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>

#include "host/abi/plugin_exit.h"

namespace {

[[noreturn]] void endProcess(int status)
{
    syscall(SYS_exit_group, status);
    __builtin_unreachable();
}

}  // namespace

// Default visibility: the project hides every symbol it does not mean to export.
#define HOST_EXPORTED __attribute__((visibility("default")))

extern "C" {

HOST_EXPORTED void exit(int status) noexcept
{
    status = exitStatusFor("exit", status);
    using ExitFn = void (*)(int);
    const auto libraryExit = reinterpret_cast<ExitFn>(dlsym(RTLD_NEXT, "exit"));
    if (libraryExit != nullptr) {
        libraryExit(status);
    }
    endProcess(status);
}

HOST_EXPORTED void _exit(int status) { endProcess(exitStatusFor("_exit", status)); }

HOST_EXPORTED void _Exit(int status) noexcept { endProcess(exitStatusFor("_exit", status)); }

}  // extern "C"
