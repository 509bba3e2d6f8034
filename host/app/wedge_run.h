#pragma once
// A wedge on the command line: the variations run here as host processes,
// or written out for a job runner (--wedge-list, --wedge-slurm), or a sheet
// gathered from a wedge run elsewhere (--wedge-gather).

#include "host/app/command_line.h"

// Whether the command line asks for any of it (or uses `{wedge}` in a path).
bool wedgeAsked(const HostOptions& options);

// The whole wedge; returns the exit status.
int runWedge(const HostOptions& options);
