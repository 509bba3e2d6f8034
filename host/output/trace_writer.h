#pragma once
// The CSV trace of a run: what the plug-in drew, as the drawing library saw
// it, knowing nothing of the model. One header line, then one line per
// drawing-library call, frame by frame:
//
//   frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z
//
// frame: from 0; time: the animation time the plug-in read, in seconds;
// mode: "playing" when the clock was playing for the frame, else "editing";
// call: the call's place in its frame, from 0; kind: box, sphere, cylinder or
// diffuse_color; arg1..arg3: its arguments in the order the call takes them
// (sphere has one; the others are left empty); x, y, z: the translation of
// the modelview matrix at the call, which is the scene position of the
// call's origin (the camera lives in the projection matrix). A frame with no
// call still has one line, with call, kind and everything after them empty.
// Numbers after the mode are written in the shortest form that reads back
// exactly (the arguments as doubles, the translation as the matrix's floats).
//
// Each frame's lines reach the file whole before write() returns, so the
// trace of a run that was killed or crashed ends on a whole frame.

#include <memory>
#include <string>

#include "host/file/output_file.h"
#include "host/frame/frame_record.h"

class TraceWriter {
public:
    // Creates `path` ("-": the descriptor `standardOutput`, flushed but never
    // closed) and writes the header. Null with `error` when the file cannot
    // be created.
    static std::unique_ptr<TraceWriter> open(const std::string& path, std::string* error, int standardOutput = 1);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // The frame's lines. False with `error` when they could not be written.
    bool write(const FrameRecord& record, std::string* error);
    // Closes. False with `error` if anything failed to write.
    bool close(std::string* error);
    // The file will not be whole: see OutputFile::removeIncomplete.
    std::string removeIncomplete() { return file_ ? file_->removeIncomplete() : ""; }

private:
    TraceWriter() = default;
    std::unique_ptr<OutputFile> file_;
};
