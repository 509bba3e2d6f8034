#include "host/output/trace_writer.h"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace {

struct Kind {
    const char* name;
    int arguments;
};

Kind kindOf(ModelerPrimitive primitive)
{
    switch (primitive) {
    case MODELER_BOX:
        return {"box", 3};
    case MODELER_SPHERE:
        return {"sphere", 1};
    case MODELER_CYLINDER:
        return {"cylinder", 3};
    case MODELER_DIFFUSE_COLOR:
        return {"diffuse_color", 3};
    }
    // Another drawing library (--modeler) may report primitives of its own.
    return {"unknown", 3};
}

// The shortest text that reads back as exactly `value`.
template <typename Number>
void putNumber(std::FILE* file, Number value)
{
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    std::fputc(',', file);
    std::fwrite(text, 1, static_cast<std::size_t>(end.ptr - text), file);
}

}  // namespace

std::unique_ptr<TraceWriter> TraceWriter::open(const std::string& path, std::string* error,
                                               std::FILE* standardOutput)
{
    std::FILE* file = path == "-" ? standardOutput : std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<TraceWriter> writer(new TraceWriter());
    writer->path_ = path == "-" ? "stdout" : path;
    writer->file_ = file;
    writer->standardOutput_ = path == "-";
    std::fputs("frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z\n", file);
    return writer;
}

TraceWriter::~TraceWriter()
{
    if (file_ != nullptr && !standardOutput_) {
        std::fclose(file_);
    }
}

void TraceWriter::write(const FrameRecord& record)
{
    if (file_ == nullptr) {
        return;
    }
    const char* mode = record.playing ? "playing" : "editing";
    if (record.calls.empty()) {
        std::fprintf(file_, "%d,%.6f,%s,,,,,,,,\n", record.index, record.time, mode);
        return;
    }
    for (std::size_t i = 0; i < record.calls.size(); ++i) {
        const ModelerCall& call = record.calls[i];
        const Kind kind = kindOf(call.primitive);
        std::fprintf(file_, "%d,%.6f,%s,%zu,%s", record.index, record.time, mode, i, kind.name);
        for (int k = 0; k < 3; ++k) {
            if (k < kind.arguments) {
                putNumber(file_, call.args[k]);
            } else {
                std::fputc(',', file_);
            }
        }
        for (int k = 12; k < 15; ++k) {
            putNumber(file_, call.modelview[k]);
        }
        std::fputc('\n', file_);
    }
}

bool TraceWriter::close(std::string* error)
{
    if (file_ == nullptr) {
        return true;
    }
    const bool failed = std::ferror(file_) != 0;
    const bool closed = standardOutput_ ? std::fflush(file_) == 0 : std::fclose(file_) == 0;
    file_ = nullptr;
    if (failed || !closed) {
        *error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
