#pragma once
// Everything a run writes besides the surface: the GIF, the video, the contact sheet,
// the frame files, the trace, the screenshot, the recording and the
// progress bar. Checked before anything is loaded, checked again once the
// plug-in's init has opened its own files, opened before the first frame,
// handed each frame, and closed by one call that says where each went.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/controls/animation_clock.h"
#include "host/controls/camera.h"
#include "host/controls/camera_move.h"
#include "host/controls/control_panel.h"
#include "host/frame/frame_record.h"
#include "host/frame/image.h"
#include "host/output/contact_sheet.h"
#include "host/output/gif_schedule.h"
#include "host/output/gif_writer.h"
#include "host/output/output_paths.h"
#include "host/output/progress_bar.h"
#include "host/output/trace_writer.h"
#include "host/output/video_writer.h"
#include "host/session/session.h"
#include "host/session/session_recorder.h"

// The outputs asked for; an empty path asks for none.
struct OutputRequest {
    std::string gif;
    int gifEvery = 2;   // keep frames 0, N, 2N, ... in the GIF
    std::string video;  // .mp4, .webm or .mkv
    int videoFps = 0;   // the video's frames a second; 0: the animation's own, 1 / step
    std::string sheet;
    int sheetCount = 12;
    int sheetColumns = 4;
    std::string framesDir;         // DIR/frame-00000.png, ...
    bool overwriteFrames = false;  // the frame files already in DIR may be replaced
    std::string trace;             // "-": standard output, which is `standardOutput`
    int standardOutput = 1;        // the descriptor
    std::string screenshot;
    std::string record;
    bool progress = true;  // shown only headless, with a session, on a terminal
    // --frames: the session frames the pictures (GIF, sheet, frame files,
    // screenshot) keep, numbered as in the session; lastFrame -1: every frame.
    long long firstFrame = 0;
    long long lastFrame = -1;
};

class RunOutputs {
public:
    using Say = std::function<void(const std::string&)>;
    using Picture = std::function<Image()>;

    // Paths are taken from `start`, the folder the host started in.
    RunOutputs(OutputRequest request, std::string start);
    ~RunOutputs();
    RunOutputs(const RunOutputs&) = delete;
    RunOutputs& operator=(const RunOutputs&) = delete;

    // The first output asked for ("--gif"), or empty when none is.
    std::string firstAsked() const;

    // Before anything is loaded: each path writable and none a file in
    // `kept` or another output's; --frames-dir free of frame files unless
    // they may be replaced; --frames within the session; the sheet, for
    // `sessionFrames` frames of `width` x `height` (0: no session), not too
    // big. False with `error`.
    bool check(const std::vector<KeptFile>& kept, long long sessionFrames, int width, int height,
               std::string* error) const;

    // After the plug-in's init, before any output is opened: no output may
    // be a file the process holds open (the plug-in opens its own files in
    // init). False with `error`.
    bool checkNotHeldOpen(std::string* error) const;

    // Opens every output for frames of `width` x `height`; the recording
    // starts from `panel`, `clock` and `camera` as they are now, and tells
    // the session's camera moves (`cameraMove`, may be null) from the rest. The sheet
    // and the progress bar count `sessionFrames`. False with `error`, the
    // files already made removed again (and said so).
    bool open(int width, int height, long long sessionFrames, bool headless, const ControlPanel& panel,
              const AnimationClock& clock, const Camera& camera, const Session* session, const CameraMove* cameraMove,
              std::string* error);

    // Just before a frame is drawn.
    void beforeFrame();
    // The frame just drawn; `picture` reads it back, called at most once and
    // only when an output wants the picture. Each output has the frame whole
    // in its file on return (the sheet and screenshot are written by close).
    // False with `error` naming each output that could not take it: that one
    // is closed as it is (a picture file removed) and takes no more frames;
    // the frame still goes to every other one.
    bool addFrame(const FrameRecord& record, bool fromSession, const Picture& picture, std::string* error);
    // After the last frame.
    void endFrames();
    // The frames handed over: every frame the run drew.
    long long frames() const { return frames_; }

    // The session is over and the run goes on (a window left open): the
    // outputs that show the session, the GIF, the sheet, the frame files and
    // the trace, are closed as close() closes them, whole and said; the
    // recording and the screenshot stay for close().
    void closeSessionOutputs(std::FILE* report, const Say& say);

    // Closes every output, saying "wrote ..." on `report` for each and each
    // failure through `say`; `screenshot` is the last frame, read only when
    // asked for. `cutShort`: the run stopped before it was done, so every
    // output written is named through `say` as holding only the frames
    // drawn. False when any output failed, here or in addFrame.
    bool close(const Picture& screenshot, bool cutShort, std::FILE* report, const Say& say);

private:
    // The part of close() that closeSessionOutputs does; `partial` gathers
    // the outputs written, false when one failed.
    bool closeSessionPart(std::FILE* report, const Say& say, std::vector<std::string>* partial);
    bool openEach(int width, int height, long long sessionFrames, const ControlPanel& panel,
                  const AnimationClock& clock, const Camera& camera, const Session* session,
                  const CameraMove* cameraMove, std::string* error);
    std::vector<OutputPath> paths() const;
    std::string fromStart(const std::string& path) const;
    bool ranged() const { return request_.lastFrame >= 0; }
    // Whether a picture output takes this frame at all.
    bool inRange(const FrameRecord& record, bool fromSession) const;
    // The frames the sheet spreads over.
    long long sheetFrames(long long sessionFrames) const;

    const OutputRequest request_;
    const std::string start_;
    double stepSeconds_ = 0;  // a session frame's, which the video shows
    long long frames_ = 0;    // frames handed over

    std::unique_ptr<GifWriter> gif_;
    GifSchedule gifSchedule_;
    std::unique_ptr<VideoWriter> video_;
    std::unique_ptr<ContactSheet> sheet_;
    std::string framesDir_;         // as opened, when asked for
    long long framesDirFiles_ = 0;  // frame files written there
    std::unique_ptr<TraceWriter> trace_;
    std::unique_ptr<SessionRecorder> recorder_;
    std::unique_ptr<ProgressBar> progress_;
    Image rangeScreenshot_;  // with --frames: the view of the range's last frame
    // Outputs closed by a failure in addFrame (already named there).
    bool gifFailed_ = false;
    bool videoFailed_ = false;
    bool framesFailed_ = false;
    bool traceFailed_ = false;
    bool recordFailed_ = false;
    bool sessionPartFailed_ = false;  // closeSessionOutputs could not write one
};
