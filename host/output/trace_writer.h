#pragma once
// The per-frame CSV trace: one header line, then one line per frame:
//
//   frame,time,mode,eyes,left_x,left_y,left_z,right_x,right_y,right_z,pupils
//
// frame from 0; time in seconds as the plug-in read it; mode "playing" when
// the clock advanced for the frame, else "editing"; eyes: eye whites drawn;
// the two eyes' scene positions (empty when not drawn); pupils: none, normal,
// wide, stunned or mixed (see eye_reading.h).

#include <cstdio>
#include <memory>
#include <string>

#include "host/core/modeler_host.h"

class TraceWriter {
public:
    // Null with `error` when the file cannot be created.
    static std::unique_ptr<TraceWriter> open(const std::string& path, std::string* error);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    void write(const FrameRecord& record);
    // Flushes and closes. False with `error` if anything failed to write.
    bool close(std::string* error);

    static const char* header();

private:
    TraceWriter() = default;
    std::string path_;
    std::FILE* file_ = nullptr;
};
