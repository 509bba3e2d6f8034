#pragma once
// Playing a parsed session against a host: resolving its controls in the
// plug-in's panel and handing out one frame at a time.

#include <string>
#include <vector>

#include "host/controls/animation_clock.h"
#include "host/controls/button_presser.h"
#include "host/controls/camera.h"
#include "host/controls/camera_text.h"
#include "host/controls/control_panel.h"
#include "host/session/session.h"

// Frames the whole session draws at `step` seconds per frame (a `play Ts` draws
// T / step frames, rounded, at least 1). False with `error`, "NAME:LINE:
// message", at the first command that takes the session beyond
// kMaxSessionFrames frames, or "NAME: message" when it draws no frame at all.
// Needs nothing but the session, so it is checked before anything is loaded.
bool countSessionFrames(const Session& session, double step, long long* total, std::string* error);

class SessionRunner {
public:
    // Resolves every control against `panel` (after the plug-in's init) and
    // checks slider values against their ranges. On failure valid() is false
    // and error() is "NAME:LINE: message". The session's frame count must have
    // passed countSessionFrames.
    SessionRunner(const Session& session, ControlPanel& panel, AnimationClock& clock, ButtonPresser& buttons,
                  Camera& camera);

    bool valid() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Frames the whole session draws.
    long long totalFrames() const { return totalFrames_; }

    // Applies the commands up to the next frame and returns true, or returns
    // false once the session is over. Call once before drawing each frame.
    bool nextFrame();

    // Whether the run must measure the fitted view before its first frame:
    // a camera line needs it (`camera fit`, or one without a target), or the
    // run starts from it (`runStartsFromIt`) and no camera line comes before
    // the first frame. Once measured, it is handed over with useFittedView,
    // before the first nextFrame.
    bool needsFittedView(bool runStartsFromIt) const;
    void useFittedView(const Camera& fitted) { fitted_ = fitted; }

private:
    struct Step {
        enum Kind { SetSlider, SetButton, Play, Pause, Rewind, Frames, MoveCamera } kind;
        int controlId = 0;     // SetSlider, SetButton; MoveCamera: the view's index in views_
        double value = 0;    // SetSlider
        bool pressed = false;  // SetButton
        long long frames = 0;  // Frames
    };

    bool resolve(const SessionCommand& command, const Session& session, ControlKind wanted, int* id);

    ControlPanel& panel_;
    AnimationClock& clock_;
    ButtonPresser& buttons_;
    Camera& camera_;
    std::vector<Step> steps_;
    std::vector<CameraChoice> views_;  // the camera lines' views, in order
    Camera fitted_;                     // the view fitted to the scene, once measured
    std::size_t next_ = 0;
    long long framesLeft_ = 0;
    long long totalFrames_ = 0;
    std::string error_;
};
