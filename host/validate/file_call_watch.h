#pragma once
// The plug-in's file calls, observed: in a check run by modeler-host, the
// executable's own open, fopen, creat, rename, unlink, mkdir and their
// kin come first in the plug-in's symbol lookup (as its exit does,
// host/app/exit_interposer.cpp), note every write outside the work folder,
// wherever it goes, and go on to the C library's. Unarmed (a host run, the
// validator's own process), they only go on.

#include <string>
#include <vector>

// Starts noting writes outside `workFolder` (made whole first).
void armFileCallWatch(const std::string& workFolder);
// Whether the watch is armed in this process (only a check run by
// modeler-host arms it).
bool fileCallWatchArmed();

// The writes seen outside the work folder so far, the first few: "fopen
// /home/user/x", in the order made.
std::vector<std::string> writesOutsideWorkFolder();

// While one lives, this thread's own file calls are the host's, not the
// plug-in's (a check writing a session file for its replay).
class HostsOwnWrites {
public:
    HostsOwnWrites();
    ~HostsOwnWrites();
    HostsOwnWrites(const HostsOwnWrites&) = delete;
    HostsOwnWrites& operator=(const HostsOwnWrites&) = delete;
};
