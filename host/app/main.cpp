// modeler-host: the stand-in modeler host. See --help.

#include <cstdio>
#include <new>
#include <string>

#include "host/app/command_line.h"
#include "host/app/host_application.h"
#include "host/validate/check_host_mode.h"

int main(int argc, char** argv)
{
    // modeler-validate's checks run here, in the host's own image.
    if (isCheckMode(argc, argv)) {
        runCheckMode(argc, argv);
    }
    HostOptions options;
    std::string error;
    if (!parseCommandLine(argc, argv, &options, &error)) {
        std::fprintf(stderr, "modeler-host: %s\n", error.c_str());
        return kExitBadInput;
    }
    // Every size the user controls is bounded before anything is allocated;
    // should memory still run out, the user gets a line, not an abort.
    try {
        return runHost(options);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "modeler-host: out of memory\n");
        return kExitRuntimeFailure;
    }
}
