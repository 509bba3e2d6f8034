#pragma once
// Everything a run writes besides the surface (each kind an output of
// output_registry.h) and the progress bar. Checked before anything is
// loaded, checked again once the plug-in's init has opened its own files,
// opened before the first frame, handed each frame, and closed by one call
// that says where each went.

#include <cstdio>
#include <deque>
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
#include "host/frame/picture_source.h"
#include "host/output/frame_output.h"
#include "host/output/frame_pipeline.h"
#include "host/output/output_options.h"
#include "host/output/output_paths.h"
#include "host/output/progress_bar.h"
#include "host/session/session.h"

class RunOutputs {
public:
    using Say = std::function<void(const std::string&)>;
    using Picture = std::function<Image()>;

    // Paths are taken from `start`, the folder the host started in; "--trace
    // -" writes the descriptor `standardOutput`.
    RunOutputs(const OutputSettings& settings, std::string start, int standardOutput = 1);
    ~RunOutputs();
    RunOutputs(const RunOutputs&) = delete;
    RunOutputs& operator=(const RunOutputs&) = delete;

    // The first output asked for ("--gif"), or empty when none is.
    std::string firstAsked() const;
    // "a.gif, t.csv and r.session": the outputs asked for, by path.
    std::string askedNames() const;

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

    // Just before a frame is drawn: the frame numbered `index`, the
    // session's or not. Every output is asked once what it wants of the
    // frame's picture (FrameOutput::wantsPicture), and those answers alone
    // decide, in addFrame, whether the picture is requested and which
    // outputs are handed it. True when an output wants the frame drawn in
    // full; false when, as far as the outputs go, it may be drawn unseen.
    bool beforeFrame(long long index, bool fromSession);
    // Whether any output of the run takes pictures (not so for a run with
    // only a trace and a recording, or none).
    bool takesPictures() const { return !aside_.empty(); }
    // The frame just drawn, the one beforeFrame was told of; its picture is
    // requested from `pictures` only when an output wanted it handed, and
    // taken a few frames later. The outputs
    // written as drawn have the frame whole in their files on return; the
    // others are handed it on their workers, a few frames behind (and all of
    // them by endFrames). False with `error` naming each output that could
    // not take a frame, as far as is known by now: that one is closed as it
    // is (a picture file removed) and takes no more frames; the frames still
    // go to every other one.
    bool addFrame(const FrameRecord& record, PictureSource& pictures, std::string* error);
    // After the last frame: every frame drawn handed to every output. False
    // with `error` as addFrame.
    // Without `error`, close() says them.
    bool endFrames(std::string* error = nullptr);
    // The frames handed over: every frame the run drew.
    long long frames() const { return frames_; }

    // The session is over and the run goes on (a window left open): the
    // outputs that show the session, the GIF, the video, the sheet, the frame
    // files and the trace, are closed as close() closes them, whole and said;
    // the recording and the screenshot stay for close().
    void closeSessionOutputs(std::FILE* report, const Say& say);

    // Closes every output, saying "wrote ..." on `report` for each and each
    // failure through `say`; `screenshot` is the last frame, read only when
    // asked for. `cutShort`: the run stopped before it was done, so every
    // output written is named through `say` as holding only the frames
    // drawn. False when any output failed, here or in addFrame.
    bool close(const Picture& screenshot, bool cutShort, std::FILE* report, const Say& say);

private:
    using Outputs = std::vector<std::unique_ptr<FrameOutput>>;

    // Closes the outputs `which` picks, saying each; `partial` gathers the
    // outputs written whole. False when one failed.
    bool closeEach(const std::function<bool(const FrameOutput&)>& which, const OutputEnd& end, std::FILE* report,
                   const Say& say, std::vector<std::string>* partial);
    bool checkRange(long long sessionFrames, std::string* error) const;
    std::vector<OutputPath> paths() const;
    // Whether a picture output takes this frame at all.
    bool inRange(long long index, bool fromSession) const;
    // The outputs handed their frames on workers: started once they are open.
    void startPipeline();
    // The frame to the outputs written as drawn, at once.
    void handAsDrawn(const OutputFrame& frame, std::vector<std::string>* failures);
    // The frame queued for the others, its picture requested when one wanted it handed.
    void queueAside(const OutputFrame& frame, PictureSource& pictures);
    // The oldest frame queued, its picture taken, handed to the workers.
    void handOldest(PictureSource& pictures);
    // Every frame queued handed over and handled.
    void flush();
    // Says the failures found by flush() and not told yet.
    void sayUnsaid(const Say& say);
    // The workers' failures so far: those outputs dropped.
    void takeFailures(std::vector<std::string>* failures);
    // Drops `output`, which failed.
    void drop(std::unique_ptr<FrameOutput>& output);

    const OutputSettings settings_;
    Outputs outputs_;                          // those asked for; null once dropped or closed
    std::vector<std::size_t> aside_;           // the outputs handed frames on workers
    std::unique_ptr<FramePipeline> pipeline_;  // their workers, once open
    std::deque<PipelineFrame> queued_;         // drawn, their pictures not yet taken
    FrameAhead ahead_;                         // the frame beforeFrame was told of
    std::vector<char> aheadHanded_;            // by aside_: whether that output wants its picture handed
    PictureSource* pictures_ = nullptr;        // where the queued frames' pictures come from
    std::vector<std::string> unsaid_;          // failures found by flush(), not told yet
    bool failed_ = false;                      // one was dropped by a failure, or closed with one
    long long frames_ = 0;                     // frames handed over
    std::unique_ptr<ProgressBar> progress_;
};
