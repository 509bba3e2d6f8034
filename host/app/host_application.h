#pragma once
// modeler-host as a whole: options in, exit status (exit_status.h) out.

#include "host/app/command_line.h"
#include "host/app/exit_status.h"

int runHost(const HostOptions& options);
