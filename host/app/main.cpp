// modeler-host: the stand-in modeler host. See --help.

#include <cstdio>
#include <string>

#include "host/app/command_line.h"
#include "host/app/host_application.h"

int main(int argc, char** argv)
{
    HostOptions options;
    std::string error;
    if (!parseCommandLine(argc, argv, &options, &error)) {
        std::fprintf(stderr, "modeler-host: %s\n", error.c_str());
        return kExitBadInput;
    }
    return runHost(options);
}
