/*
 * Turns frame records into CSV text and passes it to a single OutputFile. open() creates the file
 * and writes the header, write() gathers a frame's lines in one string before appending and
 * flushing them, and close() gives the file up. A null file_ marks a closed writer, on which
 * write() and close() succeed without doing anything.
 */
#include "host/output/trace_writer.h"

#include <string>
#include <utility>

#include "host/frame/modeler_primitive_kind.h"
#include "host/text/number_text.h"

namespace {

void putNumber(std::string* line, const std::string& number)
{
    *line += ',';
    *line += number;
}

}  // namespace

std::unique_ptr<TraceWriter> TraceWriter::open(const std::string& path, std::string* error, int standardOutput)
{
    std::unique_ptr<OutputFile> file = path == "-" ? OutputFile::standardOutput(standardOutput)
                                                   : OutputFile::create(path, error);
    if (!file) {
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique here.
    std::unique_ptr<TraceWriter> writer(new TraceWriter());
    writer->file_ = std::move(file);
    writer->file_->append("frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z\n");
    // Flushing the header at once makes an unwritable file fail in open(), before any frame is
    // drawn.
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
    // A decimal point in every locale: a comma would split the column.
    const std::string head = std::to_string(record.index) + "," + decimalsText(record.time, 6) + "," + mode;
    std::string lines;
    if (record.calls.empty()) {
        // The head fills three of the eleven columns; these eight commas add the eight empty ones.
        lines += head + ",,,,,,,,\n";
    }
    for (std::size_t i = 0; i < record.calls.size(); ++i) {
        const ModelerCall& call = record.calls[i];
        const ModelerPrimitiveKind kind = modelerPrimitiveKind(call.primitive);
        lines += head + "," + std::to_string(i) + "," + kind.name;
        for (int k = 0; k < 3; ++k) {
            // An unused argument still gets its comma, so x, y and z stay in their columns: a
            // sphere of argument 2 gives ",2,,".
            if (k < kind.arguments) {
                putNumber(&lines, numberText(call.args[k]));
            } else {
                lines += ',';
            }
        }
        // The matrix is stored column by column, which puts the translation at 12, 13 and 14.
        for (int k = 12; k < 15; ++k) {
            putNumber(&lines, numberText(call.modelview[k]));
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
    // Dropped even when closing failed, so the failure is reported once and a second close()
    // returns true.
    file_.reset();
    return closed;
}
