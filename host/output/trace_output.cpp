// The trace as one of a run's outputs (frame_output.h): every frame, in or
// out of --frames, its drawing calls one line each.

#include <memory>

#include "host/output/output_registry.h"
#include "host/output/trace_writer.h"

namespace {

class TraceOutput : public FrameOutput {
public:
    TraceOutput(const OutputSettings& settings, const OutputPlace& place)
        : path_(settings.trace),
          toStandardOutput_(settings.trace == "-"),
          opened_(toStandardOutput_ ? path_ : place.fromStart(path_)),
          standardOutput_(place.standardOutput)
    {}

    // The path is filled in either way, but the result is false for standard output, where "-"
    // names no file that could clash with another.
    bool path(OutputPath* path) const override
    {
        *path = {"--trace", path_, opened_, false};
        return !toStandardOutput_;
    }
    std::string option() const override { return "--trace"; }
    std::string askedName() const override { return toStandardOutput_ ? "the trace to stdout" : path_; }

    bool open(const OutputOpening&, std::string* error) override
    {
        trace_ = TraceWriter::open(opened_, error, standardOutput_);
        return trace_ != nullptr;
    }
    // The writer is null when open() failed, and there is nothing left to remove then:
    // TraceWriter::open has already removed a file whose header could not be written.
    std::string removeIncomplete() override { return trace_ ? trace_->removeIncomplete() : ""; }

    bool writtenAsDrawn() const override { return true; }
    bool addFrame(const OutputFrame& frame, const Image*, std::string* error) override
    {
        // Only the frame's record is used, never its picture. On failure the note is added after
        // the writer's own error and the file is left in place, since the lines before the failure
        // can still be read.
        if (trace_->write(frame.record, error)) {
            return true;
        }
        *error += kLeftIncomplete;
        return false;
    }

    OutputClosed close(const OutputEnd& end) override
    {
        // The count comes from the run's end data, not from the writer, which keeps none.
        OutputClosed closed{OutputClosed::Kind::Whole, askedName(), framesCounted(end.frames), ""};
        if (!trace_->close(&closed.error)) {
            closed.kind = OutputClosed::Kind::Failed;
            closed.error += kLeftIncomplete;
        }
        trace_.reset();
        return closed;
    }

private:
    // Members are initialised in the order declared here, and opened_ is worked out from path_ and
    // toStandardOutput_, so those two must stay above it. For standard output it keeps the bare
    // "-", which TraceWriter::open looks for.
    const std::string path_;
    const bool toStandardOutput_;
    const std::string opened_;
    const int standardOutput_;
    std::unique_ptr<TraceWriter> trace_;
};

}  // namespace

std::unique_ptr<FrameOutput> traceOutput(const OutputSettings& settings, const OutputPlace& place)
{
    return std::make_unique<TraceOutput>(settings, place);
}
