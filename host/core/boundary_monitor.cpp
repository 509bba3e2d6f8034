/*
 * Words the warnings about a plug-in's misuse of the host's interface and passes them to the
 * reporter. Each method builds a whole line for reportOnce, which uses the text itself as the key:
 * the same mistake with another id is a new line.
 */
#include "host/core/boundary_monitor.h"

void BoundaryMonitor::reservedCallbackCalled(int position)
{
    // Counts every call, including those whose line is not repeated.
    ++reservedCalls_;
    reportOnce("plug-in called callback " + std::to_string(position) +
               " of patchControl, which is reserved and must never be called");
}

void BoundaryMonitor::unknownControlRead(const char* kind, int controlId)
{
    reportOnce(std::string("plug-in read ") + kind + " id " + std::to_string(controlId) +
               ", which it never registered (the host answers 0)");
}

void BoundaryMonitor::wrongModelId(int given, int assigned)
{
    reportOnce("plug-in read a control with model id " + std::to_string(given) + ", but its id is " +
               std::to_string(assigned));
}

void BoundaryMonitor::registrationRefused(int controlId, const std::string& label)
{
    reportOnce("plug-in registered id " + std::to_string(controlId) + " (\"" + label +
               "\") twice; the first registration stands");
}

void BoundaryMonitor::nullLabel(int controlId)
{
    reportOnce("plug-in registered id " + std::to_string(controlId) + " with no label");
}

void BoundaryMonitor::reportOnce(const std::string& line)
{
    // The line is remembered even when no reporter is set.
    if (reported_.insert(line).second && reporter_) {
        reporter_(line);
    }
}
