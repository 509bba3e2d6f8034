// The recording (--record) as one of a run's outputs (frame_output.h): the
// run written back as a session (host/session/session_recorder.h). It goes
// on past the session, until the run ends.

#include <memory>

#include "host/output/output_registry.h"
#include "host/session/session_recorder.h"

namespace {

class RecordingOutput : public FrameOutput {
public:
    RecordingOutput(const OutputSettings& settings, const OutputPlace& place)
        : path_(settings.record), opened_(place.fromStart(settings.record))
    {}

    bool path(OutputPath* path) const override
    {
        *path = {"--record", path_, opened_, false};
        return true;
    }
    std::string option() const override { return "--record"; }
    std::string askedName() const override { return path_; }

    // It starts from the panel, the clock and the camera as they are now.
    bool open(const OutputOpening& opening, std::string* error) override
    {
        recorder_ = SessionRecorder::open(opened_, opening.panel, opening.clock, opening.camera, opening.session,
                                          opening.cameraMove, error);
        return recorder_ != nullptr;
    }
    std::string removeIncomplete() override { return recorder_ ? recorder_->removeIncomplete() : ""; }

    bool writtenAsDrawn() const override { return true; }
    void beforeFrame() override { recorder_->beforeFrame(); }
    bool addFrame(const OutputFrame& frame, const Image*, std::string* error) override
    {
        if (recorder_->afterFrame(frame.record, error)) {
            return true;
        }
        *error += kLeftIncomplete;
        return false;
    }

    bool showsSession() const override { return false; }
    OutputClosed close(const OutputEnd& end) override
    {
        OutputClosed closed{OutputClosed::Kind::Whole, path_, framesCounted(end.frames), ""};
        if (!recorder_->close(&closed.error)) {
            closed.kind = OutputClosed::Kind::Failed;
            closed.error += kLeftIncomplete;
        }
        recorder_.reset();
        return closed;
    }

private:
    const std::string path_;
    const std::string opened_;
    std::unique_ptr<SessionRecorder> recorder_;
};

}  // namespace

std::unique_ptr<FrameOutput> recordingOutput(const OutputSettings& settings, const OutputPlace& place)
{
    return std::make_unique<RecordingOutput>(settings, place);
}
