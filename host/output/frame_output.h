#pragma once
// One output of a run (the GIF, the video, the contact sheet, the frame
// files, the trace, the recording, the screenshot), as RunOutputs drives
// every one of them: checked before anything is loaded, opened before the
// first frame, handed each frame (with its picture when it wants one), and
// closed with one "wrote ..." line. Each kind's adapter lives beside its
// writer (gif_output.cpp, ...); output_registry.cpp lists them.

#include <functional>
#include <string>
#include <vector>

#include "host/controls/animation_clock.h"
#include "host/controls/camera.h"
#include "host/controls/camera_move.h"
#include "host/controls/control_panel.h"
#include "host/frame/frame_record.h"
#include "host/frame/image.h"
#include "host/output/output_paths.h"
#include "host/session/session.h"

// The run as the checks before loading know it.
struct OutputCheck {
    long long sessionFrames = 0;  // 0: no session
    int width = 0;
    int height = 0;
};

// The run as the outputs are opened for it.
struct OutputOpening {
    int width;
    int height;
    long long sessionFrames;
    const ControlPanel& panel;
    const AnimationClock& clock;
    const Camera& camera;
    const Session* session;        // null without one
    const CameraMove* cameraMove;  // the session's camera moves; may be null
};

// A frame about to be drawn, as the outputs are asked whether they want its
// picture: all that is known of it before it is drawn.
struct FrameAhead {
    long long index = 0;  // its number (frame_steps.h)
    bool fromSession = false;
    bool pictured = false;  // within --frames, when it is given: the pictures keep it
};

// What an output wants of a frame's picture, known before the frame is drawn.
enum class PictureWanted {
    No,      // nothing: as far as it goes, the frame may be drawn unseen
    Drawn,   // the frame drawn in full, its picture read by the output itself later
    Handed,  // the frame drawn in full and its picture handed to addFrame
};

// A frame drawn, as the outputs are handed it.
struct OutputFrame {
    const FrameRecord& record;
    bool fromSession;
    bool pictured;  // within --frames, when it is given: the pictures keep it
};

// How the run ends, as close() is told.
struct OutputEnd {
    std::function<Image()> screenshot;  // the last frame, read only when wanted
    long long frames;                   // every frame the run drew
};

// What close() made of an output.
struct OutputClosed {
    enum class Kind {
        Whole,   // "wrote NAME COUNTED"
        Failed,  // `error` says why
        Silent,  // nothing to say
    };
    Kind kind = Kind::Silent;
    std::string name;     // "a.gif", "frames/frame-*.png", "the trace to stdout"
    std::string counted;  // " (12 frames)", or empty
    std::string error;
};

class FrameOutput {
public:
    virtual ~FrameOutput() = default;

    // Its path, for output_paths' checks; false for one written to no file
    // of its own (the trace on standard output).
    virtual bool path(OutputPath* path) const = 0;
    // The option ("--gif"), and the output as a list of outputs names it.
    virtual std::string option() const = 0;
    virtual std::string askedName() const = 0;

    // Before anything is loaded, before any path is looked at: what the
    // output needs of the run. Then, its path found writable: what it needs
    // of the files there. False with `error`.
    virtual bool checkAsked(const OutputCheck&, std::string* /*error*/) const { return true; }
    virtual bool checkPlace(const OutputCheck&, std::string* /*error*/) const { return true; }

    // False with `error`; the files made so far stay for removeIncomplete.
    virtual bool open(const OutputOpening& opening, std::string* error) = 0;
    // Nothing was drawn: a file made by open removed; " (removed)" when it was.
    virtual std::string removeIncomplete() { return ""; }

    // Whether the output is handed each frame on the drawing thread, whole in
    // its file before the next frame is drawn: the trace and the recording,
    // which a crashed run leaves up to its last frame drawn, and the
    // recording reads the panel and the clock as the frame left them. Such an
    // output takes no picture. Every other one is handed its frames on a
    // worker of its own (frame_pipeline.h), in order, a few frames behind.
    virtual bool writtenAsDrawn() const { return false; }

    // Just before a frame is drawn; for an output written as drawn.
    virtual void beforeFrame() {}
    // Asked once for every frame, in order, on the drawing thread, before
    // the frame is drawn: what the output wants of its picture. A frame no
    // output wants is drawn unseen in a headless run (frame_loop.cpp), so
    // the answer must hold for the picture whatever the frame turns out to
    // be; an output that cannot know it yet wants the frame drawn.
    virtual PictureWanted wantsPicture(const FrameAhead&) { return PictureWanted::No; }
    // The frame whole in the file on return; `picture` is the frame's when
    // wantsPicture said Handed, null otherwise. False with `error` and what
    // became of the file: the output then takes no more frames and is
    // dropped as it is.
    virtual bool addFrame(const OutputFrame& frame, const Image* picture, std::string* error) = 0;

    // Whether it shows the session alone, and is closed once the session is
    // over though the run goes on (a window left open).
    virtual bool showsSession() const { return true; }
    virtual OutputClosed close(const OutputEnd& end) = 0;
};

// " (12 frames)": the count a "wrote" line ends with.
std::string framesCounted(long long frames);
// After the error of an output whose file is kept as the failure left it.
extern const char kLeftIncomplete[];
