#pragma once
// The options of a run that would not do what they say: one that has no
// effect in this run (--gif-every without --gif, ...), and a GIF asked for
// faster than a GIF can show. Each is one warning line; the run goes on.

#include <string>
#include <vector>

#include "host/app/command_line.h"

// The warnings, without "warning: ": each option without effect, in the
// order of the options' table (the needs of its row), then the GIF's rate.
std::vector<std::string> optionWarnings(const HostOptions& options, bool headless);
