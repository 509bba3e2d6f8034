// The frame files (--frames-dir) as one of a run's outputs (frame_output.h):
// one PNG per frame, each whole when written.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/file/checked_outputs.h"
#include "host/file/retried_calls.h"
#include "host/output/output_registry.h"
#include "host/output/png_file.h"

namespace {

// Writes each pictured frame to a PNG of its own in one folder. checkPlace turns down a folder
// that already holds frame files unless overwriting was asked for; open makes or accepts the
// folder and records its identity, which addFrame hands to pinOutput with each file before writing
// it.
class FrameFilesOutput : public FrameOutput {
public:
    FrameFilesOutput(const OutputSettings& settings, const OutputPlace& place)
        : path_(settings.framesDir), opened_(place.fromStart(settings.framesDir)), overwrite_(settings.overwriteFrames)
    {}

    bool path(OutputPath* path) const override
    {
        *path = {"--frames-dir", path_, opened_, true};
        return true;
    }
    std::string option() const override { return "--frames-dir"; }
    std::string askedName() const override { return path_; }

    bool checkPlace(const OutputCheck&, std::string* error) const override
    {
        // When overwriting, the list is left empty so the check passes; the old files are removed
        // only in open.
        const std::vector<std::string> frames = overwrite_ ? std::vector<std::string>() : frameFilesIn(opened_);
        if (frames.empty()) {
            return true;
        }
        *error = "--frames-dir " + path_ + " holds frame files already (" + frames.front() +
                 ", ...): remove them, pick another folder, or give --overwrite-frames";
        return false;
    }

    bool open(const OutputOpening&, std::string* error) override
    {
        int problem = 0;
        made_ = mkdirRetried(opened_.c_str(), 0777, &problem);
        // A path that exists already is accepted, and made_ stays false so that removeIncomplete
        // leaves the folder alone.
        if (!made_ && problem != EEXIST) {
            *error = "--frames-dir " + path_ + ": " + std::strerror(problem);
            return false;
        }
        // Every frame goes into this folder, the one made or checked.
        struct stat info {};
        // EEXIST is also the answer for a plain file, so the type is checked here; stat follows
        // links, so a link to a folder will do.
        if (stat(opened_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            *error = "--frames-dir " + path_ + ": not a folder";
            return false;
        }
        // Device and inode identify the folder itself, whatever its path may lead to later.
        folder_.placed = true;
        folder_.folderDevice = info.st_dev;
        folder_.folderInode = info.st_ino;
        // Without this a shorter run would leave the higher-numbered frames of an earlier one
        // among its own. A failure stops the loop, and files already removed stay removed.
        for (const std::string& name : overwrite_ ? frameFilesIn(opened_) : std::vector<std::string>()) {
            if (!unlinkRetried((opened_ + "/" + name).c_str(), &problem)) {
                *error = "--frames-dir " + path_ + ": cannot remove " + name + ": " + std::strerror(problem);
                return false;
            }
        }
        return true;
    }

    PictureWanted wantsPicture(const FrameAhead& frame) override
    {
        return frame.pictured ? PictureWanted::Handed : PictureWanted::No;
    }
    // A picture that fails says what became of its file.
    bool addFrame(const OutputFrame& frame, const Image* picture, std::string* error) override
    {
        // A frame outside the pictured range comes without a picture: it succeeds, but writes and
        // counts nothing.
        if (picture == nullptr) {
            return true;
        }
        // Index 7 gives frame-00007.png. Five digits is a minimum, so 123456 is written in full,
        // and 32 bytes hold the name for any int.
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", frame.record.index);
        const std::string file = opened_ + "/" + name;
        // A copy, so that folder_ goes on describing the folder alone and not the last file.
        FileIdentity checked = folder_;
        checked.name = name;
        pinOutput(file, checked);
        if (!writePng(file, *picture, error)) {
            return false;
        }
        // Counted only after a successful write, so a failed picture is not in the total that
        // close reports.
        ++files_;
        return true;
    }

    // A folder made for frames that never came is taken away again.
    std::string removeIncomplete() override
    {
        // The order of the tests matters: rmdir is tried only on a folder this run made and wrote
        // no whole frame into. It fails on a folder that is not empty, so a partly written file
        // keeps its folder.
        return made_ && files_ == 0 && rmdir(opened_.c_str()) == 0 ? " (removed)" : "";
    }

    OutputClosed close(const OutputEnd&) override
    {
        // Each file was finished in addFrame, so nothing is left to write here.
        return {OutputClosed::Kind::Whole, path_ + "/frame-*.png", framesCounted(files_), ""};
    }

private:
    // The folder as the user gave it, for messages; opened_ is the path the file calls use.
    const std::string path_;
    const std::string opened_;
    const bool overwrite_;
    long long files_ = 0;  // frame files written
    bool made_ = false;    // the folder was made by this run
    FileIdentity folder_;  // the folder the frames go into
};

}  // namespace

std::unique_ptr<FrameOutput> frameFilesOutput(const OutputSettings& settings, const OutputPlace& place)
{
    return std::make_unique<FrameFilesOutput>(settings, place);
}
