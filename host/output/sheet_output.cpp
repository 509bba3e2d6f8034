// The contact sheet as one of a run's outputs (frame_output.h): its cells
// gathered frame by frame, the PNG written when it closes.

#include <algorithm>
#include <memory>

#include "host/output/contact_sheet.h"
#include "host/output/output_registry.h"
#include "host/output/png_file.h"
#include "host/text/counted_noun.h"

namespace {

// The biggest contact sheet the host makes: 64 million pixels, 256 MiB.
constexpr long long kMaxSheetPixels = 64LL << 20;
// A sheet's cells are the frames at half size.
constexpr int kSheetShrink = 2;

// The sheet_ pointer is null until open() builds it and again once close() has released it.
// wantsPicture() can reach it, and addFrame() and close() use it with no null check, so open() has
// to come first and close() can run only once.
class SheetOutput : public FrameOutput {
public:
    SheetOutput(const OutputSettings& settings, const OutputPlace& place)
        : settings_(settings), opened_(place.fromStart(settings.sheet))
    {}

    bool path(OutputPath* path) const override
    {
        *path = {"--sheet", settings_.sheet, opened_, false};
        return true;
    }
    std::string option() const override { return "--sheet"; }
    std::string askedName() const override { return settings_.sheet; }

    bool checkAsked(const OutputCheck& run, std::string* error) const override
    {
        // The cells are spread over a frame count known beforehand, so a run with no session gives
        // nothing to spread them over, and this holds even when --frames names a range.
        if (run.sessionFrames == 0) {
            *error = "--sheet needs a session (--session or --demo)";
            return false;
        }
        return true;
    }
    bool checkPlace(const OutputCheck& run, std::string* error) const override
    {
        const long long frames = sheetFrames(run.sessionFrames);
        // Sized from the same frame count, cell count, columns and shrink that open() passes to
        // ContactSheet, so the two calls must change together or the size checked here is no
        // longer that of the sheet built.
        const ContactSheet::Size size = ContactSheet::sizeFor(frames, settings_.sheetCount, settings_.sheetColumns,
                                                              run.width, run.height, kSheetShrink);
        const long long pixels = size.width * size.height;
        if (pixels <= kMaxSheetPixels) {
            return true;
        }
        // A sheet has no more cells than frames to fill them: a count of 20 over 12 frames is
        // reported as 12. The pixel figures in the message are cut to whole millions, so the limit
        // of 67108864 reads as 67.
        const long long cells = std::min<long long>(settings_.sheetCount, frames);
        *error = "--sheet: " + countedNoun(cells, "frame") + " of " + std::to_string(run.width / kSheetShrink) + "x" +
                 std::to_string(run.height / kSheetShrink) + " make a sheet of " + std::to_string(pixels / 1000000) +
                 " million pixels; at most " + std::to_string(kMaxSheetPixels / 1000000) +
                 " million: fewer frames (--sheet-count) or a smaller --size";
        return false;
    }

    bool open(const OutputOpening& opening, std::string*) override
    {
        sheet_ = std::make_unique<ContactSheet>(sheetFrames(opening.sessionFrames), settings_.sheetCount,
                                                settings_.sheetColumns, opening.width, opening.height, kSheetShrink,
                                                settings_.firstFrame);
        return true;
    }

    PictureWanted wantsPicture(const FrameAhead& frame) override
    {
        // The session test comes first, so a frame drawn outside the session is turned down
        // without asking the sheet. Frames the sheet has no cell for answer No, which spares
        // handing over their pictures.
        return frame.fromSession && sheet_->wants(frame.index) ? PictureWanted::Handed : PictureWanted::No;
    }
    bool addFrame(const OutputFrame& frame, const Image* picture, std::string*) override
    {
        // Frames arrive here whether or not their picture was wanted; a null picture is one the
        // sheet turned down and counts as success.
        if (picture != nullptr) {
            sheet_->add(frame.record.index, *picture, frame.record.time);
        }
        return true;
    }

    OutputClosed close(const OutputEnd&) override
    {
        OutputClosed closed{OutputClosed::Kind::Whole, settings_.sheet,
                            framesCounted(static_cast<long long>(sheet_->frames().size())), ""};
        // The PNG is first written here, so a path that cannot be written at this point shows up
        // as a Failed close, with the reason in closed.error.
        if (!writePng(opened_, sheet_->sheet(), &closed.error)) {
            closed.kind = OutputClosed::Kind::Failed;
        }
        sheet_.reset();
        return closed;
    }

private:
    // The frames the sheet spreads over.
    long long sheetFrames(long long sessionFrames) const
    {
        // Both ends of the range belong to it, hence the added one: frames 10 to 19 give 19 - 10 +
        // 1 = 10.
        return settings_.ranged() ? settings_.lastFrame - settings_.firstFrame + 1 : sessionFrames;
    }

    const OutputSettings settings_;
    const std::string opened_;
    std::unique_ptr<ContactSheet> sheet_;
};

}  // namespace

std::unique_ptr<FrameOutput> sheetOutput(const OutputSettings& settings, const OutputPlace& place)
{
    return std::make_unique<SheetOutput>(settings, place);
}
