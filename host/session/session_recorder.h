#pragma once
// Recording a run as a session: what was done to the panel, the clock and
// the camera, written in the session language so that --session replays it
// frame for frame. The recorder compares the state before each frame with
// the state before the last one, so it sees a change the same whichever
// path made it (a mouse press on the panel, a key, a session's line), and
// writes each as its command's row writes it (session_commands.h):
//
//   set, press, release   a slider's value or a button's state changed
//   rewind                time went back (nothing else moves it back)
//   camera                the view moved (orbit, zoom or a camera line)
//   camera … over N       a camera line's move began, and the views of its
//                         frames are the move's, untouched (… over N ease
//                         for an eased one)
//   caption               the caption drawn over the frame changed (its
//                         frames counted by the frames that follow it)
//   edit N, play N        N frames drawn in a row, the clock stopped or
//                         moving; a single step while stopped is a play 1
//   seek N                a frame drawn by a seek (its frame says which)
//
// The recording starts with the run's session files (the plug-in read them
// in its init) and its camera, so it replays without options of its own.
// Controls are written by their label where that label is the first
// control's with it, else by id.
//
// The file is written as the run goes: after every frame it holds the
// recording so far, ending on that frame's run line (rewritten in place as
// the run grows, where the file allows it), so the recording of a run that
// was killed or crashed replays up to its last whole frame.

#include <memory>
#include <string>
#include <vector>

#include "host/controls/animation_clock.h"
#include "host/controls/camera.h"
#include "host/controls/camera_move.h"
#include "host/controls/control_panel.h"
#include "host/file/output_file.h"
#include "host/frame/frame_record.h"
#include "host/session/session.h"

class SessionRecorder {
public:
    // Takes the starting state from `panel`, `clock` and `camera` as they
    // are now (after the plug-in's init, before the first frame); `session`
    // (may be null) gives the files; `move` (may be null) is the session's
    // camera moves (SessionRunner). Creates `path`; null with `error` when
    // it cannot be created.
    static std::unique_ptr<SessionRecorder> open(const std::string& path, const ControlPanel& panel,
                                                 const AnimationClock& clock, const Camera& camera,
                                                 const Session* session, const CameraMove* move, std::string* error);
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Just before a frame is drawn: what changed since the last one.
    void beforeFrame();
    // Just after: the frame itself, then the recording so far to the file.
    // False with `error` when it could not be written.
    bool afterFrame(const FrameRecord& record, std::string* error);

    // The recording so far, as the file holds it.
    std::string text() const;
    // Closes the file. False with `error` if anything failed to write.
    bool close(std::string* error);
    // The file will not be whole: see OutputFile::removeIncomplete.
    std::string removeIncomplete() { return file_->removeIncomplete(); }

private:
    SessionRecorder(const ControlPanel& panel, const AnimationClock& clock, const Camera& camera,
                    const CameraMove* move);
    // The camera's lines for this frame, when it moved.
    void cameraChanges(std::vector<std::string>* changes);
    void line(const std::string& text);
    void endFrameRun();
    std::string runLine() const;  // the current run of frames, or empty
    // What is not in the file yet, to the file.
    bool sync(std::string* error);
    // A command of `kind` on `control`: by its label where that label is
    // the first control's with it, else by id.
    SessionCommand onControl(CommandKind kind, const Control& control) const;

    const ControlPanel& panel_;
    const AnimationClock& clock_;
    const Camera& camera_;
    const CameraMove* move_;
    std::unique_ptr<OutputFile> file_;

    std::string lines_;            // the lines of the recording, but for the current run's
    std::size_t linesOnDisk_ = 0;  // how many of their bytes the file holds
    std::vector<Control> seen_;    // the controls as the last frame had them
    Camera seenCamera_;
    double seenTime_ = 0;
    std::string seenCaption_;  // the caption of the frame before
    bool cameraWritten_ = false;
    bool moveWritten_ = false;  // the move under way is in the recording as one line
    bool runPlaying_ = false;   // the kind of the frames in the current run
    long long runFrames_ = 0;
};
