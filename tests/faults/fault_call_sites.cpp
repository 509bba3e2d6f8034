/*
 * Turns the injection library's tab-separated counts into a sorted list of call sites under one
 * folder, and names the errors that can be tried on a function.
 */
#include "tests/faults/fault_call_sites.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <tuple>

std::vector<CallSite> callSites(const std::string& counts, const std::string& folder)
{
    std::vector<CallSite> sites;
    std::istringstream lines(counts);
    std::string line;
    while (std::getline(lines, line)) {
        // The path lies between the first and last tab: with folder /run, /run/a/b.txt becomes
        // a/b.txt. The added slash keeps /run2 out, and lines with fewer than two tabs are
        // skipped.
        const std::size_t a = line.find('\t'), b = line.rfind('\t');
        if (a == std::string::npos || a == b || line.compare(a + 1, folder.size() + 1, folder + "/") != 0) {
            continue;
        }
        sites.push_back({line.substr(0, a), line.substr(a + 2 + folder.size(), b - a - 2 - folder.size()),
                         std::atol(line.c_str() + b + 1)});
    }
    std::sort(sites.begin(), sites.end(), [](const CallSite& x, const CallSite& y) {
        return std::tie(x.path, x.function) < std::tie(y.path, y.function);
    });
    return sites;
}

std::vector<std::string> errorKinds(const std::string& function)
{
    const bool reads = function == "read" || function == "pread" || function == "fread" || function == "fscanf";
    const bool moves = reads || function == "write" || function == "pwrite" || function == "fwrite";
    // So write gets all five kinds, read all but ENOSPC, and rename all but short.
    std::vector<std::string> kinds = {"EIO"};
    if (!reads) {
        kinds.push_back("ENOSPC");
    }
    kinds.push_back("EINTR");
    kinds.push_back("EAGAIN");
    if (moves) {
        kinds.push_back("short");
    }
    return kinds;
}
