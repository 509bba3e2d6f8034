// The video as one of a run's outputs (frame_output.h).

#include <memory>

#include "host/output/output_registry.h"
#include "host/output/video_writer.h"

namespace {

class VideoOutput : public FrameOutput {
public:
    VideoOutput(const OutputSettings& settings, const OutputPlace& place)
        : path_(settings.video), opened_(place.fromStart(settings.video)), framesPerSecond_(settings.videoFps)
    {}

    bool path(OutputPath* path) const override
    {
        *path = {"--video", path_, opened_, false};
        return true;
    }
    std::string option() const override { return "--video"; }
    std::string askedName() const override { return path_; }

    bool checkAsked(const OutputCheck&, std::string* error) const override
    {
        // Looks at the path alone, so an unsuitable one is refused before any video file is
        // created.
        return VideoWriter::checkPath("--video", path_, error);
    }

    bool open(const OutputOpening& opening, std::string* error) override
    {
        // A session frame shows for one step of the clock.
        stepSeconds_ = opening.clock.step();
        // With no frame rate set, the video runs at the clock's own pace: a step of 0.04 seconds
        // gives 1 / 0.04 = 25 frames a second. The step must not be zero in that case.
        const double rate = framesPerSecond_ > 0 ? framesPerSecond_ : 1 / stepSeconds_;
        video_ = VideoWriter::open(opened_, opening.width, opening.height, rate, error);
        return video_ != nullptr;
    }
    std::string removeIncomplete() override { return video_ ? video_->removeIncomplete() : ""; }

    PictureWanted wantsPicture(const FrameAhead& frame) override
    {
        // Takes each frame marked as pictured, with no test of its own for the range or the
        // session.
        return frame.pictured ? PictureWanted::Handed : PictureWanted::No;
    }
    // A video cut off is unplayable (its index comes last): removed.
    bool addFrame(const OutputFrame&, const Image* picture, std::string* error) override
    {
        // A null picture is a frame this output did not want and counts as success. The step goes
        // along with each picture even when framesPerSecond_ sets the rate, so the writer is told
        // both.
        if (picture == nullptr || video_->addFrame(*picture, stepSeconds_, error)) {
            return true;
        }
        *error += video_->removeIncomplete();
        return false;
    }

    OutputClosed close(const OutputEnd&) override
    {
        OutputClosed closed{OutputClosed::Kind::Whole, path_, "", ""};
        if (!video_->close(&closed.error)) {
            closed.kind = OutputClosed::Kind::Failed;
            // A failed close removes the file for the same reason as a failed frame, and what
            // removeIncomplete() returns is added to the error.
            closed.error += video_->removeIncomplete();
        }
        // Read after close() and before the writer is released, and filled in for a failed close
        // too. It counts the frames written to the video, which need not equal the frames handed
        // in.
        closed.counted = framesCounted(video_->framesWritten());
        video_.reset();
        return closed;
    }

private:
    const std::string path_;
    const std::string opened_;
    const int framesPerSecond_;
    double stepSeconds_ = 0;
    std::unique_ptr<VideoWriter> video_;
};

}  // namespace

std::unique_ptr<FrameOutput> videoOutput(const OutputSettings& settings, const OutputPlace& place)
{
    return std::make_unique<VideoOutput>(settings, place);
}
