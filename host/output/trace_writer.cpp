#include "host/output/trace_writer.h"

#include <cerrno>
#include <cstring>

#include "host/text/number_text.h"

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

void putNumber(std::FILE* file, const std::string& text)
{
    std::fputc(',', file);
    std::fwrite(text.data(), 1, text.size(), file);
}

}  // namespace

std::unique_ptr<TraceWriter> TraceWriter::open(const std::string& path, std::string* error)
{
    std::FILE* file = path == "-" ? stdout : std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<TraceWriter> writer(new TraceWriter());
    writer->path_ = path == "-" ? "stdout" : path;
    writer->file_ = file;
    std::fputs("frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z\n", file);
    return writer;
}

TraceWriter::~TraceWriter()
{
    if (file_ != nullptr && file_ != stdout) {
        std::fclose(file_);
    }
}

void TraceWriter::write(const FrameRecord& record)
{
    if (file_ == nullptr) {
        return;
    }
    const char* mode = record.playing ? "playing" : "editing";
    // A decimal point in every locale: a comma would split the column.
    const std::string time = decimalsText(record.time, 6);
    if (record.calls.empty()) {
        std::fprintf(file_, "%d,%s,%s,,,,,,,,\n", record.index, time.c_str(), mode);
        return;
    }
    for (std::size_t i = 0; i < record.calls.size(); ++i) {
        const ModelerCall& call = record.calls[i];
        const Kind kind = kindOf(call.primitive);
        std::fprintf(file_, "%d,%s,%s,%zu,%s", record.index, time.c_str(), mode, i, kind.name);
        for (int k = 0; k < 3; ++k) {
            if (k < kind.arguments) {
                putNumber(file_, numberText(call.args[k]));
            } else {
                std::fputc(',', file_);
            }
        }
        for (int k = 12; k < 15; ++k) {
            putNumber(file_, numberText(call.modelview[k]));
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
    const bool closed = file_ == stdout ? std::fflush(file_) == 0 : std::fclose(file_) == 0;
    file_ = nullptr;
    if (failed || !closed) {
        *error = "cannot write " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
