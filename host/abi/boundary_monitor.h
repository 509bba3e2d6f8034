#pragma once
// What the host notices about a plug-in's use of the boundary: calls of the
// reserved callbacks (arguments 1, 4, 6, 9 and 10 of patchControl, never to be
// called), reads of ids nobody registered, reads under a model id other than
// the one assigned, refused registrations, registrations outside init and
// sliders whose range is reversed or not finite; and, naming the plug-in and
// the entry point, OpenGL errors a frame leaves pending, drawing primitives
// called outside redraw_driver, geometry that is not finite and the host's
// GL state left changed. Each distinct problem is reported once, as one
// line, through the reporter; the last four once each kind, not every frame.
// A callback called from a thread other than the one that calls the entry
// points is refused, once reported per callback, from whichever thread
// called it (the reporter must take lines from any thread).

#include <functional>
#include <mutex>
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
    // Safe from any thread: "plug-in called getSliderValue from a thread
    // other than the one that calls its entry points; the call is refused".
    void calledFromAnotherThread(const char* callback);

    // Who the plug-in is, for the lines that name it: its model's name once
    // known, and its file.
    void identifyPlugin(const std::string& modelName, const std::string& fileName);
    // error: the OpenGL error's name, pending after redraw_driver of `frame`.
    void glErrorAfterFrame(const std::string& error, int frame);
    // A primitive called while `entryPoint` ran (null: outside every entry point).
    void primitiveOutsideRedraw(const char* primitive, const char* entryPoint);
    // what: "an argument" or "a modelview matrix"; `frame` is named when
    // the entry point is redraw_driver.
    void geometryNotFinite(const char* primitive, const char* what, const char* entryPoint, int frame);
    // kind: the GL state redraw_driver of `frame` left changed and the host
    // put back ("the pixel pack state", "the viewport", ...).
    void glStateLeftChanged(const char* kind, int frame);
    // The fitted view could not measure the scene: one repaint drew more
    // than `feedbackValues` values of OpenGL's feedback buffer hold.
    void sceneTooLargeToFit(int feedbackValues);

    // How many times the plug-in called a reserved callback; nonzero means it
    // broke the boundary.
    int reservedCalls() const { return reservedCalls_; }

private:
    void reportOnce(const std::string& line);
    // Reports `line` only for the first problem of its `kind`.
    void reportOnceEach(const std::string& kind, const std::string& line);
    std::string pluginNamed() const;

    Reporter reporter_;
    std::set<std::string> reported_;
    std::mutex anotherThreadLock_;  // guards the set below, the one state other threads touch
    std::set<std::string> reportedFromAnotherThread_;
    int reservedCalls_ = 0;
    std::string modelName_;
    std::string fileName_;
};
