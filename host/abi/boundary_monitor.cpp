#include "host/abi/boundary_monitor.h"

#include "host/text/number_text.h"
#include "host/text/quoted_text.h"

void BoundaryMonitor::reservedCallbackCalled(int position)
{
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
    reportOnce("plug-in registered id " + std::to_string(controlId) + " (" + shownQuoted(label) +
               ") twice; the first registration stands");
}

void BoundaryMonitor::nullLabel(int controlId)
{
    reportOnce("plug-in registered id " + std::to_string(controlId) + " with no label");
}

void BoundaryMonitor::registeredOutsideInit(const char* kind, int controlId, const std::string& label)
{
    reportOnce(std::string("plug-in registered ") + kind + " id " + std::to_string(controlId) + " (" +
               shownQuoted(label) + ") outside init; the host takes it, but a host may ignore it");
}

void BoundaryMonitor::sliderRangeReversed(int controlId, const std::string& label, float minimum, float maximum)
{
    reportOnce("plug-in registered slider id " + std::to_string(controlId) + " (" + shownQuoted(label) +
               ") with minimum " + numberText(minimum) + " above its maximum " + numberText(maximum) +
               "; the host takes the range either way round");
}

void BoundaryMonitor::sliderNotFinite(int controlId, const std::string& label, float minimum, float maximum,
                                      float initial)
{
    reportOnce("plug-in registered slider id " + std::to_string(controlId) + " (" + shownQuoted(label) +
               ") with a value that is not a finite number: minimum " + numberText(minimum) + ", maximum " +
               numberText(maximum) + ", initial " + numberText(initial));
}

void BoundaryMonitor::reportOnce(const std::string& line)
{
    if (reported_.insert(line).second && reporter_) {
        reporter_(line);
    }
}
