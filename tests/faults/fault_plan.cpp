#include "tests/faults/fault_plan.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <tuple>

namespace {

constexpr long kSampledFirst = 3;  // calls always tried at the start of a site
constexpr long kSampledEvery = 40;

}  // namespace

std::vector<CallSite> callSites(const std::string& counts, const std::string& folder)
{
    std::vector<CallSite> sites;
    std::istringstream lines(counts);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t a = line.find('\t'), b = line.rfind('\t');
        if (a == std::string::npos || a == b || line.compare(a + 1, folder.size() + 1, folder + "/") != 0) {
            continue;
        }
        sites.push_back({line.substr(0, a), line.substr(a + 2 + folder.size(), b - a - 2 - folder.size()),
                         std::atol(line.c_str() + b + 1)});
    }
    std::sort(sites.begin(), sites.end(),
              [](const CallSite& x, const CallSite& y) { return std::tie(x.path, x.function) < std::tie(y.path, y.function); });
    return sites;
}

std::vector<long> sampledCalls(long calls, bool full)
{
    std::vector<long> picked;
    for (long n = 1; n <= calls; ++n) {
        if (full || n <= kSampledFirst || n % kSampledEvery == 0 || n == calls) {
            picked.push_back(n);
        }
    }
    return picked;
}

// The errors a function can meet: reads find no full disk; moving bytes can
// also fall short.
std::vector<std::string> errorKinds(const std::string& function)
{
    const bool reads = function == "read" || function == "pread" || function == "fread" || function == "fscanf";
    const bool moves = reads || function == "write" || function == "pwrite" || function == "fwrite";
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

std::vector<PlannedRun> plan(int scenario, const std::vector<CallSite>& sites, bool full)
{
    std::vector<PlannedRun> runs;
    for (const CallSite& site : sites) {
        for (const long call : sampledCalls(site.calls, full)) {
            for (const std::string& error : errorKinds(site.function)) {
                runs.push_back({scenario, {site.function, site.path, call, false, error}});
                // A lasting error: the disk stays full, the device stays broken.
                if (error == "EIO" || error == "ENOSPC") {
                    runs.push_back({scenario, {site.function, site.path, call, true, error}});
                }
            }
        }
    }
    return runs;
}
