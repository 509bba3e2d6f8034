#pragma once
// Playing a parsed session against a host: resolving its controls in the
// plug-in's panel and handing out one frame at a time.

#include <string>
#include <vector>

#include "host/controls/animation_clock.h"
#include "host/controls/apply_action.h"
#include "host/controls/button_presser.h"
#include "host/controls/camera.h"
#include "host/controls/camera_move.h"
#include "host/controls/camera_text.h"
#include "host/controls/control_panel.h"
#include "host/session/session.h"
#include "host/session/session_steps.h"

class SessionRunner {
public:
    // Plays `steps`, made from `session` by sessionSteps. Resolves every
    // control against `panel` (after the plug-in's init) and checks slider
    // values against their ranges. On failure valid() is false and error() is
    // "NAME:LINE: message".
    SessionRunner(const Session& session, SessionSteps steps, ControlPanel& panel, AnimationClock& clock,
                  ButtonPresser& buttons, Camera& camera);

    bool valid() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Frames the whole session draws.
    long long totalFrames() const { return steps_.frames; }

    // Applies the commands up to the next frame (and the next view of a
    // camera move under way) and returns true, or returns false once the
    // session is over. Call once before drawing each frame.
    bool nextFrame();
    // The frame nextFrame just handed out is a seek's: frame N shown again
    // (ModelerHost::drawFrameAt), or -1 for a frame drawn in turn.
    long long seekTo() const { return targets_.seekTo; }
    // The camera lines' move, under way or done, for the recording to tell
    // it from a view moved by hand.
    const CameraMove& cameraMove() const { return move_; }
    // The caption of the frame nextFrame just handed out, empty for none.
    const std::string& caption() const { return shownCaption_; }

    // Whether the run must measure the fitted view before its first frame:
    // a camera line needs it (`camera fit`, or one without a target), or the
    // run starts from it (`runStartsFromIt`) and no camera line comes before
    // the first frame. Once measured, it is handed over with useFittedView,
    // before the first nextFrame.
    bool needsFittedView(bool runStartsFromIt) const;
    void useFittedView(const Camera& fitted) { fitted_ = fitted; }

private:
    bool resolve(const SessionCommand& command, const Session& session, ControlKind wanted, int* id);
    // A step that is the runner's own rather than an action on the run.
    void takeOwnStep(const SessionStep& step);
    void showCaption();

    ControlPanel& panel_;
    AnimationClock& clock_;
    ButtonPresser& buttons_;
    Camera& camera_;
    // The same, for the steps that are actions: applied by the one
    // applyAction the window's actions take too.
    ActionTargets targets_{panel_, clock_, buttons_, camera_};
    SessionSteps steps_;
    std::vector<int> controlIds_;  // per step: its control's id in the panel, once resolved
    Camera fitted_;                // the view fitted to the scene, once measured
    std::size_t next_ = 0;
    long long framesLeft_ = 0;
    CameraMove move_;
    std::string caption_;         // the caption from the next frame on
    long long captionLeft_ = -1;  // the frames it still shows for; -1 until the next caption line
    std::string shownCaption_;    // the caption of the frame handed out
    std::string error_;
};
