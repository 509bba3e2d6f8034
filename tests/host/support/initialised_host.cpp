/*
 * Loads the plug-in and then runs its init, so a caller gets either a host with both done or null.
 */
#include "tests/host/support/initialised_host.h"

std::unique_ptr<ModelerHost> initialisedHost(const HostSetup& setup, const BoundaryMonitor::Reporter& reporter,
                                             std::string* error)
{
    std::unique_ptr<ModelerHost> host = ModelerHost::load(setup, reporter, error);
    bool initialised = false;
    if (!host || !host->initialise(&initialised, error)) {
        return nullptr;
    }
    return host;
}
