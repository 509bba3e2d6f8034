// The screenshot as one of a run's outputs (frame_output.h): the last frame,
// or with --frames the range's last, written when the run ends.

#include <memory>

#include "host/output/output_registry.h"
#include "host/output/png_file.h"

namespace {

class ScreenshotOutput : public FrameOutput {
public:
    ScreenshotOutput(const OutputSettings& settings, const OutputPlace& place)
        : path_(settings.screenshot),
          opened_(place.fromStart(settings.screenshot)),
          ranged_(settings.ranged()),
          lastFrame_(settings.lastFrame)
    {}

    bool path(OutputPath* path) const override
    {
        *path = {"--screenshot", path_, opened_, false};
        return true;
    }
    std::string option() const override { return "--screenshot"; }
    std::string askedName() const override { return path_; }

    bool open(const OutputOpening&, std::string*) override { return true; }

    // With --frames: the view of the range's last frame, kept as it is
    // drawn. Else the last frame the run draws, read from the surface at
    // the end; which frame that is is known only then (a stop signal ends
    // a run after any frame), so every frame is drawn.
    PictureWanted wantsPicture(const FrameAhead& frame) override
    {
        if (!ranged_) {
            return PictureWanted::Drawn;
        }
        return frame.pictured && frame.index == lastFrame_ ? PictureWanted::Handed : PictureWanted::No;
    }
    bool addFrame(const OutputFrame&, const Image* picture, std::string*) override
    {
        if (picture != nullptr) {
            shot_ = *picture;
        }
        return true;
    }

    bool showsSession() const override { return false; }
    OutputClosed close(const OutputEnd& end) override
    {
        const Image shot = ranged_ ? shot_ : end.screenshot();
        OutputClosed closed{OutputClosed::Kind::Whole, path_, "", ""};
        closed.error = ranged_ ? "frame " + std::to_string(lastFrame_) + " was not drawn; no screenshot written"
                               : "no frame was drawn; no screenshot written";
        if (shot.width == 0 || !writePng(opened_, shot, &closed.error)) {
            closed.kind = OutputClosed::Kind::Failed;
        }
        return closed;
    }

private:
    const std::string path_;
    const std::string opened_;
    const bool ranged_;
    const long long lastFrame_;
    Image shot_;
};

}  // namespace

std::unique_ptr<FrameOutput> screenshotOutput(const OutputSettings& settings, const OutputPlace& place)
{
    return std::make_unique<ScreenshotOutput>(settings, place);
}
