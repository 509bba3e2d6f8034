#pragma once
// A host with a plug-in loaded and its init run, for tests that draw the
// frames themselves.

#include <memory>
#include <string>

#include "host/core/modeler_host.h"

// `setup`'s plug-in loaded and initialised, `reporter` told each warning.
// Null with `error` when the plug-in does not load or its init fails.
std::unique_ptr<ModelerHost> initialisedHost(const HostSetup& setup, const BoundaryMonitor::Reporter& reporter,
                                             std::string* error);
