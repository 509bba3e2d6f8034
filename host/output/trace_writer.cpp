#include "host/output/trace_writer.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <utility>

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
void putNumber(std::string* line, Number value)
{
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    *line += ',';
    line->append(text, end.ptr);
}

// printf's text, however long (a time of 1e300 s takes 300 digits).
__attribute__((format(printf, 2, 3))) void appendFormatted(std::string* line, const char* format, ...)
{
    char text[128];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (length < 0) {
        return;
    }
    if (static_cast<std::size_t>(length) < sizeof text) {
        line->append(text, static_cast<std::size_t>(length));
        return;
    }
    std::string longer(static_cast<std::size_t>(length) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(longer.data(), longer.size(), format, args);
    va_end(args);
    line->append(longer.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::unique_ptr<TraceWriter> TraceWriter::open(const std::string& path, std::string* error)
{
    std::unique_ptr<OutputFile> file = path == "-" ? OutputFile::standardOutput() : OutputFile::create(path, error);
    if (!file) {
        return nullptr;
    }
    std::unique_ptr<TraceWriter> writer(new TraceWriter());
    writer->file_ = std::move(file);
    writer->file_->append("frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z\n");
    if (!writer->file_->flush(error)) {
        *error += writer->file_->removeIncomplete();
        return nullptr;
    }
    return writer;
}

TraceWriter::~TraceWriter() = default;

bool TraceWriter::write(const FrameRecord& record, std::string* error)
{
    if (!file_) {
        return true;
    }
    const char* mode = record.playing ? "playing" : "editing";
    std::string lines;
    if (record.calls.empty()) {
        appendFormatted(&lines, "%d,%.6f,%s,,,,,,,,\n", record.index, record.time, mode);
    }
    for (std::size_t i = 0; i < record.calls.size(); ++i) {
        const ModelerCall& call = record.calls[i];
        const Kind kind = kindOf(call.primitive);
        appendFormatted(&lines, "%d,%.6f,%s,%zu,%s", record.index, record.time, mode, i, kind.name);
        for (int k = 0; k < 3; ++k) {
            if (k < kind.arguments) {
                putNumber(&lines, call.args[k]);
            } else {
                lines += ',';
            }
        }
        for (int k = 12; k < 15; ++k) {
            putNumber(&lines, call.modelview[k]);
        }
        lines += '\n';
    }
    file_->append(lines);
    return file_->flush(error);
}

bool TraceWriter::close(std::string* error)
{
    if (!file_) {
        return true;
    }
    const bool closed = file_->close(error);
    file_.reset();
    return closed;
}
