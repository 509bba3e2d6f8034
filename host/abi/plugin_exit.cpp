#include "host/abi/plugin_exit.h"

#include <unistd.h>

#include <utility>

#include "host/abi/entry_point_guard.h"

namespace {

PluginExitHandler handler;
pid_t hostProcess = 0;

}  // namespace

void setPluginExitHandler(PluginExitHandler newHandler)
{
    handler = std::move(newHandler);
    hostProcess = getpid();
}

int exitStatusFor(const char* how, int status)
{
    const char* entry = runningEntryPoint();
    if (entry == nullptr || !handler || getpid() != hostProcess) {
        return status;
    }
    // Once: the handler's own exit, and an exit the plug-in's exit handlers make, go on as they are.
    const PluginExitHandler run = std::move(handler);
    handler = nullptr;
    forgetRunningEntryPoint();
    return run(entry, how, status);
}
