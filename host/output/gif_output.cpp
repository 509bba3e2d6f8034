// The GIF as one of a run's outputs (frame_output.h).

#include <memory>

#include "host/output/gif_schedule.h"
#include "host/output/gif_writer.h"
#include "host/output/output_registry.h"

namespace {

class GifOutput : public FrameOutput {
public:
    GifOutput(const OutputSettings& settings, const OutputPlace& place)
        : path_(settings.gif),
          opened_(place.fromStart(settings.gif)),
          every_(settings.gifEvery),
          firstFrame_(settings.firstFrame),
          picked_(1, 1),
          written_(1, 1)
    {}

    bool path(OutputPath* path) const override
    {
        *path = {"--gif", path_, opened_, false};
        return true;
    }
    std::string option() const override { return "--gif"; }
    std::string askedName() const override { return path_; }

    bool open(const OutputOpening& opening, std::string* error) override
    {
        picked_ = GifSchedule(opening.clock.step(), every_, firstFrame_);
        written_ = picked_;
        gif_ = GifWriter::open(opened_, opening.width, opening.height, error);
        return gif_ != nullptr;
    }
    std::string removeIncomplete() override { return gif_ ? gif_->removeIncomplete() : ""; }

    // The frames are picked on the drawing thread and written on the GIF's
    // worker, each side with its own copy of the schedule: both move through
    // the same kept frames in the same order.
    PictureWanted wantsPicture(const FrameAhead& frame) override
    {
        if (!frame.pictured || !picked_.keeps(frame.index)) {
            return PictureWanted::No;
        }
        picked_.take();
        return PictureWanted::Handed;
    }
    bool addFrame(const OutputFrame&, const Image* picture, std::string* error) override
    {
        if (picture == nullptr || gif_->addFrame(*picture, written_.take(), error)) {
            return true;
        }
        *error += kLeftIncomplete;
        return false;
    }

    OutputClosed close(const OutputEnd&) override
    {
        OutputClosed closed{OutputClosed::Kind::Whole, path_, framesCounted(gif_->framesWritten()), ""};
        if (!gif_->close(&closed.error)) {
            closed.kind = OutputClosed::Kind::Failed;
            closed.error += kLeftIncomplete;
        }
        gif_.reset();
        return closed;
    }

private:
    const std::string path_;
    const std::string opened_;
    const int every_;
    const long long firstFrame_;
    GifSchedule picked_;   // which frames the GIF is handed
    GifSchedule written_;  // how long each handed frame shows
    std::unique_ptr<GifWriter> gif_;
};

}  // namespace

std::unique_ptr<FrameOutput> gifOutput(const OutputSettings& settings, const OutputPlace& place)
{
    return std::make_unique<GifOutput>(settings, place);
}
