#pragma once
// What the host notices about a plug-in's use of the boundary: calls of the
// reserved callbacks (arguments 1, 4, 6, 9 and 10 of patchControl, never to be
// called), reads of ids nobody registered, reads under a model id other than
// the one assigned, refused registrations, registrations outside init and
// sliders whose range is reversed or not finite. Each distinct problem is
// reported once, as one line, through the reporter.

#include <functional>
#include <set>
#include <string>

class BoundaryMonitor {
public:
    using Reporter = std::function<void(const std::string& line)>;

    explicit BoundaryMonitor(Reporter reporter) : reporter_(std::move(reporter)) {}

    // position: the callback's argument position in patchControl.
    void reservedCallbackCalled(int position);
    void unknownControlRead(const char* kind, int controlId);
    void wrongModelId(int given, int assigned);
    void registrationRefused(int controlId, const std::string& label);
    void nullLabel(int controlId);
    void registeredOutsideInit(const char* kind, int controlId, const std::string& label);
    void sliderRangeReversed(int controlId, const std::string& label, float minimum, float maximum);
    void sliderNotFinite(int controlId, const std::string& label, float minimum, float maximum, float initial);

    // How many times the plug-in called a reserved callback; nonzero means it
    // broke the boundary.
    int reservedCalls() const { return reservedCalls_; }

private:
    void reportOnce(const std::string& line);

    Reporter reporter_;
    std::set<std::string> reported_;
    int reservedCalls_ = 0;
};
