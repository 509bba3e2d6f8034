#pragma once
// Recording a run as a session: what was done to the panel, the clock and
// the camera, written in the session language so that --session replays it
// frame for frame. The recorder compares the state before each frame with
// the state before the last one, so it sees a change the same whichever
// path made it (a mouse press on the panel, a key, a session's line):
//
//   set, press, release   a slider's value or a button's state changed
//   rewind                time went back (nothing else moves it back)
//   camera                the view moved (orbit, zoom or a camera line)
//   edit N, play N        N frames drawn in a row, the clock stopped or
//                         moving; a single step while stopped is a play 1
//
// The recording starts with the run's session files (the plug-in read them
// in its init) and its camera, so it replays without options of its own.
// Controls are written by their label where that label is the first
// control's with it, else by id.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/controls/animation_clock.h"
#include "host/controls/camera.h"
#include "host/controls/control_panel.h"
#include "host/frame/frame_record.h"
#include "host/session/session.h"

class SessionRecorder {
public:
    // Takes the starting state from `panel`, `clock` and `camera` as they
    // are now (after the plug-in's init, before the first frame); `session`
    // (may be null) gives the files. Creates `path`; null with `error` when
    // it cannot be created.
    static std::unique_ptr<SessionRecorder> open(const std::string& path, const ControlPanel& panel,
                                                 const AnimationClock& clock, const Camera& camera,
                                                 const Session* session, std::string* error);
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Just before a frame is drawn: what changed since the last one.
    void beforeFrame();
    // Just after: the frame itself.
    void afterFrame(const FrameRecord& record);

    // The recording so far, as the file will hold it.
    std::string text() const;
    // Writes the file and closes it. False with `error` if anything failed.
    bool close(std::string* error);

private:
    SessionRecorder(const ControlPanel& panel, const AnimationClock& clock, const Camera& camera);
    void line(const std::string& text);
    void endFrameRun();
    // The current run of frames as a command: "play N" or "edit N".
    std::string frameRunLine() const;
    std::string controlName(const Control& control) const;

    const ControlPanel& panel_;
    const AnimationClock& clock_;
    const Camera& camera_;
    std::string path_;
    std::FILE* file_ = nullptr;

    std::vector<std::string> lines_;
    std::vector<Control> seen_;  // the controls as the last frame had them
    Camera seenCamera_;
    double seenTime_ = 0;
    bool cameraWritten_ = false;
    bool runPlaying_ = false;    // the kind of the frames in the current run
    long long runFrames_ = 0;
};
