#include "host/output/trace_writer.h"

#include <cerrno>
#include <cstring>

const char* TraceWriter::header() { return "frame,time,mode,eyes,left_x,left_y,left_z,right_x,right_y,right_z,pupils"; }

std::unique_ptr<TraceWriter> TraceWriter::open(const std::string& path, std::string* error)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<TraceWriter> writer(new TraceWriter());
    writer->path_ = path;
    writer->file_ = file;
    std::fprintf(file, "%s\n", header());
    return writer;
}

TraceWriter::~TraceWriter()
{
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void TraceWriter::write(const FrameRecord& record)
{
    if (file_ == nullptr) {
        return;
    }
    std::fprintf(file_, "%d,%.6f,%s,%d", record.index, record.time, record.playing ? "playing" : "editing",
                 record.eyes.eyeCount);
    for (int eye = 0; eye < 2; ++eye) {
        if (eye < record.eyes.eyeCount) {
            const auto& p = record.eyes.eyes[eye];
            std::fprintf(file_, ",%.6f,%.6f,%.6f", p[0], p[1], p[2]);
        } else {
            std::fputs(",,,", file_);
        }
    }
    std::fprintf(file_, ",%s\n", pupilKindName(record.eyes.pupils));
}

bool TraceWriter::close(std::string* error)
{
    if (file_ == nullptr) {
        return true;
    }
    const bool failed = std::ferror(file_) != 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (failed || !closed) {
        *error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
