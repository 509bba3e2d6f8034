#pragma once
// A parsed session as the steps it plays, and the frames they draw. Made
// once, before anything is loaded (so a session too long or drawing nothing
// stops the host first), and played by the runner as made: the count checked
// and the frames drawn come from the same steps.

#include <cstddef>
#include <string>
#include <vector>

#include "host/controls/camera_text.h"
#include "host/session/session.h"

struct SessionStep {
    enum Kind { SetSlider, SetButton, Play, Pause, Rewind, Seek, Frames, MoveCamera, ShowCaption } kind;
    std::size_t command = 0;  // the session's command it comes from, for its control and line
    double value = 0;         // SetSlider
    bool pressed = false;     // SetButton
    long long frames = 0;     // Frames: at least 1; Seek: the frame sought, by number (frame_steps.h);
                              // MoveCamera: the frames the move takes, 0 at once;
                              // ShowCaption: the frames it shows for, 0 until the next one
    CameraChoice camera;      // MoveCamera: a view, or one fitted to the scene
    bool eased = false;       // MoveCamera: smoothstep rather than linear
    std::string text;         // ShowCaption: the caption, empty for none
};

// Where a command's row (session_commands.h) appends the steps it plays.
class StepMaker {
public:
    // For the session's command `command`, at `step` seconds per frame.
    StepMaker(std::size_t command, double step, std::vector<SessionStep>* steps)
        : command_(command), step_(step), steps_(steps)
    {}
    // A step of `kind`, for its other fields to be filled in.
    SessionStep& add(SessionStep::Kind kind);
    // A Frames step of `count` frames; none for 0.
    void frames(long long count);
    // The frames a command's count takes: N, or T seconds at the step
    // (rounded, at least 1); beyond kMaxSessionFrames, some count above it.
    long long framesOf(const SessionCommand& command) const;

private:
    std::size_t command_;
    double step_;
    std::vector<SessionStep>* steps_;
};

struct SessionSteps {
    std::vector<SessionStep> steps;
    long long frames = 0;    // the sum of the Frames steps: what the whole session draws
    long long replayed = 0;  // the frames its seeks replay unseen: each its frame's steps
};

// The steps of `session` at `step` seconds per frame, each command's from its
// row: `edit N` draws N frames paused, `click` holds the button for one frame
// and releases it for one, `play Ts` draws T / step frames (rounded, at least
// 1), `seek N` replays frame N's steps unseen and draws one. False with `error`, "NAME:LINE: message", at
// the first command that takes the session beyond kMaxSessionFrames frames
// (drawn and replayed), or "NAME: message" when it draws no frame at all.
bool sessionSteps(const Session& session, double step, SessionSteps* steps, std::string* error);

// The camera line a session starts with, before its first frame is drawn
// (it sets the view the first frame shows, whatever --camera said); null
// when it has none.
const SessionStep* openingCamera(const SessionSteps& steps);
