/*
 * Turns each misuse of the boundary that the host notices into one line of text and passes it to
 * the reporter, dropping repeats. Methods that use reportOnce are silenced by the exact wording,
 * so another id or value gives a new line; those that use reportOnceEach are silenced by a shorter
 * key, so changing details such as the frame number don't bring the line back. Both share one set
 * without a lock, which ties them to a single thread; calledFromAnotherThread keeps its own set
 * and mutex for that reason.
 */
#include "host/abi/boundary_monitor.h"

#include "host/text/number_text.h"
#include "host/text/quoted_text.h"

void BoundaryMonitor::reservedCallbackCalled(int position)
{
    // Counted on every call, even when the line below is a repeat: three calls at position 4 give
    // one line and a count of 3.
    ++reservedCalls_;
    reportOnce("plug-in called callback " + std::to_string(position) +
               " of patchControl, which is reserved and must never be called");
}

void BoundaryMonitor::calledFromAnotherThread(const char* callback)
{
    // Held while the reporter runs too, so refusals from several threads come out one at a time.
    // The reporter must not call back into this method, as the mutex is not recursive.
    const std::lock_guard<std::mutex> hold(anotherThreadLock_);
    if (reportedFromAnotherThread_.insert(callback).second) {
        reporter_(std::string("plug-in called ") + callback +
                  " from a thread other than the one that calls its entry points; the call is refused (callbacks "
                  "serve that thread alone; the host answers 0)");
    }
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

void BoundaryMonitor::identifyPlugin(const std::string& modelName, const std::string& fileName)
{
    modelName_ = modelName;
    fileName_ = fileName;
}

void BoundaryMonitor::glErrorAfterFrame(const std::string& error, int frame)
{
    // The key leaves out the frame: the same error after frames 3 and 4 gives one line, naming
    // frame 3, while a different error still gets its own.
    reportOnceEach("gl " + error, pluginNamed() + " left the OpenGL error " + error +
                                      " pending after redraw_driver (first in frame " + std::to_string(frame) +
                                      "); a frame must leave no error, and the matrix and attribute stacks as "
                                      "deep as it found them");
}

void BoundaryMonitor::primitiveOutsideRedraw(const char* primitive, const char* entryPoint)
{
    const std::string where = entryPoint != nullptr ? std::string("in ") + entryPoint : "outside every entry point";
    // Keyed by entry point and not by primitive, so a sphere and then a box drawn in init give one
    // line, naming the sphere. Calls outside every entry point share one key.
    reportOnceEach(std::string("outside ") + (entryPoint != nullptr ? entryPoint : ""),
                   pluginNamed() + " called the drawing primitive " + primitive + " " + where +
                       "; the primitives draw only inside redraw_driver");
}

void BoundaryMonitor::geometryNotFinite(const char* primitive, const char* what, const char* entryPoint, int frame)
{
    std::string where = entryPoint != nullptr ? std::string("in ") + entryPoint : "outside every entry point";
    // Compared as text, since equal string literals need not have equal addresses.
    if (entryPoint != nullptr && std::string(entryPoint) == "redraw_driver") {
        where += " (first in frame " + std::to_string(frame) + ")";
    }
    // One fixed key for all such geometry: only the first case is told, whatever the primitive or
    // entry point.
    reportOnceEach("not finite",
                   pluginNamed() + " gave " + primitive + " " + what + " that is not a finite number " + where);
}

void BoundaryMonitor::glStateLeftChanged(const char* kind, int frame)
{
    reportOnceEach(std::string("left ") + kind, pluginNamed() + " left " + kind +
                                                    " changed after redraw_driver (first in frame " +
                                                    std::to_string(frame) +
                                                    "); the host put it back: a frame must leave the host's GL "
                                                    "state as it found it");
}

void BoundaryMonitor::sceneTooLargeToFit(int feedbackValues)
{
    // The triangle count takes 11 values for each and rounds down: 1000000 values read as about
    // 90909 triangles.
    reportOnce(pluginNamed() + " drew more in one repaint than the fitted view can measure (a feedback buffer of " +
               std::to_string(feedbackValues) + " values, about " + std::to_string(feedbackValues / 11) +
               " triangles); the view is not fitted: the plain view is shown (choose one with --camera)");
}

std::string BoundaryMonitor::pluginNamed() const
{
    std::string named = "plug-in";
    // Either part is left out while empty, so before identifyPlugin the result is plain "plug-in".
    if (!modelName_.empty()) {
        named += " " + shownQuoted(modelName_);
    }
    if (!fileName_.empty()) {
        named += " (" + fileName_ + ")";
    }
    return named;
}

void BoundaryMonitor::reportOnceEach(const std::string& kind, const std::string& line)
{
    // The prefix keeps kinds apart from the whole lines that reportOnce puts in the same set. The
    // insertion comes first, so a kind counts as reported even when the reporter is empty.
    if (reported_.insert("kind: " + kind).second && reporter_) {
        reporter_(line);
    }
}

void BoundaryMonitor::reportOnce(const std::string& line)
{
    if (reported_.insert(line).second && reporter_) {
        reporter_(line);
    }
}
